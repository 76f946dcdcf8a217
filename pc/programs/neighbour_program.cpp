// HOOK16: a resident neighbour. It hooks the keyboard service, passes every
// call on to the handler it found, and stays resident, as a keyboard tool
// loaded after QUORVEL would: QUORVEL X must then leave QUORVEL in place.

#include "pc/programs/program_context.h"
#include "pc/programs/standard_programs.h"

namespace pc {

namespace {

constexpr std::uint8_t keyboard_interrupt = 0x16;
constexpr std::uint16_t previous_offset = 0x0010;  // the far pointer it passes calls on to
constexpr std::uint16_t hook_offset = 0x0020;
constexpr std::uint16_t kept_paragraphs = 0x10 + 0x04;  // the prefix and 40h bytes

platform::HookExit pass_keyboard_on(platform::Registers&) {
    const Machine& m = *Machine::active();
    const std::uint32_t at = (static_cast<std::uint32_t>(m.cpu.cs) << 4) + previous_offset;
    return platform::pass_on_to(
        platform::FarPointer::at(m.memory.read16(at + 2), m.memory.read16(at)));
}

}  // namespace

ProgramDefinition make_hook16_program(Machine& machine) {
    ProgramDefinition program;
    program.name = "HOOK16";
    program.minimum_bytes = ProgramContext::memory_bytes;
    program.hooks = {{hook_offset, &pass_keyboard_on}};
    program.entry = [&machine] {
        ProgramContext c(machine);
        platform::Registers r;
        r.ax = 0x3500 | keyboard_interrupt;
        const platform::Registers previous = c.dos(r);
        const std::uint32_t slot =
            (static_cast<std::uint32_t>(c.own_segment()) << 4) + previous_offset;
        machine.memory.write16(slot, previous.bx);
        machine.memory.write16(slot + 2, previous.es);
        r.ax = 0x2500 | keyboard_interrupt;
        r.ds = c.own_segment();
        r.dx = hook_offset;
        c.dos(r);
        c.print("HOOK16 hooks INT 16h and stays resident.\r\n");
        r.ax = 0x3100;
        r.dx = kept_paragraphs;
        c.dos(r);
    };
    return program;
}

}  // namespace pc
