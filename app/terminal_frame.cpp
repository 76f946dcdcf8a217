/*
 * Turns a snapshot of the PC's screen into terminal cells, or into plain lines of text. Text pages
 * go cell by cell through the colour or the monochrome attribute rules, and a graphics picture is
 * sampled down to a fixed grid whose cells each hold two colours, one above the other. The
 * plain-text form of a picture is built from that same grid, while that of a text page is read
 * straight from the characters. No state is kept between calls, so a result depends on the
 * snapshot passed in and the fixed tables.
 */
#include "app/terminal_frame.h"

#include <algorithm>
#include <array>

#include "app/cga_palette.h"
#include "app/cp437.h"

namespace app {

namespace {

// Colours are 0xRRGGBB. The normal shade equals the default foreground of TerminalCell.
constexpr std::uint32_t mono_normal = 0xAAAAAA;
constexpr std::uint32_t mono_bright = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;

// The colour number a block of pixels shows: the one that covers most of it
// apart from the screen's background, so that thin lines stay visible; the
// background where the block has nothing else. Ties go to the lower number.
std::uint8_t block_colour(const ScreenSnapshot& s, std::uint8_t background, int x0, int x1, int y0,
                          int y1) {
    std::array<int, 256> counts{};
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = &s.pixels[static_cast<std::size_t>(y * s.pixel_width)];
        for (int x = x0; x < x1; ++x) {
            ++counts[row[x]];
        }
    }
    // A colour that looks like the background is background too.
    for (std::size_t c = 0; c < counts.size(); ++c) {
        if (s.palette[c] == s.palette[background]) {
            counts[c] = 0;
        }
    }
    // The background's own count was cleared above along with its lookalikes, so a single
    // differing pixel among 16 wins the block. With nothing else counted, this starting value is
    // the answer.
    int best = background;
    int best_count = 0;
    for (int c = 0; c < 256; ++c) {
        if (counts[static_cast<std::size_t>(c)] > best_count) {
            best = c;
            best_count = counts[static_cast<std::size_t>(c)];
        }
    }
    return static_cast<std::uint8_t>(best);
}

// The colour number most of the screen has.
std::uint8_t screen_background(const ScreenSnapshot& s) {
    std::array<std::size_t, 256> counts{};
    for (std::uint8_t p : s.pixels) {
        ++counts[p];
    }
    std::size_t best = 0;
    // Starts at 1 because colour 0 is already the candidate; the strict comparison leaves a tie
    // with the lower number.
    for (std::size_t c = 1; c < counts.size(); ++c) {
        if (counts[c] > counts[best]) {
            best = c;
        }
    }
    return static_cast<std::uint8_t>(best);
}

TerminalFrame graphics_frame(const ScreenSnapshot& s) {
    TerminalFrame f;
    f.columns = graphics_frame_columns;
    f.rows = graphics_frame_rows;
    f.cells.resize(static_cast<std::size_t>(f.columns * f.rows));
    const int half_rows = f.rows * 2;
    // A pixel buffer shorter than width times height would be read past its end, so such a picture
    // is drawn all black instead.
    const bool has_pixels = s.pixel_width > 0 && s.pixel_height > 0 &&
                            s.pixels.size() >= static_cast<std::size_t>(s.pixel_width) *
                                                   static_cast<std::size_t>(s.pixel_height);
    const std::uint8_t background = has_pixels ? screen_background(s) : 0;
    // Scales by whole-number division, so neighbouring spans meet without gaps even when sizes
    // don't divide evenly: 480 pixel rows over 50 half rows give bounds 0, 9, 19, 28.
    const auto span = [](int index, int size, int parts) { return index * size / parts; };
    for (int row = 0; row < f.rows; ++row) {
        for (int column = 0; column < f.columns; ++column) {
            TerminalCell& cell = f.cells[static_cast<std::size_t>(row * f.columns + column)];
            // The glyph covers the upper half of the cell, so the foreground paints the upper
            // block of pixels and the background the lower one.
            cell.glyph = U'▀';
            if (!has_pixels) {
                cell.foreground = cell.background = black;
                continue;
            }
            const int x0 = span(column, s.pixel_width, f.columns);
            // At least one pixel wide: a picture narrower than the grid would otherwise give empty
            // spans, which would come out as background.
            const int x1 = std::max(x0 + 1, span(column + 1, s.pixel_width, f.columns));
            const int top0 = span(row * 2, s.pixel_height, half_rows);
            const int top1 = std::max(top0 + 1, span(row * 2 + 1, s.pixel_height, half_rows));
            const int bottom1 = std::max(top1 + 1, span(row * 2 + 2, s.pixel_height, half_rows));
            cell.foreground = s.palette[block_colour(s, background, x0, std::min(x1, s.pixel_width),
                                                     top0, std::min(top1, s.pixel_height))];
            // Widening the upper block can push the lower one off the picture. With 25 pixel rows,
            // the last cell's upper block is row 24 and the lower would start at 25; the clamp
            // makes it show row 24 again.
            cell.background = s.palette[block_colour(s, background, x0, std::min(x1, s.pixel_width),
                                                     std::min(top1, s.pixel_height - 1),
                                                     std::min(bottom1, s.pixel_height))];
        }
    }
    f.cursor_visible = false;
    return f;
}

}  // namespace

