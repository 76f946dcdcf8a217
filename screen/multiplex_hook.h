#pragma once
// The alternate multiplex interrupt's handler (2Dh), and the copy's removal
// that its function 02h and option X share.

#include <cstdint>

#include "platform/hooks.h"

namespace quorvel {

platform::HookExit multiplex_hook(platform::Registers& caller);

// The answer of function 02h in AL: removed, or why not (BL then names an
// interrupt hooked since). The real build's entry stubs answer 2Dh in
// assembly (realpc/hook_entry.S), the removal included.
std::uint8_t uninstall(platform::Registers& caller);

}  // namespace quorvel
