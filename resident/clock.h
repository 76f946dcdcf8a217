#pragma once
// The clock snapshot and the date line; the two-character number writers.

#include <cstdint>

namespace quorvel {

void refresh_clock();
// Append two characters at `at`; return the position after them.
std::uint8_t* two_digits(std::uint8_t value, std::uint8_t* at);
std::uint8_t* two_digits_blank(std::uint8_t value, std::uint8_t* at);

}  // namespace quorvel
