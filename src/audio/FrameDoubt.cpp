// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameDoubt.h"

#include <algorithm>
#include <vector>

namespace {

// A group decided in a fade is less sure than its margins say: the strength read around its
// dits is least sure there, and evidence weighed too strong is too sure. Measured with fades
// of 10 dB every 8 s: digits of groups at a third of the frame's strength were wrong some
// ten times as often as their margins said (one frame line in 2000 at -3 dB). Their doubt
// counts that many times over, by the square of the strength lost; a frame without fades
// keeps all its digits.
void DoubtFadedGroups(std::span<const double> groupSnrs, std::span<double> digitDoubt)
{
    if (groupSnrs.empty()) {
        return;
    }
    std::vector<double> sorted(groupSnrs.begin(), groupSnrs.end());
    const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    for (std::size_t g = 0; g < groupSnrs.size() && g * 3 + 2 < digitDoubt.size(); ++g) {
        const double faded = std::max(1.0, *middle / std::max(groupSnrs[g], 1e-9));
        for (std::size_t position = 0; position < 3; ++position) {
            digitDoubt[g * 3 + position] *= faded * faded;
        }
    }
}

} // namespace

std::array<signed char, 72> DigitsSureAlone(std::span<const signed char> digits,
                                            std::span<const double> digitDoubt,
                                            std::span<const double> groupSnrs, double maxDigitDoubt)
{
    std::vector<double> doubt(digitDoubt.begin(), digitDoubt.end());
    DoubtFadedGroups(groupSnrs, doubt);
    std::array<signed char, 72> sure;
    sure.fill(-1);
    for (std::size_t d = 0; d < sure.size() && d < digits.size(); ++d) {
        if (digits[d] >= 0 && doubt[d] <= maxDigitDoubt) {
            sure[d] = digits[d];
        }
    }
    return sure;
}

void KeepSureDigits(std::span<signed char> digits, std::span<double> digitDoubt,
                    std::span<const double> groupSnrs, double maxDoubt)
{
    DoubtFadedGroups(groupSnrs, digitDoubt);
    double doubt = 0;
    for (std::size_t d = 0; d < digits.size(); ++d) {
        doubt += digits[d] >= 0 ? digitDoubt[d] : 0.0;
    }
    while (doubt > maxDoubt) {
        std::size_t worst = 0;
        for (std::size_t d = 0; d < digits.size(); ++d) {
            if (digits[d] >= 0 && (digits[worst] < 0 || digitDoubt[d] > digitDoubt[worst])) {
                worst = d;
            }
        }
        if (digits[worst] < 0) {
            break;
        }
        doubt -= digitDoubt[worst];
        digitDoubt[worst] = 0;
        digits[worst] = -1;
    }
}
