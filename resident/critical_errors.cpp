/*
 * Interrupt 24h and the block's kept pointer trade places when the first group opens and again
 * when the last one closes, with a depth count deciding which call swaps.
 */
#include "resident/critical_errors.h"

#include "resident/own_block.h"

namespace quorvel {
namespace {

// Each vector takes four bytes, so 24h lies at 0000:0090.
constexpr platform::FarPointer critical_error_vector = platform::FarPointer::at(0, 0x24 * 4);

}  // namespace

void take_critical_errors() {
    ResidentBlock& b = own_block();
    if (b.critical_error_depth++ == 0) {
        // Nested groups skip this, so an error already noted for the outer group survives.
        b.critical_error_code = no_critical_error;
        // Ours, in the own segment: kept there whenever ours is not in place.
        b.critical_error_vector_kept.segment = platform::code_segment();
        platform::far_exchange_pointer(critical_error_vector, b.critical_error_vector_kept);
    }
}

void give_back_critical_errors() {
    ResidentBlock& b = own_block();
    if (--b.critical_error_depth == 0) {
        platform::far_exchange_pointer(critical_error_vector, b.critical_error_vector_kept);
    }
}

platform::HookExit critical_error_hook(platform::Registers& caller) {
    ResidentBlock& b = own_block();
    b.critical_error_code = caller.di;
    caller.set_al(b.critical_error_answer);
    return platform::return_to_caller();
}

}  // namespace quorvel
