#pragma once
// The alternate multiplex interrupt's handler (2Dh), and the copy's removal
// that its function 02h and option X share.

#include <cstdint>

#include "platform/hooks.h"

namespace quorvel {

platform::HookExit multiplex_hook(platform::Registers& caller);

// The answer of function 02h in AL: removed, or why not (BL then names an
// interrupt hooked since). The real build's stub passes the other numbers
// on; this handler answers every function of its own.
std::uint8_t uninstall(platform::Registers& caller);

}  // namespace quorvel
