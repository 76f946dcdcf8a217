#pragma once
// The BIOS data area at segment 0040h: the offsets of its fields that the
// system reads and the virtual PC's BIOS keeps, and the bits of its flag bytes.

#include <cstdint>

#include "platform/far_pointer.h"

namespace platform::bda {

inline constexpr std::uint16_t segment = 0x0040;
inline constexpr std::uint32_t base = 0x0400;  // linear

constexpr FarPointer field(std::uint16_t offset) {
    return FarPointer::at(segment, offset);
}

inline constexpr std::uint16_t equipment_word = 0x0010;
inline constexpr std::uint16_t memory_size_kib = 0x0013;
inline constexpr std::uint16_t shift_flags = 0x0017;
inline constexpr std::uint16_t shift_flags_2 = 0x0018;
inline constexpr std::uint16_t key_buffer_head = 0x001A;
inline constexpr std::uint16_t key_buffer_tail = 0x001C;
inline constexpr std::uint16_t key_buffer_first = 0x001E;
inline constexpr std::uint16_t key_buffer_end = 0x003E;  // one past the last slot
inline constexpr std::uint16_t video_mode = 0x0049;
inline constexpr std::uint16_t video_columns = 0x004A;
inline constexpr std::uint16_t video_page_size = 0x004C;
inline constexpr std::uint16_t video_page_start = 0x004E;
inline constexpr std::uint16_t cursor_positions = 0x0050;  // 8 words, row high, column low
inline constexpr std::uint16_t cursor_shape = 0x0060;      // end line low, start line high
inline constexpr std::uint16_t active_page = 0x0062;
inline constexpr std::uint16_t crtc_port = 0x0063;
inline constexpr std::uint16_t mode_control = 0x0065;
inline constexpr std::uint16_t palette = 0x0066;
inline constexpr std::uint16_t tick_count_low = 0x006C;
inline constexpr std::uint16_t tick_count_high = 0x006E;
inline constexpr std::uint16_t midnight_flag = 0x0070;
inline constexpr std::uint16_t key_buffer_start_pointer = 0x0080;
inline constexpr std::uint16_t key_buffer_end_pointer = 0x0082;
inline constexpr std::uint16_t rows_minus_one = 0x0084;
inline constexpr std::uint16_t character_height = 0x0085;
inline constexpr std::uint16_t ega_control = 0x0087;
inline constexpr std::uint16_t ega_switches = 0x0088;
inline constexpr std::uint16_t vga_control = 0x0089;
inline constexpr std::uint16_t keyboard_flags_3 = 0x0096;
inline constexpr std::uint16_t keyboard_led_flags = 0x0097;

// Shift flag bits at 0017h.
inline constexpr std::uint8_t right_shift_down = 0x01;
inline constexpr std::uint8_t left_shift_down = 0x02;
inline constexpr std::uint8_t ctrl_down = 0x04;
inline constexpr std::uint8_t alt_down = 0x08;
inline constexpr std::uint8_t scroll_lock_on = 0x10;
inline constexpr std::uint8_t num_lock_on = 0x20;
inline constexpr std::uint8_t caps_lock_on = 0x40;
inline constexpr std::uint8_t insert_on = 0x80;

// 0096h bit 4: a 101/102-key keyboard is attached.
inline constexpr std::uint8_t enhanced_keyboard = 0x10;

// Ticks from midnight to midnight: 24 hours of 65536 counts of 1.193182 MHz.
inline constexpr std::uint32_t ticks_per_day = 0x1800B0;

}  // namespace platform::bda
