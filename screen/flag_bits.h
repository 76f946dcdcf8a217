#pragma once
// Changes of single bits in the shared flag bytes. The timer changes other
// bits of the same bytes at interrupt time, so each change is one
// read-modify-write of the byte with no platform operation inside it (in a
// real build: one OR or AND instruction on memory).

#include <cstdint>

namespace quorvel {

inline void set_bits(std::uint8_t& byte, std::uint8_t bits) {
    byte = static_cast<std::uint8_t>(byte | bits);
}

inline void clear_bits(std::uint8_t& byte, std::uint8_t bits) {
    byte = static_cast<std::uint8_t>(byte & ~bits);
}

inline bool any_bits(std::uint8_t byte, std::uint8_t bits) {
    return (byte & bits) != 0;
}

}  // namespace quorvel
