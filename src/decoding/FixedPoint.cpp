// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FixedPoint.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

constexpr int SignificantDigits = 15;
constexpr int MaxDecimals = 20;

// Large enough for the integer digits of the largest double, the point and the decimals.
using FixedBuffer = std::array<char, 400>;

// Writes the fixed-point text of a finite value into buffer and returns its length.
std::size_t formatFinite(FixedBuffer& buffer, double value, int decimals)
{
    // "-d.dddddddddddddde+XX": the 15 significant digits the rounding starts from.
    char scientific[40];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, value,
                                       std::chars_format::scientific, SignificantDigits - 1);
    std::string_view text(scientific, static_cast<std::size_t>(written.ptr - scientific));

    const bool negative = text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    const std::size_t exponentAt = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + exponentAt + (text[exponentAt + 1] == '+' ? 2 : 1),
                    text.data() + text.size(), exponent);

    char mantissa[SignificantDigits];
    mantissa[0] = text[0];
    std::copy_n(text.data() + 2, SignificantDigits - 1, mantissa + 1);

    // Lay the digits out as integer digits followed by decimals + 1 fraction digits (the
    // last one decides the rounding), padding with zeros on either side.
    const int integerDigits = std::max(exponent + 1, 1);
    const int totalDigits = integerDigits + decimals + 1;
    const int firstMantissaAt = integerDigits - (exponent + 1); // where mantissa[0] lands
    char digits[std::tuple_size_v<FixedBuffer>];
    for (int i = 0; i < totalDigits; ++i) {
        const int m = i - firstMantissaAt;
        digits[i] = (m >= 0 && m < SignificantDigits) ? mantissa[m] : '0';
    }

    int kept = totalDigits - 1;
    bool carry = digits[kept] >= '5';
    for (int i = kept - 1; carry && i >= 0; --i) {
        carry = digits[i] == '9';
        digits[i] = carry ? '0' : static_cast<char>(digits[i] + 1);
    }

    const bool isZero =
        !carry && std::all_of(digits, digits + kept, [](char c) { return c == '0'; });
    std::size_t length = 0;
    if (negative && !isZero) {
        buffer[length++] = '-';
    }
    if (carry) {
        buffer[length++] = '1';
    }
    const int integerEnd = kept - decimals;
    for (int i = 0; i < kept; ++i) {
        if (i == integerEnd) {
            buffer[length++] = '.';
        }
        buffer[length++] = digits[i];
    }
    return length;
}

std::size_t formatFixed(FixedBuffer& buffer, double value, int decimals)
{
    decimals = std::clamp(decimals, 0, MaxDecimals);
    if (std::isfinite(value)) {
        return formatFinite(buffer, value, decimals);
    }
    const std::string_view text =
        std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    std::copy(text.begin(), text.end(), buffer.begin());
    return text.size();
}

} // namespace

QString FixedPointText(double value, int decimals)
{
    FixedBuffer buffer;
    const std::size_t length = formatFixed(buffer, value, decimals);
    return QString::fromLatin1(buffer.data(), static_cast<qsizetype>(length));
}

void AppendFixedPoint(QByteArray& out, double value, int decimals)
{
    FixedBuffer buffer;
    const std::size_t length = formatFixed(buffer, value, decimals);
    out.append(buffer.data(), static_cast<qsizetype>(length));
}

QString ShownValueText(double value)
{
    return FixedPointText(value, 1);
}
