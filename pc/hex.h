#pragma once
// Bytes and words in upper-case hexadecimal, as the PC's tools show them.

#include <cstdint>
#include <string>

namespace pc {

std::string hex2(std::uint8_t value);   // "0E"
std::string hex4(std::uint16_t value);  // "B800"

}  // namespace pc
