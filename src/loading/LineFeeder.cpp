// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LineFeeder.h"

#include "decoding/FrameScanner.h"
#include "decoding/LineNormaliser.h"
#include "decoding/RunningText.h"
#include "loading/LineByteFilter.h"
#include "loading/SlashedZeros.h"
#include "loading/TextBytes.h"
#include "loading/Windows1252.h"

#include <QChar>

#include <algorithm>

namespace {

bool isUtf16(ByteDecoding decoding)
{
    return decoding == ByteDecoding::Utf16LittleEndian || decoding == ByteDecoding::Utf16BigEndian;
}

} // namespace

LineFeeder::LineFeeder(Module1& target, ByteDecoding initialDecoding)
    : module(target), decoding(initialDecoding),
      utf8(QStringConverter::Utf8,
           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
{
}

void LineFeeder::feed(QByteArrayView bytes, bool knownAscii)
{
    if (isUtf16(decoding)) {
        const bool little = decoding == ByteDecoding::Utf16LittleEndian;
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype size = bytes.size();
        units.resize((heldBytes.size() + size) / 2);
        char16_t* out = reinterpret_cast<char16_t*>(units.data());
        qsizetype i = 0;
        if (!heldBytes.isEmpty() && size > 0) {
            *out++ = Utf16Unit(static_cast<unsigned char>(heldBytes[0]), in[0], little);
            heldBytes.clear();
            i = 1;
        }
        for (; i + 1 < size; i += 2) {
            *out++ = Utf16Unit(in[i], in[i + 1], little);
        }
        if (i < size) {
            heldBytes.append(char(in[i])); // the first byte of a unit the boundary cut
        }
        units.truncate(out - reinterpret_cast<char16_t*>(units.data()));
        feedText(units);
        return;
    }
    // Running text reads ASCII lines undecoded. Where the next byte that is not ASCII
    // stands tells for every line before it, so the piece is looked through once.
    const bool running = module.JoinSplitFrames;
    qsizetype nonAscii = knownAscii ? bytes.size() : -1;
    const qsizetype rest =
        lines.Cut(bytes.data(), bytes.size(), [&](qsizetype lineStart, qsizetype length) {
            const QByteArrayView line = bytes.sliced(lineStart, length);
            if (hasPending) {
                keepBytes(line, true);
                endLine();
                return;
            }
            if (!running) {
                // Most lines of a log: passed over here, without a call.
                if (!LineMayMatter(line)) {
                    passedOver = line; // kept only if it stays the last line of the piece
                    lastLine = LastLine::PassedOver;
                    return;
                }
                scanLineBytes(line, false);
                return;
            }
            if (nonAscii < lineStart) {
                nonAscii = FirstNonAscii(bytes, lineStart);
            }
            scanLineBytes(line, nonAscii >= lineStart + length);
        });
    if (rest < bytes.size()) {
        keepBytes(bytes.sliced(rest), false);
    }
    if (!passedOver.isNull()) {
        if (lastLine == LastLine::PassedOver) {
            passedOverLastLine = passedOver.toByteArray();
        }
        passedOver = {};
    }
}

void LineFeeder::feedText(QStringView text)
{
    const qsizetype rest =
        lines.Cut(text.utf16(), text.size(), [&](qsizetype lineStart, qsizetype length) {
            const QStringView line = text.mid(lineStart, length);
            if (hasPending) {
                keep(line);
                endLine();
            } else {
                ScanLine(module, line);
                lastLine = LastLine::Scanned;
            }
        });
    if (rest < text.size()) {
        keep(text.mid(rest));
    }
}

void LineFeeder::scanLineBytes(QByteArrayView line, bool ascii)
{
    if (module.JoinSplitFrames && RunningTextPassesOver(module.Running, line)) {
        lastLine = LastLine::Scanned; // in running text CurrentLine keeps no line
        return;
    }
    // UTF-8 is read whole: a line of ASCII and slashed zeros is valid UTF-8 throughout.
    const bool readsUtf8 = decoding == ByteDecoding::Utf8 || decoding == ByteDecoding::EachLine;
    if (!ascii && !isUtf16(decoding) && SlashedZerosAsDigits(line, readsUtf8, digitsLine)) {
        line = digitsLine;
        ascii = true;
    }
    if (module.JoinSplitFrames && ascii) {
        // Both encodings read ASCII alike, and the running text needs no decoded line.
        lastLine = LastLine::Scanned;
        // LineMayMatter is exact for ASCII: a frame line.
        if (!LineMayMatter(line)) {
            ScanRunningAsciiLine(module, line);
            return;
        }
        FeedRunningAscii(module, line);
        QStringView lineStart;
        if (module.Running.lineBeginsWithHiHi) {
            decoded.truncate(0);
            AppendDecodedWindows1252(decoded, line);
            scratch.resize(decoded.size());
            lineStart = QStringView(scratch).first(
                NormaliseLine(decoded, reinterpret_cast<char16_t*>(scratch.data())));
        }
        EndRunningLine(module, lineStart);
        return;
    }
    if (ascii) {
        decoded.truncate(0);
        AppendDecodedWindows1252(decoded, line); // ASCII reads alike in every encoding
    } else {
        decodeLine(line, true);
    }
    ScanLine(module, decoded);
    lastLine = LastLine::Scanned;
}

void LineFeeder::decodeLine(QByteArrayView bytes, bool lineEnds)
{
    decoded.truncate(0);
    qsizetype utf8Length = 0;
    qsizetype held = 0;
    switch (decoding) {
    case ByteDecoding::Windows1252:
        break;
    case ByteDecoding::Utf8:
        held = lineEnds ? 0 : IncompleteUtf8Tail(bytes);
        utf8Length = bytes.size() - held;
        break;
    default: // EachLine
        if (lineStillUtf8) {
            utf8Length = ValidUtf8Length(bytes);
            const qsizetype rest = bytes.size() - utf8Length;
            if (!lineEnds && rest > 0 && rest == IncompleteUtf8Tail(bytes)) {
                held = rest; // may yet be a whole character
            } else if (rest > 0) {
                lineStillUtf8 = false;
            }
        }
        break;
    }
    if (utf8Length > 0) {
        decoded.resize(utf8.requiredSpace(utf8Length));
        const QChar* end = utf8.appendToBuffer(decoded.data(), bytes.first(utf8Length));
        decoded.truncate(end - decoded.constData());
    }
    AppendDecodedWindows1252(decoded, bytes.sliced(utf8Length, bytes.size() - utf8Length - held));
    heldBytes = bytes.last(held).toByteArray();
    if (lineEnds) {
        lineStillUtf8 = true; // for the next line
    }
}

void LineFeeder::keepBytes(QByteArrayView piece, bool lineEnds)
{
    if (!heldBytes.isEmpty()) {
        joinedBytes = heldBytes;
        joinedBytes.append(piece);
        piece = joinedBytes;
    }
    decodeLine(piece, lineEnds);
    keep(decoded);
}

void LineFeeder::keep(QStringView piece)
{
    hasPending = true;
    if (heldHighSurrogate != 0) {
        // Normalise the pair whole, or the lone half when its partner is not there.
        const char16_t pair[2] = {heldHighSurrogate, piece.isEmpty() ? u'\0' : piece[0].unicode()};
        const bool whole = !piece.isEmpty() && QChar::isLowSurrogate(pair[1]);
        if (piece.isEmpty()) {
            return; // the partner may come with the next piece
        }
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
    const bool running = module.JoinSplitFrames;
    if (piece.isEmpty() || (!running && kept.size() >= NormalisedCharactersKept)) {
        return; // the rest of a line too long to matter is read, and dropped
    }
    scratch.resize(piece.size());
    const qsizetype length = NormaliseLine(piece, reinterpret_cast<char16_t*>(scratch.data()));
    const QStringView normalised = QStringView(scratch).first(length);
    if (kept.size() < NormalisedCharactersKept) {
        kept.append(
            normalised.first(std::min<qsizetype>(length, NormalisedCharactersKept - kept.size())));
    }
    if (running) {
        FeedRunningText(module, normalised);
    }
    if (scratch.size() > 4 * NormalisedCharactersKept) {
        scratch = QString(); // a long piece's storage is not kept
    }
}

void LineFeeder::endLine()
{
    if (heldHighSurrogate != 0) {
        const char16_t lone = heldHighSurrogate;
        heldHighSurrogate = 0;
        normaliseAndKeep(QStringView(&lone, 1));
    }
    if (module.JoinSplitFrames) {
        EndRunningLine(module, kept);
    } else {
        module.CurrentLine = kept; // shares the storage; the scanner detaches before writing
        ScanNormalisedLine(module);
    }
    kept.truncate(0);
    hasPending = false;
    lineStillUtf8 = true;
    lastLine = LastLine::Scanned;
}

void LineFeeder::finish()
{
    if (isUtf16(decoding)) {
        heldBytes.clear(); // a lone last byte is no character
    }
    if (hasPending) {
        if (!heldBytes.isEmpty()) {
            keepBytes({}, true); // a character cut short at the very end
        }
        endLine();
    } else if (lastLine == LastLine::PassedOver) {
        decodeLine(passedOverLastLine, true);
        ScanLine(module, decoded);
    }
    reset();
    EndScan(module);
}

void LineFeeder::reset()
{
    lastLine = LastLine::None;
    passedOverLastLine.clear();
    kept.truncate(0);
    heldHighSurrogate = 0;
    heldBytes.clear();
    hasPending = false;
    lineStillUtf8 = true;
    lines.Reset();
}

void LineFeeder::abandon()
{
    reset();
    EndScan(module);
}
