#pragma once
// The keyboard service hook (interrupt 16h).

#include <cstdint>

#include "platform/hooks.h"

namespace quorvel {

// The functions that read a key (00h and 10h) differ only in this bit; a
// call with any other bit of its function number set is passed on.
inline constexpr std::uint8_t key_read_function_bits = 0x10;

platform::HookExit keyboard_hook(platform::Registers& caller);

}  // namespace quorvel
