// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LineCutter.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

qsizetype FindLineEnd(const char16_t* units, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi16(u'\r');
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    // Eight units per 16-byte block; the loop runs only while a whole block fits, so the load
    // never reads past size.
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i ends =
            _mm_or_si128(_mm_cmpeq_epi16(block, carriageReturn), _mm_cmpeq_epi16(block, lineFeed));
        const int mask = _mm_movemask_epi8(ends);
        if (mask != 0) {
            // The byte mask sets two bits per matching unit, so the lowest set bit halved is its
            // offset: a CR at unit 3 sets bits 6 and 7, and 6 / 2 = 3.
            return i + std::countr_zero(unsigned(mask)) / 2;
        }
    }
#endif
    // Units after the last whole block, or all of them without SSE2; stops at size when none ends
    // a line.
    while (i < size && units[i] != u'\r' && units[i] != u'\n') {
        ++i;
    }
    return i;
}

qsizetype FindLineEnd(const char* bytes, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i ends =
            _mm_or_si128(_mm_cmpeq_epi8(block, carriageReturn), _mm_cmpeq_epi8(block, lineFeed));
        const int mask = _mm_movemask_epi8(ends);
        if (mask != 0) {
            // One bit per byte here, so the lowest set bit is the offset itself.
            return i + std::countr_zero(unsigned(mask));
        }
    }
#endif
    while (i < size && bytes[i] != '\r' && bytes[i] != '\n') {
        ++i;
    }
    return i;
}
