/*
 * Wraps a handler function as a machine routine that works on a copy of the registers, then leaves
 * through either a jump or a return from interrupt.
 */
#include "pc/hook_routine.h"

namespace pc {

Machine::Routine make_hook_routine(Machine& machine, platform::HookFunction function) {
    return [&machine, function] {
        const platform::Registers entry = machine.cpu;
        platform::Registers caller = entry;
        const platform::HookExit exit = function(caller);
        // Both exits rely on the interrupt frame lying at SS:SP, so a moved stack has to stop
        // here.
        if (machine.cpu.ss != entry.ss || machine.cpu.sp != entry.sp) {
            machine.fault(
                "a handler at " + address_text(platform::FarPointer::at(entry.cs, entry.ip)) +
                " left the stack at " +
                address_text(platform::FarPointer::at(machine.cpu.ss, machine.cpu.sp)) +
                " instead of " + address_text(platform::FarPointer::at(entry.ss, entry.sp)));
        }
        const platform::FarPointer here = platform::FarPointer::at(entry.cs, entry.ip);
        if (exit.pass_on) {
            const std::uint16_t sp = machine.cpu.sp;
            machine.cpu = entry;
            machine.cpu.sp = sp;
            // Restoring the entry registers also undid any change to the interrupt flag, so it is
            // set again on request.
            if (exit.interrupts_enabled) {
                machine.cpu.flags |= platform::interrupt_flag;
            }
            machine.jump(exit.pass_to);
            return;
        }
        // Flags are not among these registers; the return pops the caller's own from the frame.
        load_general_registers(machine.cpu, caller);
        machine.cpu.cs = here.segment;
        machine.cpu.ip = here.offset;
        machine.return_from_interrupt();
    };
}

}  // namespace pc
