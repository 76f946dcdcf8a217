#include "app/pc_screen.h"

#include "app/cga_palette.h"
#include "pc/bios/bios.h"
#include "pc/bios/vbe.h"
#include "platform/bios_data_area.h"

namespace app {

namespace {

// The VGA's default colours beyond the first sixteen: a grey ramp, then hues
// at three brightnesses and three saturations.
std::uint32_t vga_default_colour(std::uint8_t colour) {
    if (colour < 16) {
        return cga_rgb[colour];
    }
    if (colour < 32) {
        static constexpr std::uint8_t grey[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                                  28, 32, 36, 40, 45, 50, 56, 63};
        const auto g = static_cast<std::uint32_t>(grey[colour - 16] * 255 / 63);
        return (g << 16) | (g << 8) | g;
    }
    if (colour >= 248) {
        return 0x000000;
    }
    const int index = colour - 32;
    const int block = index / 24;  // brightness and saturation
    const int hue = index % 24;
    static constexpr int high[3] = {63, 28, 16};
    static constexpr int low[3][3] = {{0, 31, 45}, {0, 14, 20}, {0, 8, 11}};
    const int h = high[block / 3];
    const int l = low[block / 3][block % 3];
    // Around the wheel: blue, magenta, red, yellow, green, cyan, each in four steps.
    const auto ramp = [&](int step) { return l + (h - l) * step / 4; };
    int r = 0;
    int g = 0;
    int b = 0;
    const int sector = hue / 4;
    const int step = hue % 4;
    switch (sector) {
        case 0:
            r = ramp(step);
            g = l;
            b = h;
            break;
        case 1:
            r = h;
            g = l;
            b = ramp(4 - step);
            break;
        case 2:
            r = h;
            g = ramp(step);
            b = l;
            break;
        case 3:
            r = ramp(4 - step);
            g = h;
            b = l;
            break;
        case 4:
            r = l;
            g = h;
            b = ramp(step);
            break;
        default:
            r = l;
            g = ramp(4 - step);
            b = h;
            break;
    }
    const auto to8 = [](int v) { return static_cast<std::uint32_t>(v * 255 / 63); };
    return (to8(r) << 16) | (to8(g) << 8) | to8(b);
}

}  // namespace

std::uint32_t graphics_colour(std::uint8_t mode, std::uint8_t colour_register,
                              std::uint8_t colour) {
    switch (mode) {
        case 0x04:
        case 0x05: {
            if (colour == 0) {
                return cga_rgb[colour_register & 0x0Fu];
            }
            const bool cyan_magenta_white = mode == 0x05 || (colour_register & 0x20u) != 0;
            const std::uint8_t bright = (colour_register & 0x10u) != 0 ? 8 : 0;
            static constexpr std::uint8_t first[4] = {0, 2, 4, 6};   // green, red, brown
            static constexpr std::uint8_t second[4] = {0, 3, 5, 7};  // cyan, magenta, white
            const std::uint8_t base = cyan_magenta_white ? second[colour & 3] : first[colour & 3];
            return cga_rgb[static_cast<std::uint8_t>(base | bright)];
        }
        case 0x06:
        case 0x11:
            return colour == 0 ? 0x000000u : 0xFFFFFFu;
        case 0x0F:
            return colour == 0 ? 0x000000 : (colour >= 3 ? 0xFFFFFF : 0xAAAAAA);
        case 0x13:
        case pc::vbe_bios_mode_byte:
            return vga_default_colour(colour);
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
    for (int c = 0; c < 256; ++c) {
        s.palette[static_cast<std::size_t>(c)] =
            enabled ? graphics_colour(view.mode, colour_register, static_cast<std::uint8_t>(c))
                    : 0x000000;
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
