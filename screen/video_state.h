#pragma once
// The video state of a picture that a blank switches to text mode: the
// VGA's registers, the BIOS data's video fields, the DAC's colours and, in a
// VESA mode, the VESA BIOS's own state. The text mode set of the blank and
// the graphics mode set of the wake leave the BIOS's defaults in all of
// them, so the program would find its palette and its register settings
// gone. The video BIOS saves them into the keep before the blank touches the
// hardware, and puts them back after everything else at the wake: through
// function 4F04h in a VESA mode, else (or where the VESA BIOS refuses)
// through function 1Ch of a VGA BIOS. Where neither answers (an EGA), or the
// state asks for more than its room, nothing is kept: the picture still
// comes back, with the mode's default colours and registers.

#include <cstdint>

namespace quorvel {

// The step in DL for 4F04h, in AL for 1Ch.
enum Step : std::uint8_t { size_step, save_step, restore_step };

// save_step at the blank, restore_step at the wake.
void video_state(Step step);

}  // namespace quorvel
