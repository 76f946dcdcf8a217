#include "screen/vbe_keep.h"

#include "platform/cpu.h"
#include "platform/vbe.h"
#include "resident/flag_byte.h"
#include "screen/frame_buffer_keep.h"

namespace quorvel {
namespace {

constexpr std::uint16_t sequencer_port = 0x3C4;
constexpr std::uint8_t clocking_mode_index = 0x01;
constexpr std::uint8_t screen_off_bit = 0x20;

void set_screen_off(bool off) {
    put_flag(own_block(), vbe_flag::screen_dark, off);
    platform::port_out(sequencer_port, clocking_mode_index);
    std::uint8_t clocking = platform::port_in(sequencer_port + 1);
    clocking = static_cast<std::uint8_t>(clocking & ~screen_off_bit);
    if (off) {
        clocking = static_cast<std::uint8_t>(clocking | screen_off_bit);
    }
    platform::port_out(sequencer_port + 1, clocking);
}

void set_window(std::uint16_t position) {
    vbe(platform::vbe_window, platform::vbe_set_window_a, 0, position);
}

}  // namespace

std::uint16_t vbe(std::uint16_t function, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    platform::VbeWords words{bx, cx, dx};
    platform::vbe_call(function, words);
    return words.bx;
}

void read_vbe_mode() {
    ResidentBlock& b = own_block();
    std::uint16_t mode = 0;
    if (any_flag(b, vbe_flag::bios_has_vbe)) {
        platform::VbeWords words{0, 0, 0};
        if (platform::vbe_call(platform::vbe_current_mode, words) &&
            (words.bx & platform::vbe_mode_number_bits) >= platform::vbe_first_mode) {
            mode = static_cast<std::uint16_t>(words.bx & ~platform::vbe_keep_memory);
        }
    }
    b.vbe_mode = mode;
}

bool vbe_packed_pixels() {
    const ResidentBlock& b = own_block();
    return b.vbe_mode != 0 && b.vbe_memory_model != platform::vbe_model_planar;
}

// The mode's information goes to the keep's room, which holds nothing yet:
// planar or packed by its memory model (direct colour packs its pixels too),
// and, where the mode has no window, its linear frame buffer, which the
// BIOS's block move reaches. The window comes first where there is one: some
// block moves take 24-bit addresses only, and would reach low memory
// instead. Without the information the 16-colour modes are told by their
// numbers. The keep needs the window or the frame buffer, and in memory mode
// and with SX the room behind the area; the save file always has room. With
// SX, whose extended memory block takes the font plane through the window,
// a mode without one is blanked dark. The window's position as the program
// left it is noted on the way.
bool vbe_picture_keepable() {
    ResidentBlock& b = own_block();
    platform::VbeWords words{platform::vbe_read_window_a, 0, 0};
    const bool window = platform::vbe_call(platform::vbe_window, words);
    b.vbe_window = words.dx;
    const std::uint16_t mode = b.vbe_mode & platform::vbe_mode_number_bits;
    b.vbe_memory_model =
        mode == 0x102 || mode == 0x104 || mode == 0x106 ? platform::vbe_model_planar : 0;
    b.vbe_frame_buffer = 0;
    const std::uint16_t room = static_cast<std::uint16_t>(16u * b.plane_keep_paragraph);
    const auto& info = *reinterpret_cast<const platform::VbeModeInfo*>(
        static_cast<std::uint8_t*>(platform::code_segment_base()) + room);
    platform::VbeWords asked{0, mode, room};
    if (room != 0 && platform::vbe_call(platform::vbe_mode_information, asked)) {
        b.vbe_memory_model = info.memory_model;
        if (!window && (info.attributes & platform::vbe_attributes_linear) != 0 &&
            !any_flag(b, state_flag::save_to_xms)) {
            b.vbe_frame_buffer = info.frame_buffer;
            check_frame_buffer();
        }
    }
    return b.vbe_frame_buffer != 0 ||
           (window && (any_flag(b, state_flag::save_to_xms) || room != 0));
}

void keep_vbe_view() {
    ResidentBlock& b = own_block();
    platform::VbeWords words{platform::vbe_read_start, 0, 0};
    if (!platform::vbe_call(platform::vbe_display_start, words)) {
        words = platform::VbeWords{0, 0, 0};
    }
    b.vbe_start_pixel = words.cx;
    b.vbe_start_line = words.dx;
    set_window(0);
}

void set_vbe_mode_again() {
    vbe(platform::vbe_set_mode,
        static_cast<std::uint16_t>(own_block().vbe_mode | platform::vbe_keep_memory));
    set_window(0);
}

void give_back_vbe_view() {
    const ResidentBlock& b = own_block();
    vbe(platform::vbe_display_start, platform::vbe_set_start, b.vbe_start_pixel, b.vbe_start_line);
    set_window(b.vbe_window);
}

void darken_screen() {
    set_screen_off(true);
}

void lighten_screen() {
    set_screen_off(false);
}

// Minutes count from the blank; an hour or more has always reached them.
void power_down_when_due() {
    ResidentBlock& b = own_block();
    if (b.power_state == 0 || any_flag(b, vbe_flag::power_down_done) ||
        (b.blank_hours == 0 && b.blank_minutes < b.power_minutes)) {
        return;
    }
    set_flag(b, vbe_flag::power_down_done);
    platform::vbe_set_power_state(b.power_state);
}

// A monitor woken stays on until the next blank, also when a wrong password
// keeps the screen blank.
void power_up() {
    if (any_flag(own_block(), vbe_flag::power_down_done)) {
        platform::vbe_set_power_state(0);
    }
}

}  // namespace quorvel
