#pragma once
// The block's packed 16-bit fields cannot bind to a reference; a check
// takes a copy of one through word().

#include <cstdint>

namespace quorvel_test {

inline std::uint16_t word(std::uint16_t value) {
    return value;
}

}  // namespace quorvel_test
