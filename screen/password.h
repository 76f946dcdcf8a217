#pragma once
// The password is kept as a salted hash in the 20 bytes of `password`:
// byte 0 is 01h when a password is set (0: none), bytes 1 to 4 the salt,
// bytes 5 to 19 the first 15 bytes of SHA-256(salt, text).

#include <cstdint>

namespace quorvel {

inline constexpr std::uint8_t password_set_marker = 0x01;

void store_password(std::uint8_t* password_field, const std::uint8_t* text, std::uint8_t length,
                    std::uint32_t salt);
bool password_matches(const std::uint8_t* password_field, const std::uint8_t* text,
                      std::uint8_t length);

}  // namespace quorvel
