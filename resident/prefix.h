#pragma once
// The program segment prefix: 256 bytes (10h paragraphs) below the program's
// own segment. The command tail starts at 81h and ends with a carriage return.

#include <cstdint>

#include "platform/cpu.h"
#include "platform/prefix_fields.h"

namespace quorvel {

inline constexpr std::uint16_t prefix_size = platform::psp_field::size;
inline constexpr std::uint16_t tail_start = platform::psp_field::tail_text;
inline constexpr std::uint8_t carriage_return = 0x0D;

inline std::uint16_t prefix_segment() {
    return static_cast<std::uint16_t>(platform::code_segment() - (prefix_size >> 4));
}

}  // namespace quorvel
