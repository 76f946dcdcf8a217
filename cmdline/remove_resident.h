#pragma once
// Option X: the resident copy taken out of memory, when every vector it
// hooked still leads to it.

#include <cstdint>

namespace quorvel {

// Entered with the position just behind the X; never returns.
[[noreturn]] void option_remove(std::uint16_t position);

}  // namespace quorvel
