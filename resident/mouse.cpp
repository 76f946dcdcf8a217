/*
 * Driver calls go through one helper, and the last report kept in the block is what the next one
 * is compared with.
 */
#include "resident/mouse.h"

#include "platform/mouse.h"
#include "resident/own_block.h"

namespace quorvel {
namespace {

// One place that calls the driver keeps the resident code small.
[[gnu::noinline]] platform::MouseState call_driver(std::uint16_t function) {
    return platform::mouse_call(function);
}

}  // namespace

void set_mouse_cursor(MouseCursor cursor) {
    if (own_block().mouse_driver != 0) {
        call_driver(static_cast<std::uint16_t>(cursor));
    }
}

// mouse_driver is not tested here, so the caller must know that a driver is present.
bool take_mouse_report() {
    ResidentBlock& b = own_block();
    const platform::MouseState now = call_driver(platform::mouse_read_state);
    // Narrowed first, because the block keeps one byte to compare with.
    const auto buttons = static_cast<std::uint8_t>(now.buttons);
    const bool changed =
        now.column != b.mouse_column || now.row != b.mouse_row || buttons != b.mouse_buttons;
    b.mouse_column = now.column;
    b.mouse_row = now.row;
    b.mouse_buttons = buttons;
    return changed;
}

}  // namespace quorvel
