#pragma once
// The keyboard service hook (interrupt 16h).

#include "platform/hooks.h"

namespace quorvel {

platform::HookExit keyboard_hook(platform::Registers& caller);

}  // namespace quorvel
