#pragma once
// Which key values stand for a key rather than a character: character byte
// 00h, or E0h with a scan code, which the extended read (function 10h) gives
// for the separate grey cursor and edit keys. E0h with scan code 0 is the
// character E0h typed on the keypad, a character like any other.

#include <cstdint>

namespace quorvel {

inline constexpr std::uint8_t grey_key_marker = 0xE0;

constexpr bool is_extended_key(std::uint16_t key) {
    const auto character = static_cast<std::uint8_t>(key);
    return character == 0 || (character == grey_key_marker && (key >> 8) != 0);
}

}  // namespace quorvel
