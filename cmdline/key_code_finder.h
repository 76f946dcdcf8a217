#pragma once
// The key-code finder: M or MC without a number. The user presses a key and
// is told the number to give; a resident copy can take it at once.

#include <cstdint>

namespace quorvel {

// transient().finder_mode
inline constexpr std::uint8_t finder_hotkey = 0;
inline constexpr std::uint8_t finder_clear_key = 1;

[[noreturn]] void key_code_finder();

// Writes `value` as `width` (5 or 3) characters at `place`: leading zeros as
// blanks, "0" for zero.
void format_decimal(std::uint16_t value, std::uint8_t width, std::uint8_t* place);

}  // namespace quorvel
