// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/LeadingNumber.h"

#include <charconv>
#include <limits>
#include <string>

namespace {

bool isSkipped(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

double LeadingNumber(QStringView text)
{
    std::string number; // the digits and point read, in ASCII; short texts stay in place
    bool negative = false;
    bool seenSign = false;
    bool seenPoint = false;
    bool seenDigit = false;

    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (isSkipped(c)) {
            continue;
        }
        if (!seenSign && number.empty() && (c == u'+' || c == u'-')) {
            seenSign = true;
            negative = c == u'-';
        } else if (isDigit(c)) {
            seenDigit = true;
            number.push_back(static_cast<char>(c));
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            number.push_back('.');
        } else {
            break;
        }
    }
    if (!seenDigit) {
        return 0;
    }

    // std::from_chars ignores the locale, unlike strtod.
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // A run of digits too long for a double: too large, or too small to tell from zero.
        const bool tooLarge = number.find_first_not_of("0.") < number.find('.');
        value = tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}
