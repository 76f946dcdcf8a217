#pragma once
// A picture in a VESA mode over a blank. The blank switches to text mode as
// on an EGA or VGA, and the area put back in text mode undoes what its text
// writes did; the mode is named and set again through the VESA BIOS, which
// the mode number of function 0Fh cannot do. What else the blank changes is
// kept: window A's bank, the display start, and the frame-buffer bytes the
// text mode's font load overwrites. Those are plane 2's bytes of the font's
// slots, which a packed-pixel mode lays out four planes to a byte address:
// plane 2's byte O is the frame buffer's byte 4 × O + 2, all within the
// first 32 KiB, which bank 0 shows through window A. A 16-colour VESA mode
// keeps its planes as a VGA's, and its font plane is kept as there. Every
// access goes through bank 0 set here, and the program's bank comes back
// after.
//
// A VESA mode whose picture cannot be kept (no window to reach it through,
// no room for the keep, or +V) is blanked dark instead: the sequencer turns
// the screen off and nothing is drawn or saved, so the picture stays whole.

#include <cstdint>

#include "resident/own_block.h"

namespace quorvel {

// The frame buffer's bytes that carry the font's block of plane 2.
inline constexpr std::uint16_t vbe_font_window_bytes = 0x8000;

// A call of the video BIOS (a VESA function, or one whose answer is in BX
// alone) whose answer other than BX does not matter.
std::uint16_t vbe(std::uint16_t function, std::uint16_t bx, std::uint16_t cx = 0,
                  std::uint16_t dx = 0);

// Reads the mode the VESA BIOS names into vbe_mode (0 when it is none).
void read_vbe_mode();
inline bool vbe_mode_blanked() {
    return own_block().vbe_mode != 0;
}
// The VESA modes of 16 colours (102h, 104h and 106h) keep the VGA's four
// planes, the font plane at the same addresses as in a VGA mode; every other
// VESA mode packs its pixels, four planes to a byte address.
bool vbe_packed_pixels();
// Whether the picture of vbe_mode can be kept over a switch to text mode.
bool vbe_picture_keepable();
// Before the switch, after vbe_picture_keepable: the display start, and
// bank 0.
void keep_vbe_view();
// After the area: the mode set again with memory kept, and bank 0.
void set_vbe_mode_again();
// Last: the display start and the program's bank.
void give_back_vbe_view();

// The screen off and on through the sequencer, for a dark blank.
void darken_screen();
void lighten_screen();

// The monitor's power state of option Z: down once its minutes have passed
// since the blank, on again at the wake.
void power_down_when_due();
void power_up();

}  // namespace quorvel
