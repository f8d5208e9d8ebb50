// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/RunningText.h"

#include "decoding/FrameScanner.h"
#include "decoding/Module1.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The next state of a search for "HIHI" after character c.
constexpr int nextHiHiMatched(int matched, char16_t c)
{
    if (c == u'H') {
        return matched == 2 ? 3 : 1; // after "HI", an "H" goes on; otherwise it starts anew
    }
    if (c == u'I') {
        return matched == 1 ? 2 : matched == 3 ? 4 : 0;
    }
    return 0;
}

// Whether c may stand as digit number index (from 0) of a frame in running text: a digit,
// and at the start of each group the row digit of that group. A dropped or doubled digit
// shifts every group after it off its row digit.
constexpr bool fitsAt(int index, char16_t c)
{
    if (index % 3 == 0) {
        return c == char16_t(u'1' + index / 12);
    }
    return c >= u'0' && c <= u'9';
}

void countRunningFrame(Module1& module)
{
    RunningTextState& state = module.Running;
    QString& line = module.CurrentLine;
    line.resize(FrameLineLength);
    char16_t* out = reinterpret_cast<char16_t*>(line.data());
    out[0] = u'H';
    out[1] = u'I';
    out[2] = u'H';
    out[3] = u'I';
    std::copy(state.frameDigits.begin() + 4, state.frameDigits.end(), out + 4);
    ++module.FrameCount;
    DecodeFrame(module);
}

// Where a search that waits for an "H" may skip to: the first unit at or after from that
// is an "H" (or, in raw bytes, an "h").
qsizetype nextH(const char16_t* units, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i letter = _mm_set1_epi16(u'H');
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, letter));
        if (mask != 0) {
            return i + std::countr_zero(unsigned(mask)) / 2;
        }
    }
#endif
    while (i < size && units[i] != u'H') {
        ++i;
    }
    return i;
}

qsizetype nextH(const char* bytes, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i letter = _mm_set1_epi8('h');
    const auto hs = [&](qsizetype at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(block, caseBit), letter));
    };
    for (; i + 16 <= size; i += 16) {
        if (const int mask = hs(i); mask != 0) {
            return i + std::countr_zero(unsigned(mask));
        }
    }
    if (i < size && size - from >= 16) {
        // The last few bytes as the end of one more block, which overlaps the one before:
        // a line is short, and byte by byte its last bytes would cost as much as the rest.
        const int shift = int(i - (size - 16));
        const int mask = hs(size - 16) >> shift;
        return mask != 0 ? i + std::countr_zero(unsigned(mask)) : size;
    }
#endif
    while (i < size && (bytes[i] | 0x20) != 'h') {
        ++i;
    }
    return i;
}

char16_t normalisedAscii(char16_t c)
{
    return c;
}

char16_t normalisedAscii(char byte)
{
    const auto c = static_cast<char16_t>(static_cast<unsigned char>(byte));
    return static_cast<char16_t>(unsigned(c - u'a') < 26u ? c - (u'a' - u'A') : c);
}

// The search as one number: 0 to 3, how many characters of "HIHI" the latest characters
// spell, with no frame being read; FirstDigitStep + n, n digits of a frame read.
constexpr unsigned Idle = 0;
constexpr unsigned FirstDigitStep = 4;
constexpr unsigned StepCount = FirstDigitStep + RunningFrameDigits;
constexpr std::uint8_t Counted = 0xFF; // the 72nd digit: the frame counts

unsigned stepOf(int matched, int digits)
{
    return digits >= 0 ? FirstDigitStep + unsigned(digits) : unsigned(matched);
}

// The step after each step and character below 256 (any other as NUL, which is neither
// letter nor digit), by the rules above: blanks are left out, ASCII letters in either case.
constexpr auto makeSteps()
{
    std::array<std::array<std::uint8_t, 256>, StepCount> table{};
    for (unsigned step = 0; step < StepCount; ++step) {
        for (unsigned unit = 0; unit < 256; ++unit) {
            const char16_t c =
                unit >= 'a' && unit <= 'z' ? char16_t(unit - ('a' - 'A')) : char16_t(unit);
            if (c == u' ') {
                table[step][unit] = std::uint8_t(step);
                continue;
            }
            int matched = int(step);
            if (step >= FirstDigitStep) {
                const int digits = int(step - FirstDigitStep);
                if (fitsAt(digits, c)) {
                    table[step][unit] =
                        digits + 1 == RunningFrameDigits ? Counted : std::uint8_t(step + 1);
                    continue;
                }
                matched = 4;
            }
            const int next = nextHiHiMatched(matched, c);
            table[step][unit] = next == 4 ? std::uint8_t(FirstDigitStep) : std::uint8_t(next);
        }
    }
    return table;
}

