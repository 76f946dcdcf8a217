#pragma once
// The options of the command line. Each is entered with the position just
// behind its letter and returns the position behind what it consumed, or ends
// the run (an error, RUN, B?, the key-code finder, the picker).

#include <cstdint>

namespace quorvel {

// A flag letter after - turns its flag off, after + on.
enum class Switch { off, on };

std::uint16_t option_blank_area(std::uint16_t position);       // B
std::uint16_t option_display(std::uint16_t position);          // D
std::uint16_t option_row_or_reserve(std::uint16_t position);   // R: RUN, RO, ROW, R n
std::uint16_t option_file_path(std::uint16_t position);        // F
std::uint16_t option_pattern(std::uint16_t position);          // P
std::uint16_t option_words(std::uint16_t position);            // W
std::uint16_t option_go(std::uint16_t position);               // G
std::uint16_t option_flag(std::uint16_t position, Switch to);  // - and +
std::uint16_t option_update(std::uint16_t position);           // U
std::uint16_t option_save_place(std::uint16_t position);       // S
std::uint16_t option_keep_low(std::uint16_t position);         // L
std::uint16_t option_time(std::uint16_t position);             // T
std::uint16_t option_clear_delay(std::uint16_t position);      // C
std::uint16_t option_menu_keys(std::uint16_t position);        // M, MC
std::uint16_t option_attributes(std::uint16_t position);       // A, AA
std::uint16_t option_interval(std::uint16_t position);         // I
std::uint16_t option_your_day(std::uint16_t position);         // Y
std::uint16_t option_power(std::uint16_t position);            // Z

// Bits of changed_a and changed_b: the options a resident copy takes.
namespace changed {
inline constexpr std::uint16_t update = 0x0001;
inline constexpr std::uint16_t file_path = 0x0002;
inline constexpr std::uint16_t row = 0x0004;
inline constexpr std::uint16_t display = 0x0008;
inline constexpr std::uint16_t pattern = 0x0010;
inline constexpr std::uint16_t go = 0x0020;
inline constexpr std::uint16_t pass_key = 0x0080;
inline constexpr std::uint16_t keep_video = 0x0100;
inline constexpr std::uint16_t keep_text = 0x0200;
inline constexpr std::uint16_t hotkey = 0x0400;
inline constexpr std::uint16_t time = 0x0800;
inline constexpr std::uint16_t attribute = 0x1000;
inline constexpr std::uint16_t interval = 0x2000;
inline constexpr std::uint16_t beep = 0x4000;
// changed_b
inline constexpr std::uint16_t your_day = 0x0001;
inline constexpr std::uint16_t clear_key = 0x0002;
inline constexpr std::uint16_t clear_on_escape = 0x0004;
inline constexpr std::uint16_t alt_attribute = 0x0008;
inline constexpr std::uint16_t clear_delay = 0x0010;
inline constexpr std::uint16_t watch_mouse = 0x0020;
inline constexpr std::uint16_t power = 0x0040;
}  // namespace changed

}  // namespace quorvel
