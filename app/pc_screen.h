#pragma once
// Reads what the virtual PC shows: the visible page through the BIOS's read
// side, with the colours the adapter gives the mode.

#include "app/screen_snapshot.h"

namespace pc {
class Bios;
}

namespace app {

ScreenSnapshot take_snapshot(pc::Bios& bios);

// Whether the screen shows anything: the adapter's picture is on (on a VGA
// also the sequencer's screen-off bit clear) and the monitor is not powered
// down (VBE power management: reduced-on is lit).
bool screen_lit(const pc::Bios& bios);

// The colour of a graphics mode's colour number, as the adapter's default
// palette shows it (CGA modes through the colour register value).
std::uint32_t graphics_colour(std::uint8_t mode, std::uint8_t colour_register, std::uint8_t colour);

}  // namespace app
