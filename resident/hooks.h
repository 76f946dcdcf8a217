#pragma once
// The resident copy's interrupt handlers (the keyboard's is in screen/).
// Their offsets are in the block's HookTable (resident_block.h), where the
// virtual PC, or a real build's entry stubs, stands them.

#include <cstdint>

#include "platform/hooks.h"

namespace quorvel {

// DOS functions from this number on are counted towards the clock snapshot;
// the console functions below it are not.
inline constexpr std::uint8_t first_counted_dos_function = 0x0F;

platform::HookExit timer_hook(platform::Registers& caller);
platform::HookExit equipment_hook(platform::Registers& caller);
platform::HookExit dos_call_hook(platform::Registers& caller);

// The rest of a DOS call whose count has just brought refresh_countdown to
// zero: the snapshot, unless one is in progress, then the call passed on. A
// real build's entry stub counts the call itself and comes here only then.
platform::HookExit dos_countdown_ended(platform::Registers& caller);

}  // namespace quorvel
