#include "cmdline/break_handler.h"

#include "platform/dos.h"
#include "platform/xms.h"
#include "resident/own_block.h"
#include "resident/transient_block.h"
#include "resident/transient_text.h"

namespace quorvel {
namespace {

constexpr std::uint8_t break_interrupt = 0x23;
constexpr std::uint8_t exit_error = 1;
constexpr char stopped_text[] = "Stopped with Ctrl-Break; nothing is installed.\r\n";

}  // namespace

void take_break_handler() {
    platform::dos_set_vector(
        break_interrupt, platform::FarPointer::at(platform::code_segment(), break_handler_offset));
}

void on_break() {
    if (transient().hooks_going_in != 0) {
        return;
    }
    ResidentBlock& b = own_block();
    if (b.xms_entry != platform::FarPointer{}) {
        platform::xms_free(b.xms_entry, b.xms_handle);
        b.xms_entry = platform::FarPointer{};
    }
    print_text(stopped_text);
    platform::dos_exit(exit_error);
}

platform::HookExit break_hook(platform::Registers&) {
    on_break();
    return platform::return_to_caller();
}

}  // namespace quorvel
