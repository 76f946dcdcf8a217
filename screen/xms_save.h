#pragma once
// The screen area in an extended memory block (option SX): moved there
// before the fill and back at the restore by the driver's move function.
// The move's description and this code lie in the save area, as the disk
// save code does in disk mode, so that no other mode keeps them. A failed
// move is said on the top row like a disk error, and the function returns
// false.

namespace quorvel {

bool save_screen_to_xms();
bool load_screen_from_xms();
// On an EGA or VGA the block holds the font's block of plane 2 behind the
// area: from A000h:0, through the read map or the map mask the caller set,
// into the block, or back.
void move_font_plane_xms(bool to_block);

}  // namespace quorvel
