#pragma once
// The attribute and row picker: A without a number. A sample box shows the
// attribute; the arrow keys change it or, with Scroll Lock on, move the box;
// Enter sends the row and attribute to a resident copy.

#include <cstdint>

namespace quorvel {

inline constexpr std::uint8_t no_saved_mode = 0xFF;

[[noreturn]] void attribute_picker();

// Draws a text whose lines are separated by 01h and ended by 00h, from
// `position` (row high, column low, relative to the origin).
void draw_text_box(const std::uint8_t* text, std::uint16_t position);

struct PickerKey {
    std::uint8_t code;  // the scan code of an extended key, else the character upper-cased
    bool extended;
};
PickerKey read_key_upcased();

}  // namespace quorvel
