#pragma once
// What the PC shows at one moment: the visible page, read from video memory
// by the BIOS, in a form the renderer and the script commands share.

#include <array>
#include <cstdint>
#include <vector>

namespace app {

enum class ScreenKind : std::uint8_t { colour_text, mono_text, graphics };

struct ScreenSnapshot {
    ScreenKind kind = ScreenKind::colour_text;
    std::uint8_t mode = 3;
    std::uint8_t page = 0;
    int columns = 80;  // text columns; for graphics, the BIOS's character columns
    int rows = 25;
    std::vector<std::uint16_t> cells;  // text: rows * columns, character low, attribute high
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;
    bool blink_enabled = true;  // attribute bit 7 blinks (else bright background)

    // Graphics: width * height colour numbers, and each number's 0xRRGGBB.
    int pixel_width = 0;
    int pixel_height = 0;
    std::vector<std::uint8_t> pixels;
    std::array<std::uint32_t, 256> palette{};

    std::uint16_t cell(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

}  // namespace app
