#pragma once
// The resident copy's interrupt handlers (the keyboard's is in screen/).
// Their offsets are in the block's HookTable (resident_block.h), where the
// virtual PC, or a real build's entry stubs, stands them.

#include "platform/hooks.h"

namespace quorvel {

platform::HookExit timer_hook(platform::Registers& caller);
platform::HookExit equipment_hook(platform::Registers& caller);
platform::HookExit dos_call_hook(platform::Registers& caller);

}  // namespace quorvel
