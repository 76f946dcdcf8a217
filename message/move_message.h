#pragma once
// Message movement and colour.

#include <cstdint>

namespace quorvel {

void move_message();
std::uint8_t random_upto(std::uint8_t n);
void random_colour();
void next_colour();
bool attribute_refused(std::uint8_t attribute);

}  // namespace quorvel
