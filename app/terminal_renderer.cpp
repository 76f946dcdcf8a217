/*
 * Turns frames of terminal cells into ANSI escape bytes, comparing each new frame with a stored
 * copy of the last one so that unchanged cells cost nothing. The renderer also remembers the
 * cursor position and style its output left behind, and leaves out moves and style changes that
 * would repeat them. This holds only if the returned bytes reach the terminal complete and in
 * order; after other output, invalidate() must come before the next render. A separate stateless
 * path writes a whole frame as text.
 */
#include "app/terminal_renderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "app/cga_palette.h"
#include "app/cp437.h"

namespace app {

namespace {

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// Starts with a semicolon because it continues a parameter list: 0xAA5500 appends ";170;85;0".
void append_rgb(std::string& out, std::uint32_t rgb) {
    out += ';';
    append_number(out, static_cast<int>((rgb >> 16) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(rgb & 0xFF));
}

// Takes positions from 0, while the escape sequence counts from 1: row 0, column 0 becomes ESC
// [1;1H.
void move_to(std::string& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row + 1);
    out += ';';
    append_number(out, column + 1);
    out += 'H';
}

}  // namespace

ColourDepth colour_depth_from(const char* colorterm) {
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColourDepth::true_colour;
    }
    return ColourDepth::sixteen;
}

std::string cell_style(const TerminalCell& cell, ColourDepth depth) {
    // The leading 0 resets all attributes, so a style never depends on the one before it and two
    // styles can be compared as plain strings.
    std::string out = "\x1b[0";
    if (cell.blink) {
        out += ";5";
    }
    if (cell.underline) {
        out += ";4";
    }
    if (depth == ColourDepth::true_colour) {
        out += ";38;2";
        append_rgb(out, cell.foreground);
        out += ";48;2";
        append_rgb(out, cell.background);
    } else {
        const int fg = nearest_ansi_colour(cell.foreground);
        const int bg = nearest_ansi_colour(cell.background);
        out += ';';
        // Colours 0 to 7 use codes 30 to 37 and 8 to 15 the bright range from 90, so 12 gives 94;
        // backgrounds lie 10 higher.
        append_number(out, fg < 8 ? 30 + fg : 90 + fg - 8);
        out += ';';
        append_number(out, bg < 8 ? 40 + bg : 100 + bg - 8);
    }
    out += 'm';
    return out;
}

void TerminalRenderer::set_terminal_size(int columns, int rows) {
    if (columns != terminal_columns_ || rows != terminal_rows_) {
        terminal_columns_ = columns;
        terminal_rows_ = rows;
        full_redraw_ = true;
    }
}

void TerminalRenderer::draw_cell(std::string& out, int row, int column, const TerminalCell& cell) {
    // A run of neighbouring changed cells needs one move: after column 5 is drawn, at_column_ is 6
    // and the next cell follows directly. A new row always gets its own move, so line wrapping is
    // not relied on.
    if (row != at_row_ || column != at_column_) {
        move_to(out, row, column);
    }
    std::string style = cell_style(cell, depth_);
    if (style != style_shown_) {
        out += style;
        style_shown_ = std::move(style);
    }
    append_utf8(out, cell.glyph);
    at_row_ = row;
    at_column_ = column + 1;
}

std::string TerminalRenderer::render(TerminalFrame view, int status_row,
                                     const std::optional<StatusLine>& status) {
    // One synchronized update; left out again when nothing changed.
    std::string out(synchronized_update_begin);
    // A change of frame dimensions must force a full redraw, because shown_ is indexed below with
    // the new view's rows and columns.
    const bool redraw_all = full_redraw_ || view.columns != shown_.columns ||
                            view.rows != shown_.rows || status_row != status_row_shown_;
    if (redraw_all) {
        out += "\x1b[0m\x1b[2J";
        style_shown_.clear();
        // The erased screen already has a dark status row, so an absent status then needs no
        // output.
        status_shown_.reset();
        at_row_ = at_column_ = -1;
        cursor_row_shown_ = cursor_column_shown_ = -1;
    }
    const int rows = std::min(view.rows, terminal_rows_);
    const int columns = std::min(view.columns, terminal_columns_);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const TerminalCell& cell = view.at(row, column);
            if (redraw_all || !(shown_.at(row, column) == cell)) {
                draw_cell(out, row, column, cell);
            }
        }
    }
    if (status_row >= 0 && status_row < terminal_rows_ && status != status_shown_) {
        move_to(out, status_row, 0);
        if (status) {
            // Cut to the terminal's width, a character at a time.
            const std::string_view line = status->text;
            // Leaves the last column free, so 80 columns show at most 79 characters and the erase
            // to end of line starts after the text.
            const int room = std::max(0, terminal_columns_ - 1);
            std::size_t at = 0;
            for (int width = 0; at < line.size() && width < room; ++width) {
                const auto d = decode_utf8(line.substr(at));
                at += d ? d->length : line.size() - at;
            }
            out += "\x1b[0;7m";
            out += line.substr(0, at);
            out += "\x1b[0m\x1b[K";
        } else {
            out += "\x1b[0m\x1b[2K";  // dark
        }
        // The status text changed both style and position, so the next cell drawn must send both
        // again.
        style_shown_.clear();
        at_row_ = at_column_ = -1;
        status_shown_ = status;
    }
    int cursor_row = view.cursor_row;
    int cursor_column = view.cursor_column;
    bool cursor_visible =
        view.cursor_visible && view.cursor_row < rows && view.cursor_column < columns;
    if (status && status->cursor_column >= 0 && status_row >= 0) {
        cursor_row = status_row;
        cursor_column = std::min(status->cursor_column, std::max(0, terminal_columns_ - 1));
        cursor_visible = true;
    }
    if (cursor_visible) {
        // Any output so far may have moved the terminal's cursor, so it is put back even if its
        // wanted position is unchanged.
        const bool drawn = out.size() > synchronized_update_begin.size();
        if (drawn || cursor_row != cursor_row_shown_ || cursor_column != cursor_column_shown_ ||
            !cursor_shown_) {
            move_to(out, cursor_row, cursor_column);
            at_row_ = cursor_row;
            at_column_ = cursor_column;
            if (!cursor_shown_ || redraw_all) {
                out += "\x1b[?25h";
            }
        }
    } else if (cursor_shown_ || redraw_all) {
        out += "\x1b[?25l";
    }
    cursor_shown_ = cursor_visible;
    cursor_row_shown_ = cursor_row;
    cursor_column_shown_ = cursor_column;
    // Cells beyond the terminal's edge are stored too though not drawn; a later size change
    // redraws everything, which brings them out.
    shown_ = std::move(view);
    status_row_shown_ = status_row;
    full_redraw_ = false;
    // Only the opening marker is present, so nothing changed and the caller gets an empty string.
    if (out.size() == synchronized_update_begin.size()) {
        return {};
    }
    out += synchronized_update_end;
    return out;
}

std::string ansi_text(const TerminalFrame& frame) {
    std::string out;
    for (int row = 0; row < frame.rows; ++row) {
        // Each line ends with a reset, so the style starts empty and the first cell of every row
        // sends its own.
        std::string style_shown;
        for (int column = 0; column < frame.columns; ++column) {
            const TerminalCell& cell = frame.at(row, column);
            std::string style = cell_style(cell, ColourDepth::true_colour);
            if (style != style_shown) {
                out += style;
                style_shown = std::move(style);
            }
            append_utf8(out, cell.glyph);
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace app
