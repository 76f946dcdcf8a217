#pragma once
// The mouse driver, when one answered at installation: its cursor is hidden
// around the blank screen, and its reports count as activity.

#include <cstdint>

namespace quorvel {

// Function 02h before the screen area is saved and function 01h after it is
// back, always as a pair: the driver keeps the cell under its cursor itself,
// and the saved area must not hold the cursor drawn into it.
enum class MouseCursor : std::uint16_t { shown = 0x0001, hidden = 0x0002 };
void set_mouse_cursor(MouseCursor cursor);

// Asks the driver where the mouse is and which buttons are down, and keeps
// the answer; true when it differs from the report kept before.
bool take_mouse_report();

}  // namespace quorvel