constexpr auto steps = makeSteps();

unsigned columnOf(char byte)
{
    return static_cast<unsigned char>(byte);
}

unsigned columnOf(char16_t unit)
{
    return unit < 256 ? unit : 0;
}

template <typename Unit> void feed(Module1& module, const Unit* units, qsizetype size)
{
    RunningTextState& state = module.Running;
    if (state.lineCharacters == 0) {
        // Only a line that begins with "HIHI" needs its first characters counted: as soon
        // as one of them is something else, the line is taken as past its start.
        constexpr char16_t HiHi[] = u"HIHI";
        int matched = 0;
        for (qsizetype i = 0; i < size && matched < 4; ++i) {
            const char16_t c = normalisedAscii(units[i]);
            if (sizeof(Unit) == 1 && c == u' ') {
                continue;
            }
            if (c != HiHi[matched]) {
                state.lineCharacters = 4;
                break;
            }
            ++matched;
        }
        state.lineBeginsWithHiHi = matched == 4;
    }
    // The first characters of a line decide whether a frame begins the line.
    int matched = state.hiHiMatched;
    int digits = state.digits;
    int lineCharacters = state.lineCharacters;
    qsizetype i = 0;
    for (; i < size && lineCharacters < 4; ++i) {
        const char16_t c = normalisedAscii(units[i]);
        if (sizeof(Unit) == 1 && c == u' ') {
            continue;
        }
        ++lineCharacters;
        if (digits >= 0) {
            if (fitsAt(digits, c)) {
                state.frameDigits[std::size_t(4 + digits)] = c;
                if (++digits == RunningFrameDigits) {
                    digits = -1;
                    matched = 0;
                    state.lineCounted = state.lineCounted || state.fromLineStart;
                    countRunningFrame(module);
                }
                continue;
            }
            digits = -1; // no frame here: the search goes on with this character
        }
        matched = nextHiHiMatched(matched, c);
        if (matched == 4) {
            digits = 0;
            state.fromLineStart = lineCharacters == 4;
        }
    }
    state.lineCharacters = lineCharacters;
    // The rest of the line, where nearly every character of a log passes: one table step
    // for each character, the state in a register.
    unsigned step = stepOf(matched, digits);
    bool hiHiBegun = false; // a "HIHI" ended here: past the line's first four characters,
                            // which, as their count stops at four, counts as its start
    for (; i < size; ++i) {
        if (step == Idle) {
            // Nothing is under way: only an "H" can start something.
            i = nextH(units, i, size);
            if (i == size) {
                break;
            }
        }
        const unsigned column = columnOf(units[i]);
        const std::uint8_t next = steps[step][column];
        // Kept whatever the step: a digit that fails, or a letter in the four slots
        // before the digits, is overwritten before a frame counts.
        state.frameDigits[step] = static_cast<char16_t>(column);
        if (next == Counted) {
            step = Idle;
            state.lineCounted = state.lineCounted || state.fromLineStart || hiHiBegun;
            countRunningFrame(module);
            continue;
        }
        hiHiBegun |= next == FirstDigitStep;
        step = next;
    }
    state.fromLineStart = state.fromLineStart || hiHiBegun;
    state.hiHiMatched = step < FirstDigitStep ? int(step) : 4;
    state.digits = step < FirstDigitStep ? -1 : int(step - FirstDigitStep);
}

// What may stand as digit number index of a frame in running text (see fitsAt): the bytes
// from first to first + span.
struct DigitPlace {
    char first;
    unsigned char span;
};

constexpr auto makeDigitPlaces()
{
    std::array<DigitPlace, RunningFrameDigits> places{};
    for (int index = 0; index < RunningFrameDigits; ++index) {
        places[std::size_t(index)] =
            fitsAt(index, u'0') ? DigitPlace{'0', 9} : DigitPlace{char('1' + index / 12), 0};
    }
    return places;
}

constexpr auto digitPlaces = makeDigitPlaces();

// Reads the digits of a frame from bytes[i] on, digits of them read so far: blanks are
// left out, and every other byte must fit its place. Stops at the first byte that does
// not, at the frame's last digit (digits then RunningFrameDigits) or at the end of the
// bytes, and returns where it stopped, past that last digit.
qsizetype readDigits(RunningTextState& state, const char* bytes, qsizetype i, qsizetype size,
                     int& digits)
{
    for (; i < size; ++i) {
        const char c = bytes[i];
        if (c == ' ') {
            continue;
        }
        const DigitPlace place = digitPlaces[std::size_t(digits)];
        if (static_cast<unsigned char>(c - place.first) > place.span) {
            return i;
        }
        state.frameDigits[std::size_t(4 + digits)] = static_cast<char16_t>(c);
        if (++digits == RunningFrameDigits) {
            return i + 1;
        }
    }
    return i;
}

