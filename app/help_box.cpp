/*
 * Draws lines of text in a frame over the middle of a terminal frame, overwriting the cells
 * beneath. The lines are first turned into code points, so that widths count glyphs and not UTF-8
 * bytes; the box is then sized, cut to the frame and filled cell by cell.
 */
#include "app/help_box.h"

#include <algorithm>
#include <cstddef>

#include "app/cp437.h"

namespace app {

namespace {

constexpr std::uint32_t box_foreground = 0xFFFFFF;
constexpr std::uint32_t box_background = 0x0000AA;
// The frame and the blank column inside it, on each side.
constexpr int border_columns = 2;

// A sequence cut short at the end of the line stops the decoding, and what came before it is kept.
std::u32string code_points(const std::string& line) {
    std::u32string text;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto decoded = decode_utf8(std::string_view(line).substr(at));
        if (!decoded) {
            break;
        }
        text += decoded->code_point;
        at += decoded->length;
    }
    return text;
}

char32_t frame_glyph(int row, int column, int rows, int columns) {
    const bool top = row == 0;
    const bool bottom = row == rows - 1;
    const bool left = column == 0;
    const bool right = column == columns - 1;
    if (top || bottom) {
        if (left) {
            return top ? U'┌' : U'└';
        }
        if (right) {
            return top ? U'┐' : U'┘';
        }
        return U'─';
    }
    return left || right ? U'│' : U' ';
}

}  // namespace

void draw_help_box(TerminalFrame& frame, const std::vector<std::string>& lines) {
    std::vector<std::u32string> texts;
    std::size_t widest = 0;
    for (const std::string& line : lines) {
        texts.push_back(code_points(line));
        widest = std::max(widest, texts.back().size());
    }
    // With a widest line of 60 glyphs the box takes 64 columns, and on an 80-column frame it
    // starts at column 8.
    const int columns = std::min(frame.columns, static_cast<int>(widest) + 2 * border_columns);
    const int rows = std::min(frame.rows, static_cast<int>(texts.size()) + 2);
    // Both corners of a side need two cells, so a smaller box is not drawn at all.
    if (columns < 2 || rows < 2) {
        return;
    }
    const int top = (frame.rows - rows) / 2;
    const int left = (frame.columns - columns) / 2;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            TerminalCell cell;
            cell.foreground = box_foreground;
            cell.background = box_background;
            cell.glyph = frame_glyph(r, c, rows, columns);
            const int line = r - 1;
            const int i = c - border_columns;
            // The top row, where the line index is -1, holds only frame glyphs and never a blank,
            // so the blank test also keeps the index from going below zero.
            if (cell.glyph == U' ' && line < static_cast<int>(texts.size()) && i >= 0 &&
                c < columns - border_columns) {
                const std::u32string& text = texts[static_cast<std::size_t>(line)];
                if (i < static_cast<int>(text.size())) {
                    cell.glyph = text[static_cast<std::size_t>(i)];
                }
            }
            frame.cells[static_cast<std::size_t>((top + r) * frame.columns + left + c)] = cell;
        }
    }
}

}  // namespace app
