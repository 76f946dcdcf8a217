#pragma once
// The VESA BIOS Extension's video services (interrupt 10h, AH = 4Fh). Every
// call answers AX = 004Fh when it is supported and succeeded; anything else
// is a refusal.

#include <cstdint>

#include "platform/cpu.h"

namespace platform {

inline constexpr std::uint16_t vbe_success = 0x004F;
// A mode number as 4F03h names it: bit 14 the linear frame buffer, bit 15
// (when set) video memory kept at the mode set.
inline constexpr std::uint16_t vbe_first_mode = 0x0100;
inline constexpr std::uint16_t vbe_mode_number_bits = 0x3FFF;
inline constexpr std::uint16_t vbe_keep_memory = 0x8000;

// The functions, as AX names them.
inline constexpr std::uint16_t vbe_controller = 0x4F00;
inline constexpr std::uint16_t vbe_mode_information = 0x4F01;
inline constexpr std::uint16_t vbe_set_mode = 0x4F02;
inline constexpr std::uint16_t vbe_current_mode = 0x4F03;
inline constexpr std::uint16_t vbe_video_state = 0x4F04;
inline constexpr std::uint16_t vbe_window = 0x4F05;
inline constexpr std::uint16_t vbe_display_start = 0x4F07;
inline constexpr std::uint16_t vbe_power = 0x4F10;

// Window A (BL = 0): BH = 0 sets its position, 1 reads it.
inline constexpr std::uint16_t vbe_set_window_a = 0x0000;
inline constexpr std::uint16_t vbe_read_window_a = 0x0100;
// The display start: BL = 0 sets it, 1 reads it.
inline constexpr std::uint16_t vbe_set_start = 0x0000;
inline constexpr std::uint16_t vbe_read_start = 0x0001;
// Power management: BL = 0 the states offered (in BH), 1 sets the state in BH.
inline constexpr std::uint16_t vbe_power_offered = 0x0000;
inline constexpr std::uint8_t vbe_power_set = 0x01;

// BX, CX and DX into a call and out of it; six bytes, so that a caller's
// copy takes no stack alignment of its own.
struct VbeWords {
    std::uint16_t bx;
    std::uint16_t cx;
    std::uint16_t dx;
};

// One call of interrupt 10h with AX, out of line so that its registers are
// laid out once; whether it answered 004Fh. ES is the program's segment,
// where a buffer is (BX its offset, or DX, which DI takes too, for 4F01h).
// The VGA BIOS's state function, 1Ch, is made through it too: it answers in
// BX alone.
[[gnu::noinline]] inline bool vbe_call(std::uint16_t function, VbeWords& words) {
    Registers r{call_out};
    r.ax = function;
    r.es = code_segment();
    r.bx = words.bx;
    r.cx = words.cx;
    r.dx = words.dx;
    r.di = words.dx;
    interrupt(0x10, r);
    words = VbeWords{r.bx, r.cx, r.dx};
    return r.ax == vbe_success;
}

// Function 00h fills 512 bytes at segment:offset.
inline bool vbe_controller_info(std::uint16_t segment, std::uint16_t offset) {
    Registers r{call_out};
    r.ax = vbe_controller;
    r.es = segment;
    r.di = offset;
    interrupt(0x10, r);
    return r.ax == vbe_success;
}

// Function 01h's 256 bytes: the mode's attributes (bit 7: a linear frame
// buffer), its memory model and, where it has one, the frame buffer's
// physical address.
#pragma pack(push, 1)
struct VbeModeInfo {
    std::uint16_t attributes;
    std::uint8_t unused[0x19];
    std::uint8_t memory_model;
    std::uint8_t unused_too[0x0C];
    std::uint32_t frame_buffer;
};
#pragma pack(pop)
static_assert(sizeof(VbeModeInfo) == 0x2C);
inline constexpr std::uint16_t vbe_attributes_linear = 0x0080;
inline constexpr std::uint8_t vbe_model_planar = 0x03;

// The monitor's power states the BIOS offers (bits: 1 standby, 2 suspend,
// 4 off), 0 where it offers none.
inline std::uint8_t vbe_power_states_offered() {
    VbeWords words{vbe_power_offered, 0, 0};
    return vbe_call(vbe_power, words) ? static_cast<std::uint8_t>(words.bx >> 8) : 0;
}

// 0 is on; otherwise one of the bits above.
[[gnu::noinline]] inline void vbe_set_power_state(std::uint8_t state) {
    VbeWords words{make_word(state, vbe_power_set), 0, 0};
    vbe_call(vbe_power, words);
}

}  // namespace platform
