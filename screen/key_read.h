#pragma once
// read_key past the keyboard hook; the display switch around bulk copies.

#include <cstdint>

namespace quorvel {

// Polls the previous handler until it has a key for key_read_function,
// serving between polls what the timer asked for (where no work is open)
// and sleeping until the next interrupt. False when `tick_limit` ticks have
// passed without a key; wait_without_limit waits for as long as it takes.
inline constexpr std::uint16_t wait_without_limit = 0;
bool wait_for_key(std::uint16_t tick_limit);
std::uint16_t read_key();
// The key waiting at the previous handler, left there for the next read.
std::uint16_t waiting_key();
void display_off();
void display_on();

}  // namespace quorvel
