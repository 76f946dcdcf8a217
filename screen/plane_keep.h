#pragma once
// The font plane of an EGA or VGA graphics picture. A blank that switches the
// mode to text puts its own cells back while the text mode is still set,
// which undoes whatever it wrote in planes 0 and 1; but the text mode set
// also loads its font into plane 2, over the picture's bytes there. Those
// bytes are kept before the switch and put back once the graphics mode is set
// again, through the sequencer's map mask and the graphics controller's read
// map: in the keep in memory (at the end of a memory mode area with room,
// else after the save area), behind the video state, or with SX in the
// extended memory block.

#include <cstdint>

namespace quorvel {

// The font's block of plane 2 as the extended memory block carries it.
inline constexpr std::uint16_t font_block_bytes = 0x2000;
inline constexpr std::uint16_t graphics_segment = 0xA000;

// Whether the mode switched from has its pixels in plane 2 too.
bool mode_has_font_plane();
// The font's block as the extended memory block carries it in this mode.
std::uint16_t font_block_size();
void keep_font_plane();
void put_back_font_plane();

// A000h:0 reaches plane 2 alone, for reading or for writing; then the
// mode's own planes again.
enum class FontPlaneAccess { read, write };
void select_font_plane(FontPlaneAccess access);
void select_all_planes();

}  // namespace quorvel
