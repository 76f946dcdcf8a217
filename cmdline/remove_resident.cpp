// Option X. The resident copy removes itself: its handler of interrupt 2Dh
// does what function 02h asks for there, with the same refusals.
#include "cmdline/remove_resident.h"

#include <cstddef>

#include "cmdline/exits.h"
#include "cmdline/messages.h"
#include "cmdline/scanner_parts.h"
#include "cmdline/tail.h"
#include "platform/cpu.h"
#include "resident/multiplex.h"
#include "resident/own_block.h"

namespace quorvel {

namespace {

bool is_separator(std::uint8_t byte) {
    return static_cast<std::int8_t>(byte) <= blank;
}

// X stands alone: only separators before it and after it. Otherwise the
// run ends with the echo up to the first other byte.
void check_alone(std::uint16_t position) {
    for (std::uint16_t at = tail_start; at + 1 < position; ++at) {
        if (!is_separator(tail_byte(at))) {
            option_error(remove_alone_message, position);
        }
    }
    for (std::uint16_t at = position;; ++at) {
        const std::uint8_t byte = tail_byte(at);
        if (byte == carriage_return) {
            return;
        }
        if (!is_separator(byte)) {
            option_error(remove_alone_message, static_cast<std::uint16_t>(at + 1));
        }
    }
}

char hex_digit(std::uint8_t value) {
    return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
}

[[noreturn]] void refuse_hooked(std::uint8_t number) {
    char text[sizeof hooked_since_message];
    for (std::size_t i = 0; i < sizeof text; ++i) {
        text[i] = hooked_since_message[i];
    }
    text[hooked_since_digits] = hex_digit(static_cast<std::uint8_t>(number >> 4));
    text[hooked_since_digits + 1] = hex_digit(static_cast<std::uint8_t>(number & 0x0F));
    error_exit(text, Echo::none, 0);
}

}  // namespace

void option_remove(std::uint16_t position) {
    check_alone(position);
    const std::uint16_t first_copy = transient().first_copy_segment;
    if (first_copy == 0) {
        error_exit(nothing_to_remove_message, Echo::none, 0);
    }
    // The copy removes itself, as function 02h of interrupt 2Dh asks it to;
    // its handler is called straight, also where 2Dh had no number for it.
    platform::Registers r;
    r.ax = static_cast<std::uint16_t>(
        platform::far_read8(platform::FarPointer::at(
            first_copy, static_cast<std::uint16_t>(offsetof(ResidentBlock, multiplex_number))))
            << 8 |
        multiplex_function::uninstall);
    platform::call_as_interrupt(platform::FarPointer::at(first_copy, multiplex_hook_offset), r);
    switch (r.al()) {
        case multiplex_answer::removed:
            message_exit(removed_message);
        case multiplex_answer::unsuccessful:
            refuse_hooked(r.bl());
        default:
            error_exit(remove_waiting_message, Echo::none, 0);
    }
}

}  // namespace quorvel
