#pragma once
// Screen blank and restore.

#include <cstdint>

namespace quorvel {

inline constexpr std::uint8_t last_colour_text_mode = 3;
inline constexpr std::uint8_t monochrome_text_mode = 7;

// Modes 0 to 3 and 7 hold text; every other mode draws pixels.
inline bool is_graphics_mode(std::uint8_t mode) {
    return mode > last_colour_text_mode && mode != monochrome_text_mode;
}

void blank_screen();
// Page 0 of mode 3, memory kept; restore_video_mode undoes it.
void switch_to_text_mode();
void restore_video_mode();
void restore_screen();
void read_video_state();

}  // namespace quorvel
