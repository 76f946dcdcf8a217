// The user timer tick (interrupt 1Ch): counts, raises requests, passes every
// tick on. It never touches the screen and calls neither BIOS nor DOS.
#include "resident/hooks.h"
#include "resident/multiplex.h"
#include "resident/own_block.h"

namespace quorvel {
namespace {

void advance_clock(ResidentBlock& b) {
    b.ticks_to_minute = ticks_per_minute;
    if (++b.clock_minute == 60) {
        b.clock_minute = 0;
        if (++b.clock_hour == 24) {
            b.clock_hour = 0;
        }
    }
    if (any_flag(b, state_flag::blanked)) {
        if (++b.blank_minutes == 60) {
            b.blank_minutes = 0;
            ++b.blank_hours;  // a byte: wraps from 255 to 0
        }
    }
}

void count_move(ResidentBlock& b) {
    if (any_flag(b, state_flag::move_due)) {
        return;
    }
    if (--b.move_countdown == 0) {
        set_flag(b, state_flag::move_due);
        b.move_countdown = b.move_interval;
    }
}

void count_idle(ResidentBlock& b) {
    if (--b.idle_countdown == 0) {
        b.idle_countdown = b.idle_reload;
        set_flag(b, run_flag::blank_request);
        b.move_countdown = b.move_interval;
    }
}

// Every fourth tick, about four times a second, the keyboard hook is to ask
// the mouse driver where the mouse is; the tick itself never calls it.
void request_mouse_report(ResidentBlock& b) {
    if ((b.ticks_to_minute & mouse_report_tick_mask) == 0 && any_flag(b, run_flag::watch_mouse) &&
        b.mouse_driver != 0) {
        set_flag(b, state_flag::mouse_due);
    }
}

void count_tick(ResidentBlock& b) {
    if (--b.ticks_to_minute == 0) {
        advance_clock(b);
    }
    if (any_flag(b, state_flag::busy)) {
        return;
    }
    request_mouse_report(b);
    if (any_flag(b, state_flag::blanked)) {
        count_move(b);
    } else {
        count_idle(b);
    }
}

}  // namespace

platform::HookExit timer_hook(platform::Registers& /*caller*/) {
    platform::enable_interrupts();
    platform::push(platform::cpu().flags);
    ResidentBlock& b = own_block();
    // A tick that finds the guard set is passed straight on and leaves it set.
    if (!any_flag(b, state_flag::in_tick)) {
        set_flag(b, state_flag::in_tick);
        count_tick(b);
        clear_flag(b, state_flag::in_tick);
    }
    platform::cpu().flags = platform::pop();
    platform::disable_interrupts();
    return platform::pass_on_to(previous_handler(b, timer_hook_offset));
}

}  // namespace quorvel
