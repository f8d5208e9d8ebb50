// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LineCutter.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What a cut is expected to give: the ended lines in order, with their line-end units stripped,
// and the unended tail.
struct Cut {
    std::vector<std::string> lines;
    std::string rest; // the line not ended after the last piece
};

// Cuts pieces as a reader hands them on: what a piece leaves after its last line end is
// carried into the next piece.
template <typename Unit> Cut CutPieces(const std::vector<std::string>& pieces)
{
    // One cutter serves every piece because it must remember, across a piece boundary, a CR whose
    // LF may start the next piece. For example, {"a\r", "\nb\n"} gives "a" and "b", not an extra
    // empty line.
    LineCutter cutter;
    Cut cut;
    std::basic_string<Unit> carried;
    for (const std::string& piece : pieces) {
        // Each byte is widened to one unit, so the char16_t run sees the same text; the cases are
        // all ASCII.
        const std::basic_string<Unit> units(piece.begin(), piece.end());
        // Cut reports each ended line by its start and length within this piece. It returns the
        // offset where the piece's unended tail begins.
        const qsizetype rest = cutter.Cut(
            units.data(), qsizetype(units.size()), [&](qsizetype lineStart, qsizetype length) {
                // Only the first line ended in a piece can have begun in an earlier piece, so the
                // carried text is prepended once and then cleared.
                const auto line = carried + units.substr(size_t(lineStart), size_t(length));
                cut.lines.emplace_back(line.begin(), line.end());
                carried.clear();
            });
        // A piece with no line end is carried whole: "ab" and "cd" before "e\r\n" yield "abcde".
        carried += units.substr(size_t(rest));
    }
    cut.rest.assign(carried.begin(), carried.end());
    return cut;
}

const struct Case {
    const char* name;
    std::vector<std::string> pieces;
    Cut expected;
} cases[] = {
    {"every kind of line end", {"a\r\nb\rc\nd"}, {{"a", "b", "c"}, "d"}},
    {"empty lines", {"\r\n\r\r\n\n"}, {{"", "", "", ""}, ""}},
    {"a CR LF split by the piece boundary ends one line", {"a\r", "\nb\n"}, {{"a", "b"}, ""}},
    {"a CR at the end, then CR LF", {"a\r", "\r\nb"}, {{"a", ""}, "b"}},
    {"an empty piece between CR and LF", {"a\r", "", "\nb\n"}, {{"a", "b"}, ""}},
    {"a CR at the end, then a line", {"a\r", "b\n"}, {{"a", "b"}, ""}},
    {"a line over three pieces", {"ab", "cd", "e\r\nf"}, {{"abcde"}, "f"}},
    {"long lines past the wide search",
     {std::string(40, 'x') + "\n" + std::string(17, 'y') + "\r"},
     {{std::string(40, 'x'), std::string(17, 'y')}, ""}},
};

TEST(LineCutter, CutsLinesAcrossPieces)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Cut bytes = CutPieces<char>(c.pieces);
        EXPECT_EQ(bytes.lines, c.expected.lines);
        EXPECT_EQ(bytes.rest, c.expected.rest);
        // The same pieces as 16-bit units must cut exactly as the bytes do.
        const Cut units = CutPieces<char16_t>(c.pieces);
        EXPECT_EQ(units.lines, c.expected.lines);
        EXPECT_EQ(units.rest, c.expected.rest);
    }
}

// The lines of the whole text, one unit at a time.
Cut CutWhole(const std::string& text)
{
    // This is the reference cutter. A CR, an LF or a CR LF each ends one line, and a CR LF counts
    // once by stepping over its LF. A CR as the text's last unit ends a line and leaves rest
    // empty.
    Cut cut;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        cut.lines.push_back(std::exchange(line, std::string()));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
    }
    cut.rest = line;
    return cut;
}

} // namespace

TEST(LineCutter, CutsRandomTextAsAWholeIsCut)
{
    // Line ends of every kind at every place of the 64-byte blocks the byte search reads,
    // and piece boundaries anywhere, a CR LF's included.
    QRandomGenerator random(2525);
    const char* const ends[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int lines = int(random.bounded(40));
        for (int i = 0; i < lines; ++i) {
            // Half the lines are under 4 units, often empty, so line ends crowd together; the
            // others run up to 139 units, longer than a 64-byte block.
            text += std::string(random.bounded(random.bounded(2) == 0 ? 4 : 140), 'x');
            text += ends[random.bounded(3)];
        }
        // A tail of up to 69 units without a line end becomes rest.
        text += std::string(random.bounded(70), 'y');
        std::vector<std::string> pieces;
        for (std::size_t from = 0; from < text.size();) {
            const int left = int(text.size() - from);
            // One piece in three takes all that is left; otherwise a length from 1 to left is
            // drawn. Each piece is non-empty, so the loop always advances.
            const int length = random.bounded(3) == 0 ? left : 1 + random.bounded(left);
            pieces.push_back(text.substr(from, std::size_t(length)));
            from += std::size_t(length);
        }
        const Cut expected = CutWhole(text);
        const Cut bytes = CutPieces<char>(pieces);
        // ASSERT stops at the first failing round and prints its text; the fixed seed makes that
        // round repeatable.
        ASSERT_EQ(bytes.lines, expected.lines) << text;
        ASSERT_EQ(bytes.rest, expected.rest) << text;
        const Cut units = CutPieces<char16_t>(pieces);
        ASSERT_EQ(units.lines, expected.lines) << text;
        ASSERT_EQ(units.rest, expected.rest) << text;
    }
}
