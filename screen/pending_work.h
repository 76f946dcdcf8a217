#pragma once
// What the timer asked for since it was last served (a blank request, a due
// move), and the mark of the hook's own resident work, which keeps a
// keyboard call arriving in the middle of that work from opening a second
// bracket.

#include "resident/flag_byte.h"
#include "resident/own_block.h"
#include "screen/dos_entry.h"

namespace quorvel {

inline void begin_work() {
    set_flag(own_block(), deferred::hook_working);
}
inline void end_work() {
    clear_flag(own_block(), deferred::hook_working);
}

// The hook's resident work, or a dialogue (busy), is open.
inline bool work_open() {
    const ResidentBlock& b = own_block();
    return any_flag(b, deferred::hook_working) || any_flag(b, state_flag::busy);
}

// Serves a blank request, a due move and a mouse report, unless work is
// open; a restore that waits on disk comes first, once DOS may be entered.
void serve_pending_work();

// A mouse change while blank opens the unblank dialogue here, where the
// hook calls it: out of the key wait's depth, whose every level would
// otherwise lie under the dialogue's DOS calls on the resident stack.
void take_mouse_wake();

}  // namespace quorvel
