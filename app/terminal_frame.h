#pragma once
// The PC's screen as terminal cells: one glyph with its colours per cell.
// Colour text maps the attribute through the CGA palette, monochrome text
// through the MDA's rules (underline, reverse, invisible), 40-column text
// takes two terminal cells per character, and graphics become half-block
// cells, two pixel rows of colour per terminal cell.

#include <cstdint>
#include <string>
#include <vector>

#include "app/screen_snapshot.h"

namespace app {

struct TerminalCell {
    char32_t glyph = U' ';
    std::uint32_t foreground = 0xAAAAAA;
    std::uint32_t background = 0x000000;
    bool blink = false;
    bool underline = false;

    bool operator==(const TerminalCell&) const = default;
};

struct TerminalFrame {
    int columns = 0;
    int rows = 0;
    std::vector<TerminalCell> cells;
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = false;

    const TerminalCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

// Graphics are drawn on this many terminal columns and rows.
inline constexpr int graphics_frame_columns = 80;
inline constexpr int graphics_frame_rows = 25;

TerminalFrame frame_of(const ScreenSnapshot& screen);

// The terminal cell of one text attribute and character.
TerminalCell colour_text_cell(std::uint8_t character, std::uint8_t attribute, bool blink_enabled);
TerminalCell mono_text_cell(std::uint8_t character, std::uint8_t attribute);

// The page as plain text: one line a row, glyphs as UTF-8, trailing blanks
// cut. Graphics come out as block characters where pixels are lit.
std::vector<std::string> screen_text_lines(const ScreenSnapshot& screen);

}  // namespace app
