// The start of the program in C++: the record of the registers outside any
// handler, then QUORVEL's own start.

#include <cstddef>

#include "cmdline/break_handler.h"
#include "cmdline/program_start.h"
#include "platform/cpu.h"
#include "platform/hooks.h"

// The handlers' shared entry (hook_entry.S) takes a handler's HookExit in
// EDX:EAX, as -freg-struct-return returns a record of eight bytes: pass_to in
// EAX, pass_on in DL and interrupts_enabled in DH.
static_assert(sizeof(platform::HookExit) == 8);
static_assert(offsetof(platform::HookExit, pass_on) == 4 &&
              offsetof(platform::HookExit, interrupts_enabled) == 5);

namespace {

platform::Registers start_registers;
// Where pushes through the start-up record land; nothing outside a handler
// pushes more than a few words.
std::uint16_t start_stack[32];

}  // namespace

extern "C" [[noreturn, gnu::regparm(3)]] void realpc_begin(std::uint32_t prefix_segment) {
    const std::uint16_t own = platform::code_segment();
    start_registers.cs = own;
    start_registers.ss = own;
    start_registers.sp = static_cast<std::uint16_t>(
        reinterpret_cast<std::uintptr_t>(start_stack + sizeof start_stack / sizeof start_stack[0]));
    start_registers.ds = static_cast<std::uint16_t>(prefix_segment);
    start_registers.es = static_cast<std::uint16_t>(prefix_segment);
    realpc_current_registers = &start_registers;
    quorvel::quorvel_start();
}

// The Ctrl-Break handler's work, from its entry (break_entry.S).
extern "C" [[gnu::regparm(3)]] void realpc_break() {
    quorvel::on_break();
}
