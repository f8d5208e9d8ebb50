// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LineFeeder.h"

#include "decoding/FrameScanner.h"
#include "decoding/LineNormaliser.h"
#include "loading/LineByteFilter.h"
#include "loading/Windows1252.h"

#include <QChar>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first CR or LF at or after from, or size when there is none. Eight units at a time
// where the processor allows: this search sees every character of the log.
qsizetype findLineEnd(const char16_t* units, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi16(u'\r');
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i ends =
            _mm_or_si128(_mm_cmpeq_epi16(block, carriageReturn), _mm_cmpeq_epi16(block, lineFeed));
        const int mask = _mm_movemask_epi8(ends);
        if (mask != 0) {
            return i + std::countr_zero(unsigned(mask)) / 2;
        }
    }
#endif
    while (i < size && units[i] != u'\r' && units[i] != u'\n') {
        ++i;
    }
    return i;
}

// The same for bytes, sixteen at a time.
qsizetype findLineEndByte(const char* bytes, qsizetype from, qsizetype size)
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
            return i + std::countr_zero(unsigned(mask));
        }
    }
#endif
    while (i < size && bytes[i] != '\r' && bytes[i] != '\n') {
        ++i;
    }
    return i;
}

} // namespace

LineFeeder::LineFeeder(Module1& target)
    : module(target), utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom)
{
}

void LineFeeder::feed(QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    if (size > 0 && afterCarriageReturn) {
        afterCarriageReturn = false;
        if (units[0] == u'\n') {
            i = 1; // the LF of a CR LF that the piece boundary split
        }
    }
    qsizetype lineStart = i;
    for (;;) {
        i = findLineEnd(units, i, size);
        if (i == size) {
            break;
        }
        const QStringView line = text.mid(lineStart, i - lineStart);
        if (hasPending) {
            keep(line);
            scanKept();
        } else {
            ScanLine(module, line);
        }
        if (units[i] == u'\r') {
            if (i + 1 == size) {
                afterCarriageReturn = true;
            } else if (units[i + 1] == u'\n') {
                ++i;
            }
        }
        lineStart = ++i;
    }
    if (lineStart < size) {
        keep(text.mid(lineStart));
    }
}

void LineFeeder::feedBytes(QByteArrayView bytes, LineBytesEncoding encoding)
{
    bytesEncoding = encoding;
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    if (size > 0 && afterCarriageReturn) {
        afterCarriageReturn = false;
        if (data[0] == '\n') {
            i = 1; // the LF of a CR LF that the piece boundary split
        }
    }
    QByteArrayView passedOver; // the last line of these bytes, when passed over
    bool passedOverHere = false;
    qsizetype lineStart = i;
    for (;;) {
        i = findLineEndByte(data, i, size);
        if (i == size) {
            break;
        }
        const QByteArrayView line = bytes.sliced(lineStart, i - lineStart);
        if (hasPending) {
            decode(line);
            keep(decoded);
            scanKept();
            lastLine = LastLine::Scanned;
        } else if (module.JoinedLine.isEmpty() && !LineMayMatter(line, module.JoinSplitFrames)) {
            passedOver = line;
            passedOverHere = true;
            lastLine = LastLine::PassedOver;
        } else {
            scanLineBytes(line);
            lastLine = LastLine::Scanned;
        }
        if (data[i] == '\r') {
            if (i + 1 == size) {
                afterCarriageReturn = true;
            } else if (data[i + 1] == '\n') {
                ++i;
            }
        }
        lineStart = ++i;
    }
    if (lineStart < size) {
        decode(bytes.sliced(lineStart));
        keep(decoded);
        lastLine = LastLine::Scanned;
    }
    if (lastLine == LastLine::PassedOver && passedOverHere) {
        passedOverLastLine = passedOver.toByteArray();
    }
}

void LineFeeder::decode(QByteArrayView bytes)
{
    if (bytesEncoding == LineBytesEncoding::Windows1252) {
        decoded.truncate(0);
        AppendDecodedWindows1252(decoded, bytes);
        return;
    }
    decoded.resize(utf8.requiredSpace(bytes.size()));
    const QChar* end = utf8.appendToBuffer(decoded.data(), bytes);
    decoded.truncate(end - decoded.constData());
}

void LineFeeder::scanLineBytes(QByteArrayView line)
{
    decode(line);
    ScanLine(module, decoded);
}

void LineFeeder::finish()
{
    if (hasPending) {
        scanKept();
    } else if (lastLine == LastLine::PassedOver) {
        scanLineBytes(passedOverLastLine);
    }
    lastLine = LastLine::None;
    passedOverLastLine.clear();
    afterCarriageReturn = false;
}

void LineFeeder::reset()
{
    lastLine = LastLine::None;
    passedOverLastLine.clear();
    kept.truncate(0);
    heldHighSurrogate = 0;
    hasPending = false;
    afterCarriageReturn = false;
}

void LineFeeder::keep(QStringView piece)
{
    hasPending = true;
    if (heldHighSurrogate != 0) {
        // Normalise the pair whole, or the lone half when its partner is not there.
        const char16_t pair[2] = {heldHighSurrogate, piece.isEmpty() ? u'\0' : piece[0].unicode()};
        const bool whole = !piece.isEmpty() && QChar::isLowSurrogate(pair[1]);
        heldHighSurrogate = 0;
        normaliseAndKeep(QStringView(pair, whole ? 2 : 1));
        piece = piece.mid(whole ? 1 : 0);
    }
    if (!piece.isEmpty() && QChar::isHighSurrogate(piece.back().unicode())) {
        heldHighSurrogate = piece.back().unicode();
        piece.chop(1);
    }
    normaliseAndKeep(piece);
}

void LineFeeder::normaliseAndKeep(QStringView piece)
{
    if (kept.size() >= NormalisedCharactersKept || piece.isEmpty()) {
        return; // the rest of a line too long to matter is read, and dropped
    }
    scratch.resize(piece.size());
    const qsizetype length = NormaliseLine(piece, reinterpret_cast<char16_t*>(scratch.data()));
    kept.append(QStringView(scratch).first(
        std::min<qsizetype>(length, NormalisedCharactersKept - kept.size())));
    if (scratch.size() > 4 * NormalisedCharactersKept) {
        scratch = QString(); // a long piece's storage is not kept
    }
}

void LineFeeder::scanKept()
{
    if (heldHighSurrogate != 0) {
        const char16_t lone = heldHighSurrogate;
        heldHighSurrogate = 0;
        normaliseAndKeep(QStringView(&lone, 1));
    }
    module.CurrentLine = kept; // shares the storage; the scanner detaches before writing
    ScanNormalisedLine(module);
    kept.truncate(0);
    hasPending = false;
}