TerminalCell colour_text_cell(std::uint8_t character, std::uint8_t attribute, bool blink_enabled) {
    TerminalCell cell;
    cell.glyph = cp437_to_unicode(character);
    cell.foreground = cga_rgb[attribute & 0x0Fu];
    // Bit 7 is left out here since it means either blinking or a bright background. Attribute 9Eh
    // is colour 14 on 1 blinking, or 14 on 9 steady when blinking is disabled.
    std::uint8_t background = (attribute >> 4) & 0x07u;
    if ((attribute & 0x80u) != 0) {
        if (blink_enabled) {
            cell.blink = true;
        } else {
            background = static_cast<std::uint8_t>(background | 0x08u);
        }
    }
    cell.background = cga_rgb[background];
    return cell;
}

TerminalCell mono_text_cell(std::uint8_t character, std::uint8_t attribute) {
    TerminalCell cell;
    cell.glyph = cp437_to_unicode(character);
    cell.blink = (attribute & 0x80u) != 0;
    // The mask drops blink and intensity, so 08h is as invisible as 00h, and 78h is plain reverse
    // like 70h.
    const std::uint8_t colours = attribute & 0x77u;
    if (colours == 0x00 || colours == 0x77) {
        // Black on black, and white on white, show nothing but the background.
        cell.foreground = cell.background = colours == 0 ? black : mono_normal;
        cell.glyph = U' ';
    } else if (colours == 0x70) {
        cell.foreground = black;
        cell.background = mono_normal;
    } else {
        cell.foreground = (attribute & 0x08u) != 0 ? mono_bright : mono_normal;
        cell.background = black;
        // Looks only at the low three bits, so 01h, 09h and 71h are all underlined.
        cell.underline = (attribute & 0x07u) == 0x01;
    }
    return cell;
}

TerminalFrame frame_of(const ScreenSnapshot& s) {
    if (s.kind == ScreenKind::graphics) {
        return graphics_frame(s);
    }
    TerminalFrame f;
    // Each character then takes two cells: column 10 lands in cells 20 and 21.
    const int width = s.columns <= 40 ? 2 : 1;  // 40-column text keeps its shape
    f.columns = s.columns * width;
    f.rows = s.rows;
    f.cells.resize(static_cast<std::size_t>(f.columns * f.rows));
    for (int row = 0; row < s.rows; ++row) {
        for (int column = 0; column < s.columns; ++column) {
            const std::uint16_t word = s.cell(row, column);
            const auto character = static_cast<std::uint8_t>(word);
            const auto attribute = static_cast<std::uint8_t>(word >> 8);
            TerminalCell cell = s.kind == ScreenKind::mono_text
                                    ? mono_text_cell(character, attribute)
                                    : colour_text_cell(character, attribute, s.blink_enabled);
            auto at = static_cast<std::size_t>(row * f.columns + column * width);
            f.cells[at] = cell;
            if (width == 2) {
                // The second cell carries on the colours and blinking, but has neither glyph nor
                // underline.
                cell.glyph = U' ';
                cell.underline = false;
                f.cells[at + 1] = cell;
            }
        }
    }
    f.cursor_row = s.cursor_row;
    f.cursor_column = s.cursor_column * width;
    // A cursor outside the page is hidden; its position is still copied unchanged, so check this
    // flag before using it as a cell index.
    f.cursor_visible = s.cursor_visible && s.cursor_row >= 0 && s.cursor_row < s.rows &&
                       s.cursor_column >= 0 && s.cursor_column < s.columns;
    return f;
}

std::vector<std::string> screen_text_lines(const ScreenSnapshot& s) {
    std::vector<std::string> lines;
    if (s.kind == ScreenKind::graphics) {
        const TerminalFrame f = graphics_frame(s);
        // Lit is whatever differs from the screen's background.
        const std::uint32_t blank = s.pixels.empty() ? black : s.palette[screen_background(s)];
        for (int row = 0; row < f.rows; ++row) {
            std::string line;
            std::string blanks;
            for (int column = 0; column < f.columns; ++column) {
                const TerminalCell& c = f.at(row, column);
                const bool top = c.foreground != blank;
                const bool bottom = c.background != blank;
                if (!top && !bottom) {
                    blanks += ' ';
                    continue;
                }
                // Held-back blanks are written only once something lit follows, which is what cuts
                // the trailing ones.
                line += blanks;
                blanks.clear();
                append_utf8(line, top && bottom ? U'█' : (top ? U'▀' : U'▄'));
            }
            lines.push_back(line);
        }
        return lines;
    }
    for (int row = 0; row < s.rows; ++row) {
        std::string line;
        int blanks = 0;
        for (int column = 0; column < s.columns; ++column) {
            // Keeps the character and drops the attribute, so text that is invisible on screen
            // still appears here. 40-column pages aren't doubled either.
            const auto character = static_cast<std::uint8_t>(s.cell(row, column));
            if (character == 0x00 || character == 0x20) {
                ++blanks;
                continue;
            }
            line.append(static_cast<std::size_t>(blanks), ' ');
            blanks = 0;
            append_cp437_as_utf8(line, character);
        }
        // A blank row adds an empty string, keeping line numbers equal to screen rows.
        lines.push_back(line);
    }
    return lines;
}

}  // namespace app
