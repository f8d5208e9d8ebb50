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

// A finite value written with 15 significant digits: its sign, the digits, and the power
// of ten of the first digit.
struct SignificantText {
    bool negative = false;
    char digits[SignificantDigits];
    int exponent = 0;
};

// Reads "-d.ddde+XX" (any number of digits, up to 15) into text, padding with zeros.
void readScientific(std::string_view scientific, SignificantText& text)
{
    text.negative = scientific.front() == '-';
    if (text.negative) {
        scientific.remove_prefix(1);
    }
    const std::size_t exponentAt = scientific.find('e');
    const char* exponentText = scientific.data() + exponentAt + 1;
    if (*exponentText == '+') {
        ++exponentText; // from_chars takes no plus sign
    }
    std::from_chars(exponentText, scientific.data() + scientific.size(), text.exponent);

    std::fill(std::begin(text.digits), std::end(text.digits), '0');
    text.digits[0] = scientific[0];
    if (exponentAt > 2) {
        std::copy(scientific.data() + 2, scientific.data() + exponentAt, text.digits + 1);
    }
}

SignificantText significantText(double value)
{
    char scientific[40];
    SignificantText text;
    // The shortest text that reads back as the value is several times quicker to get. When
    // it has at most 15 digits it is, padded with zeros, also the value correctly rounded
    // to 15 digits: it lies within half a unit in the last place of the double, and that
    // is less than half a step of the 15-digit grid.
    const auto shortest = std::to_chars(scientific, scientific + sizeof scientific, value,
                                        std::chars_format::scientific);
    const std::string_view shortText(scientific, std::size_t(shortest.ptr - scientific));
    const std::size_t mantissaLength = shortText.find('e') - (shortText.front() == '-');
    const std::size_t digitCount = mantissaLength > 1 ? mantissaLength - 1 : 1; // less the point
    if (digitCount <= std::size_t(SignificantDigits)) {
        readScientific(shortText, text);
        return text;
    }
    const auto rounded = std::to_chars(scientific, scientific + sizeof scientific, value,
                                       std::chars_format::scientific, SignificantDigits - 1);
    readScientific(std::string_view(scientific, std::size_t(rounded.ptr - scientific)), text);
    return text;
}

// Writes the fixed-point text of a finite value into buffer and returns its length.
std::size_t formatFinite(FixedBuffer& buffer, double value, int decimals)
{
    const SignificantText significant = significantText(value);
    const bool negative = significant.negative;
    const int exponent = significant.exponent;
    const char* mantissa = significant.digits;

    // Lay the digits out as integer digits followed by decimals + 1 fraction digits (the
    // last one decides the rounding), padding with zeros on either side.
    const int integerDigits = std::max(exponent + 1, 1);
    const int totalDigits = integerDigits + decimals + 1;
    const int firstMantissaAt = integerDigits - (exponent + 1); // where mantissa[0] lands
    const auto digitAt = [&](int i) {
        const int m = i - firstMantissaAt;
        return (m >= 0 && m < SignificantDigits) ? mantissa[m] : '0';
    };
    const int kept = totalDigits - 1;
    char digits[std::tuple_size_v<FixedBuffer>];
    for (int i = 0; i < kept; ++i) {
        digits[i] = digitAt(i);
    }

    bool carry = digitAt(kept) >= '5';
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
