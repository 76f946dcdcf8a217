#pragma once
// The option scanner. `position` is an offset into the program segment
// prefix, at the first tail byte above 20h.

#include <cstdint>

namespace quorvel {

[[noreturn]] void scan_options(std::uint16_t position);

}  // namespace quorvel
