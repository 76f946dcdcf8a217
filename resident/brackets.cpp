#include "resident/brackets.h"

#include <cstddef>

#include "resident/own_block.h"

namespace quorvel {
namespace {

constexpr std::uint8_t first_dos_without_switch = 5;
constexpr std::uint16_t resident_stack_top =
    static_cast<std::uint16_t>(offsetof(ResidentBlock, stack_top));

// The near call that reached the routine left its return address on the
// stack; the routine keeps it in entry_return while it moves the stack.
void take_return_address(ResidentBlock& b) {
    platform::push(platform::cpu().ip);
    b.entry_return = platform::pop();
}

bool switches_stacks(const ResidentBlock& b) {
    return b.dos_major < first_dos_without_switch;
}

}  // namespace

// Before DOS 5 only the outermost bracket moves onto the resident stack. A
// bracket opened inside another one (the clock snapshot of a DOS call made by
// the disk save) stays on the resident stack below the outer bracket's
// registers, so the outer saved_ss, saved_sp and registers survive it.
void enter_resident() {
    ResidentBlock& b = own_block();
    platform::Registers& cpu = platform::cpu();
    take_return_address(b);
    if (switches_stacks(b) && b.bracket_depth == 0) {
        b.saved_sp = cpu.sp;
        b.saved_ss = cpu.ss;
        platform::disable_interrupts();
        cpu.ss = b.resident_segment;
        cpu.sp = resident_stack_top;
        platform::enable_interrupts();
    }
    if (b.bracket_depth != 0xFF) {
        ++b.bracket_depth;
    }
    platform::push(cpu.es);
    platform::push(cpu.ds);
    platform::push(cpu.bp);
    platform::push(cpu.di);
    platform::push(cpu.si);
    platform::push(cpu.ax);
    platform::push(cpu.dx);
    platform::push(cpu.cx);
    platform::push(cpu.bx);
    cpu.ds = platform::code_segment();
    cpu.es = platform::code_segment();
    platform::clear_direction_flag();
}

void leave_resident() {
    ResidentBlock& b = own_block();
    platform::Registers& cpu = platform::cpu();
    take_return_address(b);
    cpu.bx = platform::pop();
    cpu.cx = platform::pop();
    cpu.dx = platform::pop();
    cpu.ax = platform::pop();
    cpu.si = platform::pop();
    cpu.di = platform::pop();
    cpu.bp = platform::pop();
    cpu.ds = platform::pop();
    cpu.es = platform::pop();
    if (b.bracket_depth != 0) {
        --b.bracket_depth;
    }
    if (switches_stacks(b) && b.bracket_depth == 0) {
        platform::disable_interrupts();
        cpu.ss = b.saved_ss;
        cpu.sp = b.saved_sp;
        platform::enable_interrupts();
    }
}

}  // namespace quorvel
