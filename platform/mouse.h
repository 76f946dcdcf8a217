#pragma once
// Typed wrappers for the mouse driver's services (interrupt 33h). Each is one
// software interrupt through the seam; none keeps state. Only a driver found
// at installation is called: without one the vector may be null.

#include <cstdint>

#include "platform/cpu.h"

namespace platform {

inline constexpr std::uint8_t mouse_interrupt = 0x33;
inline constexpr std::uint16_t mouse_driver_answer = 0xFFFF;

// Function 21h: the driver's software reset, which leaves the hardware alone.
// A driver answers AX = FFFFh; anything else, or a bare IRET, leaves AX as
// it was.
inline bool mouse_software_reset() {
    Registers r{call_out};
    r.ax = 0x0021;
    interrupt(mouse_interrupt, r);
    return r.ax == mouse_driver_answer;
}

// Function 03h: position and buttons.
inline constexpr std::uint16_t mouse_read_state = 0x0003;

struct MouseState {
    std::uint16_t column;  // in the driver's virtual screen: 8 per text cell
    std::uint16_t row;
    std::uint16_t buttons;  // bit 0 left, bit 1 right, bit 2 middle
};

// Calls `function` (in AX); what the driver leaves in CX, DX and BX.
inline MouseState mouse_call(std::uint16_t function) {
    Registers r{call_out};
    r.ax = function;
    interrupt(mouse_interrupt, r);
    return MouseState{r.cx, r.dx, r.bx};
}

}  // namespace platform
