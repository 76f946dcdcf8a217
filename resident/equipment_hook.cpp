// The equipment-list interrupt (11h): answers the install check and the
// series claim, and passes every other call on unchanged.
#include "resident/hooks.h"
#include "resident/install_check.h"
#include "resident/multiplex.h"
#include "resident/own_block.h"

namespace quorvel {
namespace {

platform::HookExit answer_with_segment(const ResidentBlock& b, platform::Registers& caller) {
    caller.cx = b.resident_segment;
    caller.bx = directory_offset;
    return platform::return_to_caller();
}

}  // namespace

platform::HookExit equipment_hook(platform::Registers& caller) {
    platform::enable_interrupts();
    ResidentBlock& b = own_block();
    const platform::HookExit pass_on =
        platform::pass_on_enabled_to(previous_handler(b, equipment_hook_offset));
    if (caller.ax != resident_request_ax) {
        return pass_on;
    }
    if (caller.bx == series_claim_bx) {
        if (caller.cx != series_claim_cx) {
            return pass_on;
        }
        // A claim with any bit taken before is refused whole.
        if ((b.series_claims & caller.dx) != 0) {
            return pass_on;
        }
        b.series_claims = static_cast<std::uint16_t>(b.series_claims | caller.dx);
        caller.ax = claim_granted_ax;
        return answer_with_segment(b, caller);
    }
    if (caller.cx != 0 || caller.dx != 0 || caller.bx != install_check_bx) {
        return pass_on;
    }
    return answer_with_segment(b, caller);
}

}  // namespace quorvel
