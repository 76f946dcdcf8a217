#include "resident/brackets.h"

#include <cstddef>

#include "resident/own_block.h"

namespace quorvel {
namespace {

constexpr std::uint8_t first_dos_without_switch = 5;
constexpr std::uint16_t resident_stack_top =
    static_cast<std::uint16_t>(offsetof(ResidentBlock, stack_top));

// The registers a bracket keeps on the stack, in the order they are pushed;
// leaving pops them in the reverse order.
constexpr std::uint16_t platform::Registers::*kept_registers[] = {
    &platform::Registers::es, &platform::Registers::ds, &platform::Registers::bp,
    &platform::Registers::di, &platform::Registers::si, &platform::Registers::ax,
    &platform::Registers::dx, &platform::Registers::cx, &platform::Registers::bx};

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
    for (const auto kept : kept_registers) {
        platform::push(cpu.*kept);
    }
    cpu.ds = platform::code_segment();
    cpu.es = platform::code_segment();
    platform::clear_direction_flag();
}

void leave_resident() {
    ResidentBlock& b = own_block();
    platform::Registers& cpu = platform::cpu();
    take_return_address(b);
    for (std::uint8_t i = sizeof kept_registers / sizeof kept_registers[0]; i != 0; --i) {
        cpu.*kept_registers[i - 1] = platform::pop();
    }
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
