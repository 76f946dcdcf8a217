#include "screen/keyboard_hook.h"

#include "resident/own_block.h"

namespace quorvel {

platform::HookExit keyboard_hook(platform::Registers& caller) {
    (void)caller;
    return platform::pass_on_to(own_block().hook_table.prev_int16);
}

}  // namespace quorvel
