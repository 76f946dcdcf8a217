// Pixels and characters in the graphics modes.

#include <array>

#include "pc/bios/video.h"

namespace pc {
namespace {

// The machine draws characters in graphics modes with glyphs of its own: a
// frame with the character code's two hex digits as bit patterns inside. Each
// code has its own glyph, so function 08h can read a character back by
// comparing the pixels with every glyph, as the BIOS does with its font.
// Space and code 0 are blank.
std::array<std::uint8_t, 8> glyph(std::uint8_t character) {
    // Blank cells share the all-zero pattern, so these two codes cannot be told apart by their
    // pixels.
    if (character == 0x00 || character == 0x20) {
        return {};
    }
    // Each hex digit moves to bits 5 to 2, between the frame's side bits 6 and 1, so it never
    // touches the frame. For 41h the low digit 1 gives row 2 as 46h and the high digit 4 gives row
    // 4 as 52h.
    const auto low = static_cast<std::uint8_t>((character & 0x0F) << 2);
    const auto high = static_cast<std::uint8_t>((character >> 4) << 2);
    return {0x00,
            0x7E,
            static_cast<std::uint8_t>(0x42 | low),
            0x42,
            static_cast<std::uint8_t>(0x42 | high),
            0x42,
            0x7E,
            0x00};
}

// Bit 7 asks for XOR, and the remaining bits are the colour.
constexpr std::uint8_t xor_bit = 0x80;

// The 256-colour modes have no XOR bit: all eight bits are colour.
bool one_byte_a_pixel(VideoLayout layout) {
    return layout == VideoLayout::linear || layout == VideoLayout::banked;
}

}  // namespace

// Reads one pixel at a byte offset from the start of the mode's memory. It checks no coordinates:
// read_pixel does that before calling, while scroll_graphics passes its window as given. The
// address sums here must stay the same as those in set_pixel_on_page, or pixels would not read
// back where they were written.
std::uint8_t Video::pixel_on_page(std::uint32_t page_offset, std::uint16_t x,
                                  std::uint16_t y) const {
    const Memory& m = machine_.memory;
    switch (mode_->layout) {
        case VideoLayout::text:
            return 0;
        case VideoLayout::cga_interleaved: {
            const std::uint32_t line = (y & 1u) * 0x2000u + (y >> 1) * 80u;
            if (mode_->bits_per_pixel == 2) {
                const std::uint8_t byte = m.read8(in_window(page_offset + line + x / 4u));
                // The leftmost pixel sits in the top bits. For x = 6 the byte is number 1 of the
                // line and the shift is 6 - 2 * 2 = 2.
                return static_cast<std::uint8_t>((byte >> (6 - 2 * (x & 3))) & 0x03);
            }
            const std::uint8_t byte = m.read8(in_window(page_offset + line + x / 8u));
            return static_cast<std::uint8_t>((byte >> (7 - (x & 7))) & 0x01);
        }
        case VideoLayout::planar: {
            // The same offset serves all four planes, and the mask wraps it inside the 64 KiB of a
            // plane.
            const std::uint32_t offset =
                (page_offset + static_cast<std::uint32_t>(y) * (mode_->width_pixels / 8u) +
                 x / 8u) &
                0xFFFFu;
            const int bit = 7 - (x & 7);
            std::uint8_t colour = 0;
            for (int plane = 0; plane < 4; ++plane) {
                const std::uint8_t b = planes_.at(plane, offset);
                // Plane n supplies bit n of the colour.
                colour = static_cast<std::uint8_t>(colour | (((b >> bit) & 1) << plane));
            }
            return colour;
        }
        case VideoLayout::linear: {
            // Chained: the low two bits choose the plane.
            const std::uint32_t a = page_offset + static_cast<std::uint32_t>(y) * 320u + x;
            // The offset keeps its place with the low two bits cleared instead of being divided by
            // four. Pixel x = 5, y = 1 has a = 325, which is plane 1, offset 324.
            return planes_.at(static_cast<int>(a & 3), a & ~3u);
        }
        case VideoLayout::banked:
            return planes_.byte(page_offset + static_cast<std::uint32_t>(y) * mode_->width_pixels +
                                x);
    }
    return 0;
}

// Stores the colour as it is, cut to the bits the layout holds. XOR is not handled here:
// write_pixel has already worked out the result.
void Video::set_pixel_on_page(std::uint32_t page_offset, std::uint16_t x, std::uint16_t y,
                              std::uint8_t colour) {
    Memory& m = machine_.memory;
    switch (mode_->layout) {
        case VideoLayout::text:
            return;
        case VideoLayout::cga_interleaved: {
            const std::uint32_t line = (y & 1u) * 0x2000u + (y >> 1) * 80u;
            if (mode_->bits_per_pixel == 2) {
                const std::uint32_t a = in_window(page_offset + line + x / 4u);
                const int shift = 6 - 2 * (x & 3);
                const auto mask = static_cast<std::uint8_t>(0x03 << shift);
                // The neighbouring pixels share this byte, so only the masked bits change.
                m.write8(a, static_cast<std::uint8_t>((m.read8(a) & ~mask) |
                                                      ((colour & 0x03) << shift)));
                return;
            }
            const std::uint32_t a = in_window(page_offset + line + x / 8u);
            const int shift = 7 - (x & 7);
            const auto mask = static_cast<std::uint8_t>(1 << shift);
            m.write8(a,
                     static_cast<std::uint8_t>((m.read8(a) & ~mask) | ((colour & 0x01) << shift)));
            return;
        }
        case VideoLayout::planar: {
            const std::uint32_t offset =
                (page_offset + static_cast<std::uint32_t>(y) * (mode_->width_pixels / 8u) +
                 x / 8u) &
                0xFFFFu;
            const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
            // The monochrome modes have fewer planes: 0Fh uses planes 0 and 2,
            // 11h plane 0 only.
            const std::uint8_t planes =
                mode_->number == 0x11 ? 0x01 : (mode_->number == 0x0F ? 0x05 : 0x0F);
            const auto put = [&](std::uint8_t byte, int plane) {
                // A plane the mode does not use has its bit cleared, not kept. Colour 7 in mode
                // 0Fh therefore reads back as 5.
                const bool on = (colour >> plane) & 1 && (planes >> plane) & 1;
                return static_cast<std::uint8_t>(on ? (byte | mask) : (byte & ~mask));
            };
            for (int plane = 0; plane < 4; ++plane) {
                std::uint8_t& b = planes_.at(plane, offset);
                b = put(b, plane);
            }
            return;
        }
        case VideoLayout::linear: {
            const std::uint32_t a = page_offset + static_cast<std::uint32_t>(y) * 320u + x;
            planes_.at(static_cast<int>(a & 3), a & ~3u) = colour;
            return;
        }
        case VideoLayout::banked:
            planes_.byte(page_offset + static_cast<std::uint32_t>(y) * mode_->width_pixels + x) =
                colour;
            return;
    }
}

// 0Ch: in the CGA and EGA/VGA 16-colour modes bit 7 of the colour XORs it in.
void Video::write_pixel(std::uint8_t page, std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
    if (mode_->text() || x >= mode_->width_pixels || y >= mode_->height_pixels) {
        return;
    }
    // A page number past the last one wraps: page 9 of 8 becomes page 1. The test for more than
    // one page also keeps a count of 0 away from the modulo.
    const std::uint32_t page_offset =
        mode_->pages > 1 ? static_cast<std::uint32_t>(page % mode_->pages) * mode_->page_size : 0;
    if ((colour & xor_bit) != 0 && !one_byte_a_pixel(mode_->layout)) {
        // Pixel 1 with colour 83h becomes 1 ^ 3 = 2, and writing it a second time brings back 1.
        colour = static_cast<std::uint8_t>(pixel_on_page(page_offset, x, y) ^ (colour & 0x7F));
    }
    set_pixel_on_page(page_offset, x, y, colour);
}

// 0Dh
std::uint8_t Video::read_pixel(std::uint8_t page, std::uint16_t x, std::uint16_t y) const {
    if (mode_->text() || x >= mode_->width_pixels || y >= mode_->height_pixels) {
        return 0;
    }
    const std::uint32_t page_offset =
        mode_->pages > 1 ? static_cast<std::uint32_t>(page % mode_->pages) * mode_->page_size : 0;
    return pixel_on_page(page_offset, x, y);
}

// What the screen shows: in a VBE mode from the display start on.
std::uint8_t Video::pixel_colour(std::uint16_t x, std::uint16_t y) const {
    // The VBE picture is found from the display start and not from a page, so panning moves what
    // this returns. read_pixel takes no account of the display start.
    if (vbe_mode_ != 0) {
        return x < mode_->width_pixels && y < mode_->height_pixels
                   ? planes_.byte(display_start() +
                                  static_cast<std::uint32_t>(y) * mode_->width_pixels + x)
                   : std::uint8_t{0};
    }
    return read_pixel(active_page(), x, y);
}

// Draws through write_pixel, which wraps the page and clips the dots. A cell outside the mode's
// grid draws nothing.
void Video::draw_character(std::uint8_t page, std::uint8_t row, std::uint8_t column,
                           std::uint8_t character, std::uint8_t colour) {
    if (row >= mode_->rows || column >= mode_->columns) {
        return;
    }
    const auto shape = glyph(character);
    const int height = mode_->character_height;
    const bool xor_in = (colour & xor_bit) != 0 && !one_byte_a_pixel(mode_->layout);
    const auto ink = static_cast<std::uint8_t>(xor_in ? colour & 0x7F : colour);
    for (int line = 0; line < height; ++line) {
        const std::uint8_t bits = shape[static_cast<std::size_t>(line * 8 / height)];
        const auto y = static_cast<std::uint16_t>(row * height + line);
        for (int dot = 0; dot < 8; ++dot) {
            const auto x = static_cast<std::uint16_t>(column * 8 + dot);
            const bool on = (bits & (0x80 >> dot)) != 0;
            if (xor_in) {
                if (on) {
                    // The XOR bit goes back in because write_pixel decides by it. Dots that are
                    // off are skipped, so the background stays.
                    write_pixel(page, x, y, static_cast<std::uint8_t>(ink | xor_bit));
                }
            } else {
                // Without XOR the whole cell is replaced, and its background becomes colour 0.
                write_pixel(page, x, y, on ? ink : std::uint8_t{0});
            }
        }
    }
}

// Rebuilds the 8 by 8 pattern from the screen and looks for a glyph equal to it in all rows.
// Anything else drawn in the cell makes the match fail and gives 0.
std::uint8_t Video::character_at(std::uint8_t page, std::uint8_t row, std::uint8_t column) const {
    if (row >= mode_->rows || column >= mode_->columns) {
        return 0;
    }
    const int height = mode_->character_height;
    std::array<std::uint8_t, 8> seen{};
    for (int line = 0; line < 8; ++line) {
        // The first scan line that draw_character gave this glyph row.
        const auto y = static_cast<std::uint16_t>(row * height + (line * height + 7) / 8);
        for (int dot = 0; dot < 8; ++dot) {
            const auto x = static_cast<std::uint16_t>(column * 8 + dot);
            // Any colour but 0 counts as ink, so a character drawn in colour 0 reads as blank.
            if (read_pixel(page, x, y) != 0) {
                seen[static_cast<std::size_t>(line)] =
                    static_cast<std::uint8_t>(seen[static_cast<std::size_t>(line)] | (0x80 >> dot));
            }
        }
    }
    // The lowest matching code wins, so a blank cell gives 0 and not 20h.
    for (int c = 0; c < 256; ++c) {
        if (glyph(static_cast<std::uint8_t>(c)) == seen) {
            return static_cast<std::uint8_t>(c);
        }
    }
    return 0;
}

// Moves a window of character cells, its edges included, by copying pixels. It bypasses
// write_pixel, so bit 7 of the fill colour never means XOR here and nothing is clipped to the
// screen.
void Video::scroll_graphics(std::uint8_t page, Scroll direction, std::uint8_t lines,
                            std::uint8_t colour, std::uint8_t top, std::uint8_t left,
                            std::uint8_t bottom, std::uint8_t right) {
    const bool up = direction == Scroll::up;
    const int height = bottom - top + 1;
    // A count of 0, or one as large as the window, shifts by the full height. Every source line
    // then falls outside, and the whole window is filled.
    const int shift = (lines == 0 || lines >= height) ? height : lines;
    const int cell_height = mode_->character_height;
    const int y_top = top * cell_height;
    const int y_bottom = (bottom + 1) * cell_height - 1;
    const int x_left = left * 8;
    const int x_right = (right + 1) * 8 - 1;
    const int pixel_shift = shift * cell_height;
    const std::uint32_t page_offset =
        mode_->pages > 1 ? static_cast<std::uint32_t>(page % mode_->pages) * mode_->page_size : 0;
    // If bottom lies above top, the loop does not run and nothing changes.
    for (int i = 0; i <= y_bottom - y_top; ++i) {
        // The copy starts at the edge the picture moves towards, so each source line is read
        // before it is overwritten.
        const int y = up ? y_top + i : y_bottom - i;
        const int from = up ? y + pixel_shift : y - pixel_shift;
        const bool from_inside = up ? from <= y_bottom : from >= y_top;
        for (int x = x_left; x <= x_right; ++x) {
            const auto px = static_cast<std::uint16_t>(x);
            const std::uint8_t value =
                from_inside ? pixel_on_page(page_offset, px, static_cast<std::uint16_t>(from))
                            : colour;
            set_pixel_on_page(page_offset, px, static_cast<std::uint16_t>(y), value);
        }
    }
}

}  // namespace pc
