// The requests of the timer, served at the entry of every keyboard call and
// between the polls of a key wait.
#include "screen/pending_work.h"

#include "message/move_message.h"
#include "message/text_output.h"
#include "resident/brackets.h"
#include "resident/mouse.h"
#include "screen/blank.h"
#include "screen/unblank.h"
#include "screen/vbe_keep.h"

namespace quorvel {
namespace {

// The unblank dialogue that put its restore off is still open (busy set):
// the restore and the rest of the dialogue's end follow now.
void finish_deferred_restore() {
    ResidentBlock& b = own_block();
    begin_work();
    enter_resident();
    restore_screen();
    set_cursor_absolute(b.saved_cursor);
    leave_resident();
    clear_flag(b, state_flag::busy);
    clear_flag(b, deferred::restore_deferred);
    end_work();
}

void serve_blank_request() {
    begin_work();
    blank_screen();
    end_work();
}

void serve_move() {
    begin_work();
    enter_resident();
    // A dark blank draws nothing: the picture stays as the program left it.
    if (!any_flag(own_block(), vbe_flag::screen_dark)) {
        move_message();
    }
    power_down_when_due();
    leave_resident();
    clear_flag(own_block(), state_flag::move_due);
    end_work();
}

// A moved mouse or a changed button counts as a key read: it reloads the
// idle countdown, and while blank it calls for the unblank dialogue, which
// follows where the hook's stack is shallow (take_mouse_wake).
void serve_mouse_report() {
    ResidentBlock& b = own_block();
    clear_flag(b, state_flag::mouse_due);
    if (!any_flag(b, run_flag::watch_mouse) || b.mouse_driver == 0 || !take_mouse_report()) {
        return;
    }
    if (any_flag(b, state_flag::blanked)) {
        set_flag(b, deferred::mouse_wake);
    } else {
        b.idle_countdown = b.idle_reload;
    }
}

}  // namespace

// The dialogue opens as for the first key while blank, though no key comes
// of it for the program; a key may have given the screen back meanwhile.
// A call nested in open work leaves it for later, as the requests are.
void take_mouse_wake() {
    ResidentBlock& b = own_block();
    if (!any_flag(b, deferred::mouse_wake) || work_open()) {
        return;
    }
    clear_flag(b, deferred::mouse_wake);
    if (any_flag(b, state_flag::blanked)) {
        unblank_dialogue();
    }
}

// Work already open (a call nested in it, or a dialogue with busy set)
// leaves the requests for later. A restore waiting on disk keeps busy set
// and comes first: until the area is back, the file must not be written
// over by a new blanking.
void serve_pending_work() {
    ResidentBlock& b = own_block();
    if (any_flag(b, deferred::hook_working)) {
        return;
    }
    if (any_flag(b, state_flag::busy)) {
        if (!any_flag(b, deferred::restore_deferred) || !dos_may_be_entered()) {
            return;
        }
        finish_deferred_restore();
    }
    if (any_flag(b, state_flag::mouse_due)) {
        serve_mouse_report();
    }
    if (any_flag(b, run_flag::blank_request) && disk_work_allowed()) {
        serve_blank_request();
    }
    if (any_flag(b, state_flag::move_due)) {
        serve_move();
    }
}

}  // namespace quorvel
