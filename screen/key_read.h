#pragma once
// read_key past the keyboard hook; the display switch around bulk copies.

#include <cstdint>

namespace quorvel {

std::uint16_t read_key();
void display_off();
void display_on();

}  // namespace quorvel
