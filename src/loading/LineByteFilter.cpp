// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LineByteFilter.h"

#include "decoding/FrameScanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char Blank = ' ';

bool isAscii(unsigned char byte)
{
    return byte < 0x80;
}

// An ASCII letter in either case, compared with an upper-case letter.
bool sameLetter(unsigned char byte, char upper)
{
    return (byte & ~0x20) == static_cast<unsigned char>(upper);
}

// Counts the blanks of bytes[from, size) into blanks; false when a byte is not ASCII.
bool countAsciiBlanks(const unsigned char* bytes, qsizetype from, qsizetype size, qsizetype& blanks)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(Blank);
    const __m128i one = _mm_set1_epi8(1);
    __m128i counts = _mm_setzero_si128(); // two 64-bit sums
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(block) != 0) {
            return false; // a byte with its top bit set
        }
        const __m128i isBlank = _mm_and_si128(_mm_cmpeq_epi8(block, blank), one);
        counts = _mm_add_epi64(counts, _mm_sad_epu8(isBlank, _mm_setzero_si128()));
    }
    blanks += _mm_cvtsi128_si64(counts) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(counts, counts));
#endif
    for (; i < size; ++i) {
        if (!isAscii(bytes[i])) {
            return false;
        }
        blanks += bytes[i] == Blank;
    }
    return true;
}

} // namespace

bool LineMayMatter(QByteArrayView line)
{
    // Every byte gives at most one UTF-16 unit, and normalising only shortens a line.
    if (line.size() < FrameLineLength) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    const qsizetype size = line.size();
    constexpr char Letters[] = "HIHI";
    qsizetype i = 0;
    qsizetype blanks = 0;
    for (int matched = 0; matched < 4; ++i) {
        if (i == size) {
            return false; // fewer than four characters that are not blanks
        }
        const unsigned char byte = bytes[i];
        if (byte == Blank) {
            ++blanks;
            continue;
        }
        if (!isAscii(byte)) {
            return true;
        }
        if (!sameLetter(byte, Letters[matched])) {
            return false;
        }
        ++matched;
    }
    // Begins with "HIHI". When it is ASCII throughout, its length without blanks is exact.
    if (!countAsciiBlanks(bytes, i, size, blanks)) {
        return true;
    }
    return size - blanks == FrameLineLength;
}
