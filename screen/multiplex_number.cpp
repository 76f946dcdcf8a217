// The handler of 2Dh as the virtual PC stands it: the real build's stub
// passes the other multiplex numbers on in its assembly, so its resident
// code holds only the answers on the copy's own number.
#include "screen/multiplex_hook.h"

#include "resident/multiplex.h"
#include "resident/own_block.h"

namespace quorvel {

platform::HookExit multiplex_hook(platform::Registers& caller) {
    const ResidentBlock& b = own_block();
    if (caller.ah() != b.multiplex_number) {
        platform::enable_interrupts();
        return platform::pass_on_enabled_to(previous_handler(b, multiplex_hook_offset));
    }
    return multiplex_own_number(caller);
}

}  // namespace quorvel
