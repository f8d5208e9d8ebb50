// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/LineNormaliser.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#define KELVORY_HAS_BLOCK_PATH 1
#endif

namespace {

constexpr char16_t SlashedZero = u'\u00D8';      // "Ø", how many operators write a zero
constexpr char16_t SmallSlashedZero = u'\u00F8'; // "ø", which upper-cases to "Ø"

// Upper-cases one UTF-16 unit outside ASCII into exactly one unit; a mapping that would
// need a surrogate pair leaves the unit as it is.
char16_t upperCaseUnit(char16_t c)
{
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(c));
    return QChar::requiresSurrogates(upper) ? c : static_cast<char16_t>(upper);
}

// Normalises the character at in[i] (one unit, or a surrogate pair) into out[length].
// Returns how many units of in it took.
qsizetype normaliseCharacter(const char16_t* in, qsizetype i, qsizetype size, char16_t* out,
                             qsizetype& length)
{
    const char16_t c = in[i];
    if (c < 0x80) {
        // Branch-free: every unit is written, and the length moves past all but blanks.
        const bool lower = static_cast<char16_t>(c - u'a') < 26;
        out[length] = static_cast<char16_t>(lower ? c - (u'a' - u'A') : c);
        length += c != u' ';
        return 1;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
        const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, in[i + 1]));
        const bool staysPair = QChar::requiresSurrogates(upper);
        out[length++] = staysPair ? QChar::highSurrogate(upper) : c;
        out[length++] = staysPair ? QChar::lowSurrogate(upper) : in[i + 1];
        return 2;
    }
    // The slashed zero in either case without the look-up in Unicode's tables: in a
    // hand-copied log it is nearly every character outside ASCII.
    const char16_t upper =
        c == SlashedZero || c == SmallSlashedZero ? SlashedZero : upperCaseUnit(c);
    out[length++] = upper == SlashedZero ? u'0' : upper;
    return 1;
}

#ifdef KELVORY_HAS_BLOCK_PATH

// For each pattern of blanks among eight units (bit j set: unit j is a blank), the byte
// shuffle that moves the other units, in order, to the front.
constexpr std::array<std::array<std::uint8_t, 16>, 256> makeCompactions()
{
    std::array<std::array<std::uint8_t, 16>, 256> table{};
    for (int blanks = 0; blanks < 256; ++blanks) {
        int kept = 0;
        for (int unit = 0; unit < 8; ++unit) {
            if (!(blanks & (1 << unit))) {
                table[blanks][2 * kept] = std::uint8_t(2 * unit);
                table[blanks][2 * kept + 1] = std::uint8_t(2 * unit + 1);
                ++kept;
            }
        }
        for (int byte = 2 * kept; byte < 16; ++byte) {
            table[blanks][byte] = 0x80; // zero: past the end of what is kept
        }
    }
    return table;
}

constexpr auto compactions = makeCompactions();

// For each pattern of blanks among eight units, how many units are not blanks.
constexpr std::array<std::uint8_t, 256> makeKeptCounts()
{
    std::array<std::uint8_t, 256> counts{};
    for (int blanks = 0; blanks < 256; ++blanks) {
        counts[blanks] = std::uint8_t(8 - std::popcount(unsigned(blanks)));
    }
    return counts;
}

// A table, since the processors this must run on need not have a popcount instruction.
constexpr auto keptCounts = makeKeptCounts();

// Eight ASCII units at a time, which is nearly every unit of a log: upper-case by
// arithmetic, then close up the blanks with one byte shuffle. Stops at the first block
// that holds anything other than ASCII, and returns how many units it took.
__attribute__((target("ssse3"))) qsizetype normaliseAsciiBlocks(const char16_t* in, qsizetype size,
                                                                char16_t* out, qsizetype& length)
{
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i beforeA = _mm_set1_epi16(u'a' - 1);
    const __m128i afterZ = _mm_set1_epi16(u'z' + 1);
    const __m128i caseBit = _mm_set1_epi16(0x20);
    const __m128i blank = _mm_set1_epi16(u' ');
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(block, notAscii), _mm_setzero_si128());
        if (_mm_movemask_epi8(ascii) != 0xFFFF) {
            break;
        }
        const __m128i lower =
            _mm_and_si128(_mm_cmpgt_epi16(block, beforeA), _mm_cmplt_epi16(block, afterZ));
        block = _mm_sub_epi16(block, _mm_and_si128(lower, caseBit));
        const __m128i blanks16 = _mm_cmpeq_epi16(block, blank);
        const int blanks = _mm_movemask_epi8(_mm_packs_epi16(blanks16, _mm_setzero_si128()));
        const __m128i shuffle =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(compactions[blanks].data()));
        // Room for all eight: the output never runs ahead of the input.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length),
                         _mm_shuffle_epi8(block, shuffle));
        length += keptCounts[blanks];
    }
    return i;
}

bool blockPathAvailable()
{
    static const bool available = __builtin_cpu_supports("ssse3");
    return available;
}

#endif

} // namespace

qsizetype NormaliseLine(QStringView raw, char16_t* out)
{
    const char16_t* in = raw.utf16();
    const qsizetype size = raw.size();
    qsizetype length = 0;
    qsizetype i = 0;
#ifdef KELVORY_HAS_BLOCK_PATH
    if (blockPathAvailable()) {
        while (i < size) {
            i += normaliseAsciiBlocks(in + i, size - i, out, length);
            // A block with other characters, or the last few units: one character at a
            // time up to the next block boundary.
            const qsizetype blockEnd = std::min(size, i + 8);
            while (i < blockEnd) {
                i += normaliseCharacter(in, i, size, out, length);
            }
        }
        return length;
    }
#endif
    while (i < size) {
        i += normaliseCharacter(in, i, size, out, length);
    }
    return length;
}
