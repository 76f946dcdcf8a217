#pragma once
// The alternate multiplex interrupt's handler (2Dh), and the copy's removal
// that its function 02h and option X share.

#include <cstdint>

#include "platform/hooks.h"

namespace quorvel {

// The handler: every other multiplex number is passed on at once, and the
// copy's own goes to multiplex_own_number. The real build's stub makes that
// test in its assembly, before the shared entry, and so does without this.
platform::HookExit multiplex_hook(platform::Registers& caller);

// The answers on the copy's own number, every function of it.
platform::HookExit multiplex_own_number(platform::Registers& caller);

// The answer of function 02h in AL: removed, or why not (BL then names an
// interrupt hooked since).
std::uint8_t uninstall(platform::Registers& caller);

}  // namespace quorvel
