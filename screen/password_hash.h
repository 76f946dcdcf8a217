#pragma once
// The password field's parts and its hash, shared by the check, which stays
// resident, and the storing, which only the installation does.

#include <cstdint>

#include "screen/sha256.h"

namespace quorvel {

inline constexpr std::uint8_t password_field_size = 20;
inline constexpr std::uint8_t password_salt_at = 1;
inline constexpr std::uint8_t password_salt_size = 4;
inline constexpr std::uint8_t password_hash_at = password_salt_at + password_salt_size;
inline constexpr std::uint8_t password_hash_kept = password_field_size - password_hash_at;  // 15

// SHA-256 of the salt, as it lies in the field, followed by the text.
void hash_password(const std::uint8_t* salt, const std::uint8_t* text, std::uint8_t length,
                   std::uint8_t (&digest)[sha256_digest_size]);

// Zeros COUNT bytes in a way the compiler keeps, so that no text stays behind.
void wipe_bytes(std::uint8_t* bytes, unsigned count);

}  // namespace quorvel
