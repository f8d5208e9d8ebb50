// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/TextBytes.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

ByteOrderMark DetectByteOrderMark(QByteArrayView start)
{
    if (start.startsWith("\xEF\xBB\xBF")) {
        return {Encoding::Utf8, 3};
    }
    if (start.startsWith("\xFF\xFE")) {
        return {Encoding::Utf16LittleEndian, 2};
    }
    if (start.startsWith("\xFE\xFF")) {
        return {Encoding::Utf16BigEndian, 2};
    }
    return {Encoding::Utf8, 0};
}

qsizetype IncompleteUtf8Tail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: look further back for its lead
        }
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

#if defined(__SSE2__)
namespace {

// How many of the sixteen bytes of block, which starts a character, are whole characters of
// ASCII and two-byte sequences (U+0080 to U+07FF: the slashed zero, the accented Latin
// letters); 0 when another byte stands in them. highBits: the block's bytes outside ASCII.
// A log of slashed zeros has one in every few dozen bytes; checked one by one, they took
// three times as long to check as this (a 500 MB log of short lines, a fifth with slashed
// zeros).
int asciiAndTwoByteLength(__m128i block, int highBits)
{
    // As signed bytes, continuations (0x80 to 0xBF) are below -64, and leads of two-byte
    // sequences but for the overlong 0xC0 and 0xC1 (0xC2 to 0xDF) are -62 to -33.
    const int continuations = _mm_movemask_epi8(_mm_cmplt_epi8(block, _mm_set1_epi8(-64)));
    const int leads = _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(-63)),
                                                      _mm_cmplt_epi8(block, _mm_set1_epi8(-32))));
    if ((leads | continuations) != highBits || continuations != ((leads << 1) & 0xFFFF)) {
        return 0;
    }
    // A lead in the last byte is left to the next block, with the byte that must follow it.
    return (leads & 0x8000) != 0 ? 15 : 16;
}

} // namespace
#endif

qsizetype ValidUtf8Length(QByteArrayView bytes)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // The ASCII before the next byte that is not: nearly all of a log. Sixteen bytes
        // here, a longer run in the wide search.
        if (i + 16 <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const int mask = _mm_movemask_epi8(block);
            if (mask == 0) {
                i = FirstNonAscii(bytes, i + 16);
                continue;
            }
            if (const int step = asciiAndTwoByteLength(block, mask); step > 0) {
                i += step;
                continue;
            }
            i += std::countr_zero(unsigned(mask));
        }
#else
        // Eight ASCII bytes at a time: nearly all of a log.
        if (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, in + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
#endif
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The well-formed sequences of the Unicode standard: no overlong forms, no
        // surrogates, nothing past U+10FFFF.
        qsizetype length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        if (i + length > size || in[i + 1] < low || in[i + 1] > high) {
            return i;
        }
        for (qsizetype k = 2; k < length; ++k) {
            if ((in[i + k] & 0xC0) != 0x80) {
                return i;
            }
        }
        i += length;
    }
    return size;
}

#if defined(__x86_64__)
namespace {

// Where the first block of 128 bytes from from that holds a byte outside ASCII begins, or
// the start of the last few bytes that make no whole block. Twice the bytes of a step with
// half the instructions of the SSE2 search: a whole log goes through here when it is
// checked for UTF-8.
__attribute__((target("avx2"))) qsizetype firstNonAsciiBlock(const char* in, qsizetype from,
                                                             qsizetype size)
{
    qsizetype i = from;
    for (; i + 128 <= size; i += 128) {
        const auto* block = reinterpret_cast<const __m256i*>(in + i);
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(_mm256_loadu_si256(block), _mm256_loadu_si256(block + 1)),
            _mm256_or_si256(_mm256_loadu_si256(block + 2), _mm256_loadu_si256(block + 3)));
        if (_mm256_movemask_epi8(any) != 0) {
            break;
        }
    }
    return i;
}

bool avx2Available()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

} // namespace
#endif

qsizetype FirstNonAscii(QByteArrayView bytes, qsizetype from)
{
    const char* in = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = from;
#if defined(__x86_64__)
    if (avx2Available()) {
        i = firstNonAsciiBlock(in, i, size);
    }
#endif
#if defined(__SSE2__)
    const auto highBits = [&](qsizetype at) {
        return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)));
    };
    for (; i + 64 <= size; i += 64) {
        const auto* block = reinterpret_cast<const __m128i*>(in + i);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                         _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
        if (_mm_movemask_epi8(any) != 0) {
            break; // found in one of the four blocks below
        }
    }
    for (; i + 16 <= size; i += 16) {
        if (const int mask = highBits(i); mask != 0) {
            return i + std::countr_zero(unsigned(mask));
        }
    }
#endif
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(in[i]) >= 0x80) {
            return i;
        }
    }
    return size;
}

bool IsAscii(QByteArrayView bytes)
{
    return FirstNonAscii(bytes, 0) == bytes.size();
}

bool IsValidUtf8(QByteArrayView bytes)
{
    // One pass with the check of each sequence inline: a log with many short runs of bytes
    // outside ASCII spent more in starting the check of each run than in checking it.
    return ValidUtf8Length(bytes) == bytes.size();
}
