#pragma once
// The screen area in the save file: saved before the fill, read back and
// deleted at the restore. Each reports a DOS failure on the top row, with a
// beep and a key wait, and then returns false.

#include <cstdint>

namespace quorvel {

bool save_screen_to_disk();
bool load_screen_from_disk();

// The condition a message is chosen by: a DOS error code, the short write,
// or a critical error (the device's error code after critical_condition_base).
inline constexpr std::uint16_t disk_full_condition = 0xFFFF;
inline constexpr std::uint16_t critical_condition_base = 0x0100;

bool report_disk_error(std::uint16_t condition);

// The message shown for a condition, zero-terminated.
const std::uint8_t* disk_error_message(std::uint16_t condition);

}  // namespace quorvel
