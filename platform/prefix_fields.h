#pragma once
// The fields of a program's prefix (the 256 bytes DOS lays below a program)
// that DOS, its programs and the system use.

#include <cstdint>

namespace platform {

namespace psp_field {
inline constexpr std::uint16_t int20 = 0x00;
inline constexpr std::uint16_t memory_top = 0x02;
inline constexpr std::uint16_t terminate_vector = 0x0A;
inline constexpr std::uint16_t break_vector = 0x0E;
inline constexpr std::uint16_t critical_error_vector = 0x12;
inline constexpr std::uint16_t parent = 0x16;
inline constexpr std::uint16_t handle_table = 0x18;
inline constexpr std::uint16_t environment = 0x2C;
inline constexpr std::uint16_t saved_stack = 0x2E;
inline constexpr std::uint16_t handle_count = 0x32;
inline constexpr std::uint16_t handle_table_pointer = 0x34;
inline constexpr std::uint16_t dos_version = 0x40;
inline constexpr std::uint16_t dos_call = 0x50;
inline constexpr std::uint16_t fcb1 = 0x5C;
inline constexpr std::uint16_t fcb2 = 0x6C;
inline constexpr std::uint16_t tail_length = 0x80;
inline constexpr std::uint16_t tail_text = 0x81;
inline constexpr std::uint16_t size = 0x100;
inline constexpr std::uint8_t handles = 20;
inline constexpr std::uint8_t closed_handle = 0xFF;
}  // namespace psp_field

}  // namespace platform
