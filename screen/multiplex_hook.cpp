// The alternate multiplex interrupt (2Dh) on the copy's own number: the copy
// says who it is, which interrupts and which hot key it holds, and removes
// itself when asked.
#include "screen/multiplex_hook.h"

#include <cstddef>

#include "resident/multiplex.h"
#include "resident/own_block.h"

namespace quorvel {
namespace {

constexpr std::uint16_t shift_alt = 0x0008;
constexpr std::uint8_t first_function_key = 0x3B;  // F1

// Alt makes the keys whose character is 0 below F1 (Alt with a letter or
// a punctuation key), Alt with F1-F10 and Alt with a digit; the others are
// described by their scan code alone.
std::uint16_t required_shifts(std::uint16_t key) {
    const auto scan = static_cast<std::uint8_t>(key >> 8);
    if (static_cast<std::uint8_t>(key) != 0) {
        return 0;
    }
    if (scan < first_function_key || (scan >= 0x68 && scan <= 0x71) ||
        (scan >= 0x78 && scan <= 0x83)) {
        return shift_alt;
    }
    return 0;
}

}  // namespace

platform::HookExit multiplex_own_number(platform::Registers& caller) {
    platform::enable_interrupts();
    ResidentBlock& b = own_block();
    const std::uint8_t function = caller.al();
    std::uint8_t answer = multiplex_answer::not_supported;
    if (function == multiplex_function::installation_check) {
        answer = multiplex_answer::in_use;
        caller.cx = multiplex_version;
        caller.dx = b.resident_segment;
        caller.di = offsetof(ResidentBlock, multiplex_signature);
    } else if (function == multiplex_function::uninstall) {
        answer = uninstall(caller);
    } else if (function == multiplex_function::hooked_interrupts) {
        answer = multiplex_answer::interrupt_list;
        caller.dx = b.resident_segment;
        caller.bx = offsetof(ResidentBlock, multiplex_hooks);
    } else if (function == multiplex_function::hotkeys) {
        b.multiplex_hotkeys.scan_code = static_cast<std::uint8_t>(b.hotkey >> 8);
        b.multiplex_hotkeys.required_shifts = required_shifts(b.hotkey);
        answer = multiplex_answer::hotkeys_supported;
        caller.dx = b.resident_segment;
        caller.bx = offsetof(ResidentBlock, multiplex_hotkeys);
    }
    caller.set_al(answer);
    return platform::return_to_caller();
}

}  // namespace quorvel
