#pragma once
// Key values as the BIOS keyboard read returns them.

#include <cstdint>

namespace quorvel_test::keys {

inline constexpr std::uint16_t alt_m = 0x3200;
inline constexpr std::uint16_t alt_n = 0x3100;
inline constexpr std::uint16_t alt_d = 0x2000;
inline constexpr std::uint16_t ctrl_d = 0x2004;
inline constexpr std::uint16_t enter = 0x1C0D;
inline constexpr std::uint16_t escape = 0x011B;
inline constexpr std::uint16_t backspace = 0x0E08;
inline constexpr std::uint16_t tab = 0x0F09;
inline constexpr std::uint16_t left = 0x4B00;
inline constexpr std::uint16_t right = 0x4D00;
// The separate grey cursor keys as the extended read gives them, and the
// character E0h (alpha) typed on the keypad.
inline constexpr std::uint16_t grey_left = 0x4BE0;
inline constexpr std::uint16_t grey_right = 0x4DE0;
inline constexpr std::uint16_t alpha = 0x00E0;
inline constexpr std::uint16_t f1 = 0x3B00;
inline constexpr std::uint16_t a = 0x1E61;
inline constexpr std::uint16_t b = 0x3062;
inline constexpr std::uint16_t c = 0x2E63;
inline constexpr std::uint16_t upper_c = 0x2E43;
inline constexpr std::uint16_t d = 0x2064;
inline constexpr std::uint16_t upper_d = 0x2044;
inline constexpr std::uint16_t n = 0x316E;
inline constexpr std::uint16_t q = 0x1071;
inline constexpr std::uint16_t x = 0x2D78;
inline constexpr std::uint16_t y = 0x1579;
inline constexpr std::uint16_t z = 0x2C7A;

}  // namespace quorvel_test::keys
