// The keyboard service hook: every screen change of the resident copy is
// made here, inside a keyboard call of whatever program runs.
#include "screen/keyboard_hook.h"

#include "message/text_output.h"
#include "resident/brackets.h"
#include "resident/multiplex.h"
#include "screen/blank.h"
#include "screen/key_read.h"
#include "screen/menu.h"
#include "screen/pending_work.h"
#include "screen/unblank.h"

namespace quorvel {
namespace {

constexpr std::uint8_t narrowest_menu_column = 79;

bool is_key_read(std::uint8_t function) {
    return (function & ~key_read_function_bits) == 0;
}

// How a path through the hook goes on.
enum class Next { return_key, pass_on, read_again, start_over };

struct Outcome {
    Next next;
    std::uint16_t key;
};

// A key read that finds a dialogue or other resident work open reads its key
// straight from the previous handler, without touching the state of the work
// in progress.
platform::HookExit read_during_work(platform::Registers& caller) {
    ResidentBlock& b = own_block();
    platform::Registers r{platform::call_out};
    r.ax = caller.ax;
    platform::call_as_interrupt(previous_handler(b, keyboard_hook_offset), r);
    if (r.ax != b.hotkey) {
        b.idle_countdown = b.idle_reload;
    }
    caller.ax = r.ax;
    return platform::return_to_caller();
}

Outcome unblank() {
    if (!unblank_dialogue()) {
        return Outcome{Next::read_again, 0};
    }
    const ResidentBlock& b = own_block();
    if (any_flag(b, state_flag::pass_unblank_key)) {
        return Outcome{Next::return_key, b.last_key};
    }
    if (any_flag(b, run_flag::unblank_sends_clear_key) && b.clear_key != no_clear_key) {
        return Outcome{Next::return_key, b.clear_key};
    }
    return Outcome{Next::pass_on, 0};
}

Outcome hot_key(std::uint16_t key) {
    ResidentBlock& b = own_block();
    if (any_flag(b, state_flag::busy)) {
        return Outcome{Next::return_key, key};
    }
    // The menu saves and puts back a text row of 80 cells through the
    // character calls, which cannot hold the pixels of a graphics mode.
    read_video_state();
    if (b.max_column < narrowest_menu_column || is_graphics_mode(b.video_mode)) {
        return Outcome{Next::return_key, key};
    }
    save_cursor();

    begin_work();
    enter_resident();
    save_top_row();
    set_flag(b, state_flag::busy);
    run_menu();
    restore_top_row();
    set_cursor_absolute(b.saved_cursor);
    leave_resident();
    clear_flag(b, state_flag::busy);
    end_work();

    switch (platform::Registers::low(b.last_key)) {
        case menu_clear_character:
            b.idle_countdown = b.clear_delay;
            if (b.clear_key != no_clear_key) {
                return Outcome{Next::return_key, b.clear_key};
            }
            return Outcome{Next::start_over, 0};
        case escape_character:
            return Outcome{Next::read_again, 0};
        default:
            return Outcome{Next::return_key, b.hotkey};
    }
}

// Steps 6 to 9: read a key for the caller and act on it.
Outcome read_and_dispatch() {
    ResidentBlock& b = own_block();
    for (;;) {
        wait_for_key(wait_without_limit);
        if (any_flag(b, deferred::mouse_wake)) {
            take_mouse_wake();
            continue;
        }
        const std::uint16_t key = read_key();
        Outcome outcome{};
        if (any_flag(b, state_flag::blanked)) {
            outcome = unblank();
        } else if (key != b.hotkey) {
            b.idle_countdown = b.idle_reload;
            return Outcome{Next::return_key, key};
        } else {
            outcome = hot_key(key);
        }
        if (outcome.next != Next::read_again) {
            return outcome;
        }
    }
}

}  // namespace

// A call that is only passed on costs the two flag tests of the entry and
// the function test; everything else is looked at only behind them.
platform::HookExit keyboard_hook(platform::Registers& caller) {
    platform::enable_interrupts();
    ResidentBlock& b = own_block();
    for (;;) {
        if (any_flag(b, run_flag::blank_request) ||
            any_flag(b, state_flag::move_due | state_flag::busy | state_flag::mouse_due)) {
            serve_pending_work();
            take_mouse_wake();
        }
        if (!is_key_read(caller.ah())) {
            platform::disable_interrupts();
            return platform::pass_on_to(previous_handler(b, keyboard_hook_offset));
        }
        if (work_open()) {
            return read_during_work(caller);
        }
        b.key_read_function = caller.ax;
        const Outcome outcome = read_and_dispatch();
        switch (outcome.next) {
            case Next::return_key:
                caller.ax = outcome.key;
                return platform::return_to_caller();
            case Next::pass_on:
                // After a restore the next key goes straight to the program,
                // unless a blanking comes while it is awaited (the key is then
                // the first key while blank) or it is the hot key, which opens
                // the menu as at any other time.
                wait_for_key(wait_without_limit);
                if (!any_flag(b, state_flag::blanked) && waiting_key() != b.hotkey) {
                    platform::disable_interrupts();
                    return platform::pass_on_to(previous_handler(b, keyboard_hook_offset));
                }
                break;
            case Next::read_again:
            case Next::start_over:
                break;
        }
    }
}

}  // namespace quorvel
