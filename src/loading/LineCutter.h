// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first CR or LF at or after from, or size when there is none. Many units at a time
// where the processor allows: this search sees every character of a log.
qsizetype FindLineEnd(const char16_t* units, qsizetype from, qsizetype size);
qsizetype FindLineEnd(const char* bytes, qsizetype from, qsizetype size);

#if defined(__SSE2__)
// Bit j set when bytes[j] is a CR or an LF, for the 64 bytes at bytes.
inline std::uint64_t LineEndBits(const char* bytes)
{
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    std::uint64_t bits = 0;
    for (int block = 0; block < 4; ++block) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + block);
        const __m128i ends =
            _mm_or_si128(_mm_cmpeq_epi8(units, carriageReturn), _mm_cmpeq_epi8(units, lineFeed));
        bits |= std::uint64_t(unsigned(_mm_movemask_epi8(ends))) << (16 * block);
    }
    return bits;
}
#endif

// Cuts text that arrives piece by piece into lines at CR LF, CR or LF. A CR LF that a
// piece boundary splits ends one line, not two.
class LineCutter {
public:
    // Calls onLine(lineStart, length) for each line of the piece that a line end completes (the
    // first may continue what earlier pieces left), and returns where the rest of the piece,
    // a line not ended yet, starts.
    template <typename Unit, typename OnLine>
    qsizetype Cut(const Unit* units, qsizetype size, OnLine&& onLine)
    {
        qsizetype i = 0;
        if (size > 0 && afterCarriageReturn) {
            afterCarriageReturn = false;
            if (units[0] == Unit('\n')) {
                i = 1; // the LF of a CR LF that the piece boundary split
            }
        }
        qsizetype lineStart = i;
#if defined(__SSE2__)
        if constexpr (sizeof(Unit) == 1) {
            // The line ends of 64 bytes at once, then one step per line: a log of short
            // lines has about one line end in every 64 bytes, and a search from each line
            // start would cost a call and a partial block per line.
            for (; i + 64 <= size; i += 64) {
                for (std::uint64_t ends = LineEndBits(units + i); ends != 0; ends &= ends - 1) {
                    const qsizetype end = i + std::countr_zero(ends);
                    if (end < lineStart) {
                        continue; // the LF of a CR LF
                    }
                    onLine(lineStart, end - lineStart);
                    lineStart = pastLineEnd(units, size, end);
                }
            }
            i = std::max(i, lineStart);
        }
#endif
        for (;;) {
            i = FindLineEnd(units, i, size);
            if (i == size) {
                return lineStart;
            }
            onLine(lineStart, i - lineStart);
            lineStart = i = pastLineEnd(units, size, i);
        }
    }

    // Forgets a CR waiting for its LF.
    void Reset()
    {
        afterCarriageReturn = false;
    }

private:
    // Where the next line starts after the line end at end: past the LF of a CR LF too.
    template <typename Unit> qsizetype pastLineEnd(const Unit* units, qsizetype size, qsizetype end)
    {
        if (units[end] == Unit('\r')) {
            if (end + 1 == size) {
                afterCarriageReturn = true;
            } else if (units[end + 1] == Unit('\n')) {
                ++end;
            }
        }
        return end + 1;
    }

    bool afterCarriageReturn = false;
};
