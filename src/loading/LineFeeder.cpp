// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LineFeeder.h"

#include "decoding/FrameScanner.h"
#include "decoding/LineNormaliser.h"
#include "loading/LineByteFilter.h"
#include "loading/Windows1252.h"

#include <QChar>

#include <algorithm>

LineFeeder::LineFeeder(Module1& target)
    : module(target), utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom)
{
}

void LineFeeder::feed(QStringView text)
{
    const qsizetype rest =
        lines.Cut(text.utf16(), text.size(), [&](qsizetype lineStart, qsizetype length) {
            const QStringView line = text.mid(lineStart, length);
            if (hasPending) {
                keep(line);
                scanKept();
            } else {
                ScanLine(module, line);
            }
        });
    if (rest < text.size()) {
        keep(text.mid(rest));
    }
}

void LineFeeder::feedBytes(QByteArrayView bytes, LineBytesEncoding encoding)
{
    bytesEncoding = encoding;
    QByteArrayView passedOver; // the last line of these bytes, when passed over
    bool passedOverHere = false;
    const qsizetype rest =
        lines.Cut(bytes.data(), bytes.size(), [&](qsizetype lineStart, qsizetype length) {
            const QByteArrayView line = bytes.sliced(lineStart, length);
            if (hasPending) {
                decode(line);
                keep(decoded);
                scanKept();
                lastLine = LastLine::Scanned;
            } else if (module.JoinedLine.isEmpty() &&
                       !LineMayMatter(line, module.JoinSplitFrames)) {
                passedOver = line;
                passedOverHere = true;
                lastLine = LastLine::PassedOver;
            } else {
                scanLineBytes(line);
                lastLine = LastLine::Scanned;
            }
        });
    if (rest < bytes.size()) {
        decode(bytes.sliced(rest));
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
    lines.Reset();
}

void LineFeeder::reset()
{
    lastLine = LastLine::None;
    passedOverLastLine.clear();
    kept.truncate(0);
    heldHighSurrogate = 0;
    hasPending = false;
    lines.Reset();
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
