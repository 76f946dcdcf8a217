#pragma once
// How an interrupt handler of the system ends. The platform saves the
// caller's registers on entry and hands the handler a copy; the handler either
// passes the call on (the caller's registers go to `pass_to` exactly as they
// came, in the caller's frame) or returns to the caller with the registers it
// set in the copy and the caller's flags as they were at the call.

#include "platform/far_pointer.h"
#include "platform/registers.h"

namespace platform {

struct HookExit {
    FarPointer pass_to{};
    bool pass_on = false;
    // Passing on normally happens with interrupts disabled, as an interrupt
    // instruction leaves them for the previous handler; a handler may instead
    // pass on with them still enabled.
    bool interrupts_enabled = false;
    // Unused: eight bytes in all, which the real build returns in two
    // registers (EDX:EAX) rather than through memory.
    std::uint16_t unused = 0;
};

constexpr HookExit pass_on_to(FarPointer previous) {
    return HookExit{previous, true, false};
}
constexpr HookExit pass_on_enabled_to(FarPointer previous) {
    return HookExit{previous, true, true};
}
constexpr HookExit return_to_caller() {
    return HookExit{};
}

using HookFunction = HookExit (*)(Registers& caller);

// A routine of the program that stands at a fixed offset of its segment.
struct RoutineEntry {
    std::uint16_t offset;
    HookFunction function;
};

}  // namespace platform
