#include "message/move_message.h"

namespace quorvel {

void move_message() {}
std::uint8_t random_upto(std::uint8_t n) { return n; }
void random_colour() {}
void next_colour() {}
bool attribute_refused(std::uint8_t attribute) { return (attribute & 0x77) == 0; }

}  // namespace quorvel
