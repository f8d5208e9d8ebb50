// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/SlashedZeros.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned char Utf8Lead = 0xC3;    // both zeros' first byte in UTF-8
constexpr unsigned char Utf8Capital = 0x98; // "Ø": C3 98
constexpr unsigned char Utf8Small = 0xB8;   // "ø": C3 B8
constexpr unsigned char Windows1252Capital = 0xD8;
constexpr unsigned char Windows1252Small = 0xF8;

// One byte at a time from i; false at a byte outside ASCII that is not part of a zero.
bool digitsFrom(const unsigned char* in, qsizetype i, qsizetype size, bool utf8, char* out)
{
    for (; i < size; ++i) {
        const unsigned char byte = in[i];
        if (byte < 0x80) {
            out[i] = static_cast<char>(byte);
        } else if (utf8 && byte == Utf8Lead && i + 1 < size &&
                   (in[i + 1] == Utf8Capital || in[i + 1] == Utf8Small)) {
            out[i] = '0';
            out[++i] = ' ';
        } else if (!utf8 && (byte == Windows1252Capital || byte == Windows1252Small)) {
            out[i] = '0';
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool SlashedZerosAsDigits(QByteArrayView line, bool utf8, QByteArray& digits)
{
    const auto* in = reinterpret_cast<const unsigned char*>(line.data());
    const qsizetype size = line.size();
    digits.resize(size);
    char* out = digits.data();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, with the byte after each: a zero's two bytes may lie on
    // either side of a block boundary.
    const auto byteOf = [](unsigned char byte) {
        return _mm_set1_epi8(static_cast<char>(byte));
    };
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i blank = _mm_set1_epi8(' ');
    bool secondByteFirst = false; // the block starts with the second byte of a zero
    for (; i + 17 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const int outside = _mm_movemask_epi8(block);
        __m128i zeros;
        __m128i blanks = _mm_setzero_si128();
        if (utf8) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 1));
            zeros = _mm_and_si128(_mm_cmpeq_epi8(block, byteOf(Utf8Lead)),
                                  _mm_or_si128(_mm_cmpeq_epi8(next, byteOf(Utf8Capital)),
                                               _mm_cmpeq_epi8(next, byteOf(Utf8Small))));
            blanks = _mm_slli_si128(zeros, 1);
            if (secondByteFirst) {
                blanks = _mm_or_si128(blanks, _mm_cvtsi32_si128(0xFF));
            }
        } else {
            zeros = _mm_or_si128(_mm_cmpeq_epi8(block, byteOf(Windows1252Capital)),
                                 _mm_cmpeq_epi8(block, byteOf(Windows1252Small)));
        }
        const int zeroBits = _mm_movemask_epi8(zeros);
        if ((zeroBits | _mm_movemask_epi8(blanks)) != outside) {
            return false;
        }
        secondByteFirst = utf8 && (zeroBits & 0x8000) != 0;
        const __m128i digitsBlock =
            _mm_or_si128(_mm_andnot_si128(_mm_or_si128(zeros, blanks), block),
                         _mm_or_si128(_mm_and_si128(zeros, zero), _mm_and_si128(blanks, blank)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), digitsBlock);
    }
    if (secondByteFirst) {
        out[i++] = ' ';
    }
#endif
    return digitsFrom(in, i, size, utf8, out);
}
