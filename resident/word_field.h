#pragma once
// Byte pairs of the block that are read and written as one 16-bit value
// (clock_minute with clock_hour, birthday_day with birthday_month, ...): low
// byte first, as the processor stores a word, so the timer never sees half of
// a new pair.

#include <bit>
#include <cstdint>

namespace quorvel {

static_assert(std::endian::native == std::endian::little,
              "the block's words are little-endian, as the processor's");

inline std::uint16_t read_word_at(const std::uint8_t* low_byte) {
    std::uint16_t value;
    __builtin_memcpy(&value, low_byte, sizeof value);
    return value;
}

inline void store_word_at(std::uint8_t* low_byte, std::uint16_t value) {
    __builtin_memcpy(low_byte, &value, sizeof value);
}

}  // namespace quorvel
