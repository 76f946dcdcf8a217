/*
 * Copies the BIOS's view of the visible page into a snapshot that can be read without the PC. Page
 * size and cursor come first; then a text mode takes its cells and returns, while a graphics mode
 * builds a 256-entry palette and reads one colour number for each pixel. Both paths follow
 * screen_lit, and a dark picture keeps its size but turns black.
 */
#include "app/pc_screen.h"

#include "app/cga_palette.h"
#include "pc/bios/bios.h"
#include "pc/bios/vbe.h"
#include "platform/bios_data_area.h"

namespace app {

namespace {

// A DAC colour's 6-bit parts as 8-bit RGB.
std::uint32_t rgb_of(pc::DacColour d) {
    // Scales 63 to exactly 255; 32, for example, gives 32 * 255 / 63 = 129. The product is an int,
    // so it does not overflow the byte.
    const auto to8 = [](std::uint8_t v) { return static_cast<std::uint32_t>(v * 255 / 63); };
    return (to8(d.red) << 16) | (to8(d.green) << 8) | to8(d.blue);
}

}  // namespace

std::uint32_t graphics_colour(std::uint8_t mode, std::uint8_t colour_register,
                              std::uint8_t colour) {
    switch (mode) {
        case 0x04:
        case 0x05: {
            // Colour 0 is the background, which the register's low four bits choose from all 16
            // colours.
            if (colour == 0) {
                return cga_rgb[colour_register & 0x0Fu];
            }
            const bool cyan_magenta_white = mode == 0x05 || (colour_register & 0x20u) != 0;
            const std::uint8_t bright = (colour_register & 0x10u) != 0 ? 8 : 0;
            static constexpr std::uint8_t first[4] = {0, 2, 4, 6};   // green, red, brown
            static constexpr std::uint8_t second[4] = {0, 3, 5, 7};  // cyan, magenta, white
            // With mode 4, register 30h and colour 1, bit 5 picks the second set, so base is 3,
            // and bit 4 adds 8: the result is cga_rgb[11].
            const std::uint8_t base = cyan_magenta_white ? second[colour & 3] : first[colour & 3];
            return cga_rgb[static_cast<std::uint8_t>(base | bright)];
        }
        case 0x06:
        case 0x11:
            return colour == 0 ? 0x000000u : 0xFFFFFFu;
        case 0x0F:
            return colour == 0 ? 0x000000 : (colour >= 3 ? 0xFFFFFF : 0xAAAAAA);
        default:
            return cga_rgb[colour & 0x0Fu];
    }
}

bool screen_lit(const pc::Bios& bios) {
    const pc::Vbe* vbe = bios.video().vbe();
    const bool screen_off =
        bios.adapter() == pc::Adapter::vga && bios.video().planes().screen_off();
    return bios.display_enabled() && !screen_off &&
           (vbe == nullptr || vbe->power() == pc::MonitorPower::on ||
            vbe->power() == pc::MonitorPower::reduced_on);
}

ScreenSnapshot take_snapshot(pc::Bios& bios) {
    ScreenSnapshot s;
    const pc::VideoView view = bios.video_view();
    s.mode = view.mode;
    s.page = view.page;
    s.columns = view.columns;
    s.rows = view.rows;
    s.cursor_row = view.cursor_row;
    s.cursor_column = view.cursor_column;
    s.cursor_visible = view.cursor_visible;
    const std::uint8_t mode_control = bios.display_ports().mode_control();
    s.blink_enabled = (mode_control & 0x20u) != 0;
    const bool enabled = screen_lit(bios);
    if (view.text) {
        s.kind = view.mode == 7 ? ScreenKind::mono_text : ScreenKind::colour_text;
        s.cells = bios.visible_cells();
        // Pads or cuts to the exact grid, so that cell(row, column) stays in range for each row
        // and column; the padding is a space with attribute 07h.
        s.cells.resize(static_cast<std::size_t>(s.columns * s.rows), 0x0720);
        if (!enabled) {
            // The picture is switched off: the screen is dark, and so is the cursor.
            for (std::uint16_t& cell : s.cells) {
                cell = 0x0000;
            }
            s.cursor_visible = false;
        }
        return s;
    }
    s.kind = ScreenKind::graphics;
    s.cursor_visible = false;
    s.pixel_width = view.width_pixels;
    s.pixel_height = view.height_pixels;
    s.pixels.resize(static_cast<std::size_t>(s.pixel_width) *
                    static_cast<std::size_t>(s.pixel_height));
    const std::uint8_t colour_register =
        bios.machine().memory.read8(platform::bda::base + platform::bda::palette);
    // The VGA's 256-colour modes show the DAC's colours.
    const bool from_dac =
        bios.adapter() == pc::Adapter::vga && (view.mode == 0x13 || view.vbe_mode != 0);
    const pc::Dac& dac = bios.video().dac();
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        const auto number = static_cast<std::uint8_t>(c);
        std::uint32_t rgb = graphics_colour(view.mode, colour_register, number);
        if (from_dac) {
            // The mask is applied before the lookup: with mask 0Fh, number 12h shows DAC colour 2.
            rgb = rgb_of(dac.colour(static_cast<std::uint8_t>(number & dac.mask())));
        }
        // Only the palette goes dark; the pixels read below keep their colour numbers.
        s.palette[static_cast<std::size_t>(c)] = enabled ? rgb : 0x000000;
    }
    std::size_t at = 0;
    for (std::uint16_t y = 0; y < view.height_pixels; ++y) {
        for (std::uint16_t x = 0; x < view.width_pixels; ++x) {
            s.pixels[at++] = bios.pixel_colour(x, y);
        }
    }
    return s;
}

}  // namespace app
