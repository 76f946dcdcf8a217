// The flags (+ and -) and the options that take a number: U, T, C, M, A, I.

#include "cmdline/attribute_picker.h"
#include "cmdline/key_code_finder.h"
#include "cmdline/messages.h"
#include "cmdline/options.h"
#include "cmdline/scanner_parts.h"
#include "cmdline/tail.h"
#include "resident/own_block.h"

namespace quorvel {

namespace {

// Handles the switches and the options that carry a number. Each handler starts at a tail
// position, tests what it reads, stores it in the block of this run and returns the position after
// it. It also marks a bit in changed_a or changed_b, which tells a setting given on the line from
// one that merely has its initial value. This constant is the idle time for T with a dot: 30
// ticks, about 1.6 seconds at 18.2 ticks a second.
constexpr std::uint16_t idle_ticks_for_dot = 30;

}  // namespace

std::uint16_t option_flag(std::uint16_t position, Switch to) {
    const bool set = to == Switch::on;
    ResidentBlock& b = own_block();
    TransientBlock& t = transient();
    const std::uint8_t letter = upper_case(tail_byte(position++));
    switch (letter) {
        case 'K':
            put_flag(b, state_flag::pass_unblank_key, set);
            // The mark says that the letter was given, not which way it went, so a minus is marked
            // just like a plus.
            t.changed_a |= changed::pass_key;
            break;
        case 'V':
            put_flag(b, run_flag::keep_video_mode, set);
            t.changed_a |= changed::keep_video;
            break;
        case 'T':
            put_flag(b, run_flag::keep_text, set);
            t.changed_a |= changed::keep_text;
            break;
        case 'B':
            put_flag(b, run_flag::short_beep, set);
            t.changed_a |= changed::beep;
            break;
        case 'E':
            put_flag(b, run_flag::unblank_sends_clear_key, set);
            t.changed_b |= changed::clear_on_escape;
            break;
        case 'M':
            put_flag(b, run_flag::watch_mouse, set);
            t.changed_b |= changed::watch_mouse;
            break;
        default:
            option_error(set ? plus_message : minus_message, position);
    }
    return position;
}

std::uint16_t option_update(std::uint16_t position) {
    const Decimal n = read_decimal(position);
    if (!in_range(n, 1, 65000)) {
        option_error(update_message, n.position);
    }
    ResidentBlock& b = own_block();
    b.refresh_every = static_cast<std::uint16_t>(n.value);
    // The running countdown is set along with its reload value; otherwise the old count, 50 at the
    // start, would have to run out before the new one took effect.
    b.refresh_countdown = static_cast<std::uint16_t>(n.value);
    transient().changed_a |= changed::update;
    return n.position;
}

std::uint16_t option_time(std::uint16_t position) {
    transient().changed_a |= changed::time;
    ResidentBlock& b = own_block();
    // The dot stands in place of a number and is one byte long, hence the return of position + 1
    // without a call to read_decimal.
    if (tail_byte(position) == '.') {
        b.idle_reload = idle_ticks_for_dot;
        b.idle_countdown = idle_ticks_for_dot;
        return static_cast<std::uint16_t>(position + 1);
    }
    const Decimal n = read_decimal(position);
    // The limit keeps the product within 16 bits: at about 1092 ticks a minute, 59 minutes make
    // some 64,400 ticks, below 65,535.
    if (!in_range(n, 1, 59)) {
        option_error(time_message, n.position);
    }
    const auto ticks = static_cast<std::uint16_t>(n.value * ticks_per_minute);
    b.idle_reload = ticks;
    b.idle_countdown = ticks;
    return n.position;
}

std::uint16_t option_clear_delay(std::uint16_t position) {
    const Decimal n = read_decimal(position);
    if (!in_range(n, 1, 255)) {
        option_error(clear_delay_message, n.position);
    }
    // One tick is added to the whole seconds; at 18 ticks a second, 1 becomes 19, the value that
    // initial_block starts with.
    own_block().clear_delay = static_cast<std::uint16_t>(n.value * ticks_per_second + 1);
    transient().changed_b |= changed::clear_delay;
    return n.position;
}

std::uint16_t option_menu_keys(std::uint16_t position) {
    TransientBlock& t = transient();
    if (upper_case(tail_byte(position)) == 'C') {
        const Decimal n = read_decimal(static_cast<std::uint16_t>(position + 1));
        if (!n.found) {
            // key_code_finder takes no argument, so the mode has to be stored before the call to
            // tell it which of the two keys is wanted.
            t.finder_mode = finder_clear_key;
            key_code_finder();
        }
        // Zero is accepted for the clear key, while the hot key below has to be at least 1.
        if (!in_range(n, 0, 0xFFFF)) {
            option_error(menu_clear_message, n.position);
        }
        own_block().clear_key = static_cast<std::uint16_t>(n.value);
        t.changed_b |= changed::clear_key;
        return n.position;
    }
    const Decimal n = read_decimal(position);
    if (!n.found) {
        t.finder_mode = finder_hotkey;
        key_code_finder();
    }
    if (!in_range(n, 1, 0xFFFF)) {
        option_error(hotkey_message, n.position);
    }
    // The number is the whole 16-bit key code in decimal: 12800 is 0x3200, the hot key that
    // initial_block sets.
    own_block().hotkey = static_cast<std::uint16_t>(n.value);
    t.changed_a |= changed::hotkey;
    return n.position;
}

std::uint16_t option_attributes(std::uint16_t position) {
    TransientBlock& t = transient();
    // A second A selects the alternate attribute, which may be 0; the plain one may not. AA7
    // stores 0x07 and A112 stores 0x70, the two initial values.
    if (upper_case(tail_byte(position)) == 'A') {
        const Decimal n = read_decimal(static_cast<std::uint16_t>(position + 1));
        if (!in_range(n, 0, 255)) {
            option_error(alt_attribute_message, n.position);
        }
        own_block().alt_attr = static_cast<std::uint8_t>(n.value);
        t.changed_b |= changed::alt_attribute;
        return n.position;
    }
    const Decimal n = read_decimal(position);
    if (!n.found) {
        attribute_picker();
    }
    if (!in_range(n, 1, 255)) {
        option_error(attribute_message, n.position);
    }
    own_block().text_attr = static_cast<std::uint8_t>(n.value);
    t.changed_a |= changed::attribute;
    return n.position;
}

std::uint16_t option_interval(std::uint16_t position) {
    const Decimal n = read_decimal(position);
    // 1093 ticks are about one minute, so the longest pause between two moves is a minute; zero is
    // refused.
    if (!in_range(n, 1, 1093)) {
        option_error(interval_message, n.position);
    }
    ResidentBlock& b = own_block();
    b.move_interval = static_cast<std::uint16_t>(n.value);
    b.move_countdown = static_cast<std::uint16_t>(n.value);
    transient().changed_a |= changed::interval;
    return n.position;
}

}  // namespace quorvel
