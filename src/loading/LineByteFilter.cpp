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

// Counts, in bytes[from, size), the blanks into blanks and the bytes that continue a UTF-8
// sequence (0x80 to 0xBF) into continuations.
void countBlanksAndContinuations(const unsigned char* bytes, qsizetype from, qsizetype size,
                                 qsizetype& blanks, qsizetype& continuations)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(Blank);
    // 0x80 to 0xBF are the signed bytes below -64.
    const __m128i pastContinuations = _mm_set1_epi8(-64);
    const __m128i one = _mm_set1_epi8(1);
    __m128i blankCounts = _mm_setzero_si128(); // two 64-bit sums each
    __m128i continuationCounts = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i isBlank = _mm_and_si128(_mm_cmpeq_epi8(block, blank), one);
        const __m128i continues = _mm_and_si128(_mm_cmplt_epi8(block, pastContinuations), one);
        blankCounts = _mm_add_epi64(blankCounts, _mm_sad_epu8(isBlank, _mm_setzero_si128()));
        continuationCounts =
            _mm_add_epi64(continuationCounts, _mm_sad_epu8(continues, _mm_setzero_si128()));
    }
    const auto sum = [](__m128i counts) {
        return _mm_cvtsi128_si64(counts) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(counts, counts));
    };
    blanks += sum(blankCounts);
    continuations += sum(continuationCounts);
#endif
    for (; i < size; ++i) {
        blanks += bytes[i] == Blank;
        continuations += (bytes[i] & 0xC0) == 0x80;
    }
}

} // namespace

bool LongLineMayMatter(QByteArrayView line)
{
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
            break; // may be a letter of "HIHI": the length alone decides
        }
        if (!sameLetter(byte, Letters[matched])) {
            return false;
        }
        ++matched;
    }
    // The normalised length is the count of UTF-16 units less the blanks. Each byte gives
    // at most one unit, and every byte but those that continue a UTF-8 sequence at least
    // one, whichever encoding reads it; for ASCII the two bounds meet.
    qsizetype continuations = 0;
    countBlanksAndContinuations(bytes, i, size, blanks, continuations);
    const qsizetype mostUnits = size - blanks;
    const qsizetype leastUnits = mostUnits - continuations;
    return leastUnits <= FrameLineLength && FrameLineLength <= mostUnits;
}
