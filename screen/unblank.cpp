#include "screen/unblank.h"

#include "message/text_output.h"
#include "resident/brackets.h"
#include "screen/blank.h"
#include "screen/password_entry.h"
#include "screen/pending_work.h"
#include "screen/vbe_keep.h"

namespace quorvel {

bool unblank_dialogue() {
    ResidentBlock& b = own_block();
    begin_work();
    set_flag(b, state_flag::busy);
    enter_resident();
    // The monitor wakes before the dialogue makes a sound or draws a thing.
    power_up();
    b.idle_countdown = b.idle_reload;
    // The password code's area holds saved cells in a copy without a
    // password: it is called only when one is set.
    if (password_is_set(b) && !password_entry_matches()) {
        clear_flag(b, state_flag::busy);
        leave_resident();
        end_work();
        return false;
    }
    // A graphics mode comes back with the area, after the password; until
    // then the blank text screen stays. Without DOS the area (and with it a
    // switched mode) waits in its file until a keyboard call at which DOS may
    // be entered; the program gets its keys meanwhile, and busy stays set
    // until the dialogue ends with the restore.
    const bool restore_now = disk_work_allowed();
    if (restore_now) {
        restore_screen();
    } else {
        set_flag(b, deferred::restore_deferred);
    }
    set_cursor_absolute(b.saved_cursor);
    leave_resident();
    if (restore_now) {
        clear_flag(b, state_flag::busy);
    }
    clear_flag(b, state_flag::blanked | state_flag::move_due);
    end_work();
    return true;
}

}  // namespace quorvel
