#pragma once
// Typed wrappers for the BIOS services the system uses. Each is one software
// interrupt through the seam; none keeps state.

#include <cstdint>

#include "platform/bios_data_area.h"
#include "platform/cpu.h"

namespace platform {

struct VideoState {
    std::uint8_t mode;
    std::uint8_t columns;
    std::uint8_t page;
};

inline VideoState bios_video_state() {
    Registers r{call_out};
    r.ax = 0x0F00;
    interrupt(0x10, r);
    return VideoState{r.al(), r.ah(), r.bh()};
}

inline void bios_set_mode(std::uint8_t mode) {
    Registers r{call_out};
    r.ax = make_word(0x00, mode);
    interrupt(0x10, r);
}

inline void bios_set_cursor_shape(std::uint16_t start_end_lines) {
    Registers r{call_out};
    r.ax = 0x0100;
    r.cx = start_end_lines;
    interrupt(0x10, r);
}

inline void bios_set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
    Registers r{call_out};
    r.ax = 0x0200;
    r.bx = make_word(page, 0);
    r.dx = make_word(row, column);
    interrupt(0x10, r);
}

// Row in the high byte, column in the low byte.
inline std::uint16_t bios_read_cursor(std::uint8_t page) {
    Registers r{call_out};
    r.ax = 0x0300;
    r.bx = make_word(page, 0);
    interrupt(0x10, r);
    return r.dx;
}

inline void bios_select_page(std::uint8_t page) {
    Registers r{call_out};
    r.ax = make_word(0x05, page);
    interrupt(0x10, r);
}

// Function 06h with a line count of 0: the rectangle becomes blanks in `attribute`.
inline void bios_clear_window(std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                              std::uint8_t bottom, std::uint8_t right) {
    Registers r{call_out};
    r.ax = 0x0600;
    r.bx = make_word(attribute, 0);
    r.cx = make_word(top, left);
    r.dx = make_word(bottom, right);
    interrupt(0x10, r);
}

// Character in the low byte, attribute in the high byte.
inline std::uint16_t bios_read_cell(std::uint8_t page) {
    Registers r{call_out};
    r.ax = 0x0800;
    r.bx = make_word(page, 0);
    interrupt(0x10, r);
    return r.ax;
}

inline void bios_write_cell(std::uint8_t page, std::uint8_t character, std::uint8_t attribute,
                            std::uint16_t count) {
    Registers r{call_out};
    r.ax = make_word(0x09, character);
    r.bx = make_word(page, attribute);
    r.cx = count;
    interrupt(0x10, r);
}

inline void bios_teletype(std::uint8_t character, std::uint8_t page, std::uint8_t colour) {
    Registers r{call_out};
    r.ax = make_word(0x0E, character);
    r.bx = make_word(page, colour);
    interrupt(0x10, r);
}

// Function 12h with BL = 10h; BL comes back 10h when there is no EGA or VGA.
inline std::uint8_t bios_ega_information() {
    Registers r{call_out};
    r.ax = 0x1200;
    r.bx = 0x0010;
    interrupt(0x10, r);
    return r.bl();
}

// The tick count as the BIOS data area holds it, high word then low. Unlike
// function 00h of interrupt 1Ah, which reports the midnight flag and clears
// it, this leaves the flag to DOS, which learns of a new day only from it.
// The high word is read again after the low one: a tick carrying into it
// between the two reads makes them read again, so the pair is never half
// old, half new.
inline std::uint32_t bios_data_tick_count() {
    for (;;) {
        const std::uint16_t high = far_read16(bda::field(bda::tick_count_high));
        const std::uint16_t low = far_read16(bda::field(bda::tick_count_low));
        if (far_read16(bda::field(bda::tick_count_high)) == high) {
            return (static_cast<std::uint32_t>(high) << 16) | low;
        }
    }
}

// Function 00h or 10h in the high byte of `function_ax`.
inline std::uint16_t bios_read_key(std::uint16_t function_ax) {
    Registers r{call_out};
    r.ax = function_ax;
    interrupt(0x16, r);
    return r.ax;
}

inline std::uint8_t bios_shift_flags() {
    return far_read8(bda::field(bda::shift_flags));
}

}  // namespace platform
