#pragma once
// Ctrl-Break during the installation. DOS raises interrupt 23h at a console
// call, the notice's among them, when Ctrl-C or Ctrl-Break waits; the
// parent's handler would end the run with SX's extended memory block still
// taken, or with only some of the hooks set. From the end of the options to
// the end of the run the program's own handler stands there instead (DOS
// gives the parent's back whenever the run ends).

#include <cstdint>

#include "platform/hooks.h"

namespace quorvel {

// Points interrupt 23h at the handler.
void take_break_handler();

// The handler's work. Before the hooks go in: the extended memory block, if
// one was taken, goes back to the driver, the run says that nothing is
// installed and ends with exit code 1. Once they go in the break is let
// pass, and the installation ends as it would have.
void on_break();

// The handler as the virtual PC stands it.
platform::HookExit break_hook(platform::Registers& caller);

}  // namespace quorvel
