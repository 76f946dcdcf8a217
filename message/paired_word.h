#pragma once
// Two adjacent byte fields read as one 16-bit value, the first in the low
// byte: the timer may change the pair between two separate byte reads, never
// inside one word read.

#include <cstdint>

namespace quorvel {

inline std::uint16_t paired_word(const std::uint8_t& low_byte) {
    std::uint16_t word;
    __builtin_memcpy(&word, &low_byte, sizeof word);
    return word;
}

inline std::uint8_t low_of(std::uint16_t word) {
    return static_cast<std::uint8_t>(word & 0xFF);
}
inline std::uint8_t high_of(std::uint16_t word) {
    return static_cast<std::uint8_t>(word >> 8);
}

}  // namespace quorvel
