#pragma once
// The entry and exit mechanics of a system interrupt handler: what a small
// assembly stub does in a real build. It snapshots the caller's registers,
// runs the handler's logic, and then either passes the call on with the
// caller's registers exactly as they came, or returns to the caller with the
// registers the handler set and the caller's flags.

#include "pc/machine.h"
#include "platform/hooks.h"

namespace pc {

Machine::Routine make_hook_routine(Machine& machine, platform::HookFunction function);

}  // namespace pc
