#pragma once
// The sixteen colours of the CGA text attribute, in the CGA's order (blue is
// 1, red is 4; colour 6 is brown, not dark yellow), and their nearest among the
// sixteen colours a terminal without 24-bit colour has.

#include <array>
#include <cstdint>

namespace app {

inline constexpr std::array<std::uint32_t, 16> cga_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The terminal's sixteen colours by ANSI number (0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8-15 the bright ones), as the
// PC's own console palette shows them: colour 3 there is brown.
inline constexpr std::array<std::uint32_t, 16> ansi_rgb = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// The ANSI colour number nearest to a colour.
int nearest_ansi_colour(std::uint32_t rgb);

}  // namespace app