// The end of a line for the search: what it kept of the line's start is forgotten.
void forgetLine(RunningTextState& state)
{
    state.lineCharacters = 0;
    state.lineBeginsWithHiHi = false;
    state.lineCounted = false;
    state.fromLineStart = false;
}

// The search over a whole line of ASCII bytes that is no frame line, where whether a
// frame began the line does not matter: most lines that the search cannot pass over. The
// digits of a hand-copied group take a few instructions each, where the table's step
// waited for the load of the step before.
void searchAsciiLine(Module1& module, const char* bytes, qsizetype size)
{
    RunningTextState& state = module.Running;
    int matched = state.hiHiMatched;
    int digits = state.digits;
    qsizetype i = 0;
    while (i < size) {
        if (digits >= 0) {
            i = readDigits(state, bytes, i, size, digits);
            if (digits == RunningFrameDigits) {
                countRunningFrame(module);
                digits = -1;
                matched = 0;
                continue;
            }
            if (i == size) {
                break;
            }
            digits = -1; // no frame here: the search goes on with this byte
            matched = 4;
        } else if (matched == 0) {
            // Nothing is under way: only an "H" can start something.
            i = nextH(bytes, i, size);
            if (i == size) {
                break;
            }
        }
        const char16_t c = normalisedAscii(bytes[i++]);
        if (c != u' ') {
            matched = nextHiHiMatched(matched, c);
            digits = matched == 4 ? 0 : -1;
        }
    }
    state.hiHiMatched = digits >= 0 ? 4 : matched;
    state.digits = digits;
}

// Whether a line of bytes holds an "H" (or "h") that may begin "HIHI": one followed by an
// "I", a blank or a byte outside ASCII (which may begin a dotless "ı"), or one that ends
// the line. No other character, in UTF-8 or Windows-1252, upper-cases to "H".
bool mayBeginHiHi(const char* bytes, qsizetype size)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i letterH = _mm_set1_epi8('h');
    const __m128i letterI = _mm_set1_epi8('i');
    const __m128i blank = _mm_set1_epi8(' ');
    // Sixteen bytes and the byte after each.
    const auto starts = [&](qsizetype at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
        const __m128i hs = _mm_cmpeq_epi8(_mm_or_si128(block, caseBit), letterH);
        const __m128i follows =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(next, caseBit), letterI),
                                      _mm_cmpeq_epi8(next, blank)),
                         _mm_cmplt_epi8(next, _mm_setzero_si128()));
        return _mm_movemask_epi8(_mm_and_si128(hs, follows)) != 0;
    };
    for (; i + 17 <= size; i += 16) {
        if (starts(i)) {
            return true;
        }
    }
    if (i + 1 < size && size >= 17) {
        // The last pairs as the end of one more block, which overlaps the one before.
        if (starts(size - 17)) {
            return true;
        }
        i = size - 1;
    }
#endif
    for (; i + 1 < size; ++i) {
        const char next = bytes[i + 1];
        if ((bytes[i] | 0x20) == 'h' &&
            ((next | 0x20) == 'i' || next == ' ' || static_cast<unsigned char>(next) >= 0x80)) {
            return true;
        }
    }
    return size > 0 && (bytes[size - 1] | 0x20) == 'h';
}

} // namespace

bool RunningTextPassesOver(const RunningTextState& state, QByteArrayView line)
{
    return state.digits < 0 && state.hiHiMatched == 0 && state.lineCharacters == 0 &&
           !mayBeginHiHi(line.data(), line.size());
}

void ResetRunningText(RunningTextState& state)
{
    state = RunningTextState{};
}

void FeedRunningText(Module1& module, QStringView normalised)
{
    feed(module, normalised.utf16(), normalised.size());
}

void FeedRunningAscii(Module1& module, QByteArrayView ascii)
{
    feed(module, ascii.data(), ascii.size());
}

void ScanRunningAsciiLine(Module1& module, QByteArrayView line)
{
    searchAsciiLine(module, line.data(), line.size());
    forgetLine(module.Running); // EndRunningLine, for a line that is no frame line
}

void EndRunningLine(Module1& module, QStringView normalisedLineStart)
{
    RunningTextState& state = module.Running;
    if (!state.lineCounted && CountsAsFrame(module, normalisedLineStart)) {
        // The line is the frame: a search begun inside it ends with it.
        state.digits = -1;
        state.hiHiMatched = 0;
        module.CurrentLine = normalisedLineStart.toString();
        ++module.FrameCount;
        DecodeFrame(module);
    }
    forgetLine(state);
}
