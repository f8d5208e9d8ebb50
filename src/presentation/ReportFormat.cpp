// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/ReportFormat.h"

#include "loading/Windows1252.h"

namespace {

// Every line, the last channel line too, ends in CR LF.
constexpr char LineEnd[] = "\r\n";
constexpr char Rule[] = "----------------------------------------------"; // 46 hyphens

} // namespace

QByteArray ReportBytes(QStringView inputBoxText,
                       const std::array<ReportChannelLine, ChannelCount>& lines)
{
    QByteArray out;
    out.reserve(inputBoxText.size() + 64 + ChannelCount * 40);
    // The box text's own CR LF breaks carry over; LineEnd then closes its last line before the
    // rule.
    AppendWindows1252(out, inputBoxText);
    out.append(LineEnd);
    out.append(Rule);
    out.append(LineEnd);
    for (const ReportChannelLine& line : lines) {
        AppendWindows1252(out, line.Name);
        out.append(": ");
        AppendWindows1252(out, line.ValueText);
        // The space is written even when the unit is empty.
        out.append(' ');
        AppendWindows1252(out, line.Unit);
        out.append(LineEnd);
    }
    return out;
}
