#include "message/show_message.h"

namespace quorvel {

void show_message(std::uint16_t position) { (void)position; }
void expand_message() {}

}  // namespace quorvel
