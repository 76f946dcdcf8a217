#include "resident/critical_errors.h"

#include "resident/own_block.h"

namespace quorvel {
namespace {

// Each vector takes four bytes, so 24h lies at 0000:0090.
constexpr platform::FarPointer critical_error_vector = platform::FarPointer::at(0, 0x24 * 4);

// Ours goes in and the previous is kept, or the previous comes back: one
// routine for both, since the resident code is short of room.
[[gnu::noinline]] void exchange_critical_error_vector(ResidentBlock& b) {
    platform::far_exchange_pointer(critical_error_vector, b.critical_error_vector_kept);
}

}  // namespace

void take_critical_errors() {
    ResidentBlock& b = own_block();
    if (b.critical_error_depth++ == 0) {
        b.critical_error_code = no_critical_error;
        b.critical_error_retries = critical_retries;
        exchange_critical_error_vector(b);
    }
}

void give_back_critical_errors() {
    ResidentBlock& b = own_block();
    if (--b.critical_error_depth == 0) {
        exchange_critical_error_vector(b);
    }
}

platform::HookExit critical_error_hook(platform::Registers& caller) {
    ResidentBlock& b = own_block();
    b.critical_error_code = caller.di;
    const std::uint8_t allowed = caller.ah();
    // The answer noted at installation is Fail on every DOS that marks the
    // answers, and what a DOS that marks none takes.
    std::uint8_t answer = b.critical_error_answer;
    if ((allowed & critical_allows_fail) == 0) {
        if ((allowed & critical_allows_ignore) != 0) {
            answer = critical_answer_ignore;
        } else if ((allowed & critical_allows_retry) != 0 &&
                   static_cast<std::int8_t>(--b.critical_error_retries) >= 0) {
            answer = critical_answer_retry;
        }
    }
    caller.set_al(answer);
    return platform::return_to_caller();
}

}  // namespace quorvel
