#pragma once
// The one-line pop-up menu on the top row: Clear, Display new, or leave.

#include <cstdint>

namespace quorvel {

inline constexpr std::uint8_t menu_clear_character = 0x43;  // 'C'
inline constexpr std::uint8_t escape_character = 0x1B;

void save_top_row();
void restore_top_row();

// Returns with last_key holding the hot key, a key with character byte 1Bh
// (Esc), or a key whose character byte has been set to 43h (Clear).
void run_menu();

// Edits message_text in place on the top row until Enter.
void edit_message();

}  // namespace quorvel
