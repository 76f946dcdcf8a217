#pragma once
// The screen area in the save file: saved before the fill, read back and
// deleted at the restore. Each reports a DOS failure on the top row, with a
// beep and a key wait, and then returns false.
//
// A blank that switches an EGA or VGA graphics mode to text mode makes the
// switch inside the save: the file first takes the font's block of plane 2,
// read in the graphics mode, and then the area, saved in text mode. The
// restore reads the area back in text mode and leaves the block to
// load_from_disk(true), once the graphics mode is set again; a save that
// fails after the switch leaves the file for it too.

#include <cstdint>

namespace quorvel {

bool save_screen_to_disk(bool switch_to_text);
// The area, or with font_plane the font's block back into plane 2, which
// reports nothing: the screen is back either way.
bool load_from_disk(bool font_plane);
inline bool load_screen_from_disk() {
    return load_from_disk(false);
}

// The condition a message is chosen by: a DOS error code, the short write,
// or a critical error (the device's error code after critical_condition_base).
inline constexpr std::uint16_t disk_full_condition = 0xFFFF;
inline constexpr std::uint16_t critical_condition_base = 0x0100;

bool report_disk_error(std::uint16_t condition);

// The message shown for a condition, zero-terminated.
const std::uint8_t* disk_error_message(std::uint16_t condition);

}  // namespace quorvel
