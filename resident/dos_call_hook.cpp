// The DOS dispatcher (interrupt 21h): passes every call on, and keeps the
// resident clock and date line fresh with a snapshot every refresh_every
// counted calls. Console functions (below 0Fh) are not counted.
#include "resident/brackets.h"
#include "resident/clock.h"
#include "resident/critical_errors.h"
#include "resident/hooks.h"
#include "resident/multiplex.h"
#include "resident/own_block.h"

namespace quorvel {
namespace {

constexpr std::uint8_t refreshing = 0x01;

void take_snapshot(ResidentBlock& b) {
    ++b.in_refresh;
    enter_resident();
    take_critical_errors();
    refresh_clock();
    give_back_critical_errors();
    b.refresh_countdown = b.refresh_every;
    leave_resident();
    --b.in_refresh;
}

enum class Countdown { running, ended };

platform::HookExit pass_dos_call_on(ResidentBlock& b, std::uint8_t function, Countdown countdown) {
    if (countdown == Countdown::ended && (b.in_refresh & refreshing) == 0) {
        take_snapshot(b);
    }
    // Stored last, so that the snapshot's own calls do not leave their number.
    b.dos_function_entered = function;
    platform::disable_interrupts();
    return platform::pass_on_to(previous_handler(b, dos_call_hook_offset));
}

}  // namespace

platform::HookExit dos_call_hook(platform::Registers& caller) {
    platform::enable_interrupts();
    ResidentBlock& b = own_block();
    const std::uint8_t function = caller.ah();
    const bool ended = function >= first_counted_dos_function && --b.refresh_countdown == 0;
    return pass_dos_call_on(b, function, ended ? Countdown::ended : Countdown::running);
}

platform::HookExit dos_countdown_ended(platform::Registers& caller) {
    platform::enable_interrupts();
    return pass_dos_call_on(own_block(), caller.ah(), Countdown::ended);
}

}  // namespace quorvel
