#pragma once
// What the timer asked for since it was last served (a blank request, a due
// move), and the mark of the hook's own resident work, which keeps a
// keyboard call arriving in the middle of that work from opening a second
// bracket.

#include "resident/own_block.h"
#include "screen/dos_entry.h"
#include "screen/flag_bits.h"

namespace quorvel {

inline void begin_work() {
    set_bits(own_block().deferred_work, hook_working);
}
inline void end_work() {
    clear_bits(own_block().deferred_work, hook_working);
}

// The hook's resident work, or a dialogue (busy), is open.
inline bool work_open() {
    const ResidentBlock& b = own_block();
    return any_bits(b.deferred_work, hook_working) || any_bits(b.state_flags, busy);
}

// Serves a blank request and a due move, unless work is open; a restore
// that waits on disk comes first, once DOS may be entered.
void serve_pending_work();

}  // namespace quorvel
