#pragma once
// SHA-256, freestanding: a fixed context, no allocation, for messages under
// 4 GiB (it hashes a salt and a password).

#include <cstdint>

namespace quorvel {

inline constexpr std::uint8_t sha256_digest_size = 32;

struct Sha256 {
    std::uint32_t state[8];
    // The block being filled, as its sixteen big-endian words; the rounds
    // then keep the message schedule's window in the same words.
    std::uint32_t block[16];
    std::uint32_t length;  // bytes hashed so far: at most 4 GiB less one
    std::uint8_t block_used;
};

void sha256_begin(Sha256& context);
void sha256_add(Sha256& context, const std::uint8_t* data, std::uint32_t length);
void sha256_finish(Sha256& context, std::uint8_t (&digest)[sha256_digest_size]);

// Overwrites the context, so that nothing of the hashed text stays behind.
void sha256_wipe(Sha256& context);

}  // namespace quorvel
