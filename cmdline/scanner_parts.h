#pragma once
// What the option scanner shares with the options: the number reader, the
// guard against options a resident copy cannot take, and the places of the
// password text that the echo of the tail must not show.

#include <cstdint>

namespace quorvel {

struct Decimal {
    std::uint32_t value;     // undefined when not found
    bool found;              // a digit stood at the position
    bool fits;               // the number fits in 32 bits
    std::uint16_t position;  // behind the digits and commas, or at the byte that is no digit
};

Decimal read_decimal(std::uint16_t position);

// True when a number was found, fits and lies in [low, high].
inline bool in_range(const Decimal& n, std::uint32_t low, std::uint32_t high) {
    return n.found && n.fits && n.value >= low && n.value <= high;
}

// Returns only when no copy is resident; otherwise ends the run with the
// guard message, the echo up to `error_point`.
void first_copy_only(std::uint16_t error_point);

// Ends the run with an option error: the tail echoed up to `error_point`.
[[noreturn]] void option_error(const char* message, std::uint16_t error_point);

// Tail positions whose bytes the echo shows as "*" (the W text).
void hide_in_echo(std::uint16_t position);
bool hidden_in_echo(std::uint16_t position);
void clear_hidden_in_echo();

}  // namespace quorvel
