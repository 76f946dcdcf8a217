#pragma once
// The resident copy's interrupt handlers, and the table of them that the
// virtual PC (or a real build's stubs) stands at their offsets.

#include "platform/hooks.h"

namespace quorvel {

platform::HookExit timer_hook(platform::Registers& caller);
platform::HookExit equipment_hook(platform::Registers& caller);
platform::HookExit dos_call_hook(platform::Registers& caller);

}  // namespace quorvel
