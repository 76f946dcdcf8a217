#pragma once
// Message expansion: message_text into expanded_text, then the draw.

#include <cstdint>

namespace quorvel {

// Expands message_text into expanded_text unless expand_flags freezes it, then
// draws from scroll_offset at `position` (row high, column low, relative).
void show_message(std::uint16_t position);

// The expansion alone, into expanded_text and expanded_last.
void expand_message();

}  // namespace quorvel
