#pragma once
// The command tail in the program segment prefix, read in place. Positions
// are offsets into the prefix: the tail starts at 81h and ends with a
// carriage return. A tail that reaches the end of the prefix without one ends
// there, so no read ever leaves the prefix.

#include <cstdint>

#include "platform/cpu.h"
#include "resident/prefix.h"

namespace quorvel {

inline constexpr std::uint8_t line_feed = 0x0A;
inline constexpr std::uint8_t tab = 0x09;
inline constexpr std::uint8_t blank = 0x20;

inline std::uint8_t tail_byte(std::uint16_t position) {
    if (position >= prefix_size) {
        return carriage_return;
    }
    return platform::far_read8(platform::FarPointer::at(prefix_segment(), position));
}

inline std::uint8_t upper_case(std::uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') ? static_cast<std::uint8_t>(byte - 0x20) : byte;
}

}  // namespace quorvel
