#pragma once
// Draws terminal frames with ANSI escape sequences, writing only the cells
// that changed since the last frame, and the status line on its row. Each
// frame's bytes are one synchronized update, so that a terminal that knows
// the mode never shows a frame half drawn (others ignore it).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/terminal_frame.h"

namespace app {

enum class ColourDepth : std::uint8_t { true_colour, sixteen };

// 24-bit colour where COLORTERM says the terminal has it, else sixteen.
ColourDepth colour_depth_from(const char* colorterm);

// The select-graphic-rendition sequence for a cell's colours and marks.
std::string cell_style(const TerminalCell& cell, ColourDepth depth);

struct StatusLine {
    std::string text;
    int cursor_column = -1;  // the terminal's cursor stands here (a prompt); -1: not in it

    bool operator==(const StatusLine&) const = default;
};

inline constexpr std::string_view synchronized_update_begin = "\x1b[?2026h";
inline constexpr std::string_view synchronized_update_end = "\x1b[?2026l";

class TerminalRenderer {
  public:
    explicit TerminalRenderer(ColourDepth depth) : depth_(depth) {}

    // The terminal's size; a change redraws everything at the next render.
    void set_terminal_size(int columns, int rows);
    // Forgets what the terminal shows: the next render draws it all.
    void invalidate() { full_redraw_ = true; }

    // The bytes that bring the terminal from the last frame to this one: the
    // view from the terminal's top row, and on `status_row` (-1: none) the
    // status line, or a dark row where there is none. The view is kept as
    // what the terminal shows.
    std::string render(TerminalFrame view, int status_row, const std::optional<StatusLine>& status);

  private:
    void draw_cell(std::string& out, int row, int column, const TerminalCell& cell);

    ColourDepth depth_;
    int terminal_columns_ = 80;
    int terminal_rows_ = 26;
    bool full_redraw_ = true;
    TerminalFrame shown_;
    int status_row_shown_ = -1;
    std::optional<StatusLine> status_shown_;
    std::string style_shown_;
    int at_row_ = -1;  // where the terminal's cursor stands after our output
    int at_column_ = -1;
    bool cursor_shown_ = false;
    int cursor_row_shown_ = -1;
    int cursor_column_shown_ = -1;
};

// The whole frame as ANSI text in 24-bit colour, one line a row, for a file.
std::string ansi_text(const TerminalFrame& frame);

}  // namespace app
