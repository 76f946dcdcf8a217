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

void append_rgb(std::string& out, std::uint32_t rgb) {
    out += ';';
    append_number(out, static_cast<int>((rgb >> 16) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(rgb & 0xFF));
}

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

std::string TerminalRenderer::render(TerminalFrame frame, const std::string& status_line) {
    std::string out;
    const bool redraw_all =
        full_redraw_ || frame.columns != shown_.columns || frame.rows != shown_.rows;
    if (redraw_all) {
        out += "\x1b[0m\x1b[2J";
        style_shown_.clear();
        status_shown_.clear();
        at_row_ = at_column_ = -1;
        cursor_row_shown_ = cursor_column_shown_ = -1;
    }
    // The status line sits below the PC's screen when the terminal has room,
    // else on the terminal's last row, over the PC's screen: it carries the
    // front end's prompts, so it must always be seen.
    const int status_row = std::min(frame.rows, terminal_rows_ - 1);
    const int rows = std::max(0, status_row);
    const int columns = std::min(frame.columns, terminal_columns_);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const TerminalCell& cell = frame.at(row, column);
            if (redraw_all || !(shown_.at(row, column) == cell)) {
                draw_cell(out, row, column, cell);
            }
        }
    }
    if (status_row >= 0 && (redraw_all || status_line != status_shown_)) {
        // Cut to the terminal's width, a character at a time.
        const std::string_view line = status_line;
        const int room = std::max(0, terminal_columns_ - 1);
        std::size_t at = 0;
        for (int width = 0; at < line.size() && width < room; ++width) {
            const auto d = decode_utf8(line.substr(at));
            at += d ? d->length : line.size() - at;
        }
        move_to(out, status_row, 0);
        out += "\x1b[0;7m";
        out += line.substr(0, at);
        out += "\x1b[0m\x1b[K";
        style_shown_.clear();
        at_row_ = at_column_ = -1;
        status_shown_ = status_line;
    }
    const bool cursor_visible =
        frame.cursor_visible && frame.cursor_row < rows && frame.cursor_column < columns;
    if (cursor_visible) {
        if (!out.empty() || frame.cursor_row != cursor_row_shown_ ||
            frame.cursor_column != cursor_column_shown_ || !cursor_shown_) {
            move_to(out, frame.cursor_row, frame.cursor_column);
            at_row_ = frame.cursor_row;
            at_column_ = frame.cursor_column;
            if (!cursor_shown_ || redraw_all) {
                out += "\x1b[?25h";
            }
        }
    } else if (cursor_shown_ || redraw_all) {
        out += "\x1b[?25l";
    }
    cursor_shown_ = cursor_visible;
    cursor_row_shown_ = frame.cursor_row;
    cursor_column_shown_ = frame.cursor_column;
    shown_ = std::move(frame);
    full_redraw_ = false;
    return out;
}

std::string ansi_text(const TerminalFrame& frame) {
    std::string out;
    for (int row = 0; row < frame.rows; ++row) {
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
