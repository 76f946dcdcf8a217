// The seam as the virtual PC provides it: every platform call of the system
// lands on the active machine and costs it cycles.

#include "pc/machine.h"
#include "platform/cpu.h"
#include "platform/save_area_code.h"

namespace pc {
namespace {

Machine& machine() {
    Machine* m = Machine::active();
    if (m == nullptr) {
        throw MachineFault("a platform call was made with no machine running");
    }
    return *m;
}

}  // namespace
}  // namespace pc

namespace platform {

// Zero where the caller sets nothing, as every other record starts: the
// virtual PC's runs repeat.
Registers::Registers(CallOut) : Registers() {}

void interrupt(std::uint8_t number, Registers& regs) {
    regs = pc::machine().call_interrupt(number, regs);
}

void call_as_interrupt(FarPointer target, Registers& regs) {
    regs = pc::machine().call_as_interrupt(target, regs);
}

void far_call(FarPointer target, Registers& regs) {
    regs = pc::machine().call_far(target, regs);
}

void far_return_to(FarPointer target) {
    pc::Machine& m = pc::machine();
    m.jump(target);
    m.fault("execution came back from a far return to " + pc::address_text(target));
}

Registers& cpu() {
    return pc::machine().cpu;
}

void disable_interrupts() {
    pc::machine().disable_interrupts();
}
void enable_interrupts() {
    pc::machine().enable_interrupts();
}

void wait_for_interrupt() {
    pc::machine().wait_for_interrupt();
}

void clear_direction_flag() {
    pc::Machine& m = pc::machine();
    m.cpu.flags = static_cast<std::uint16_t>(m.cpu.flags & ~direction_flag);
    m.spend(pc::cost::flag_change);
}

void push(std::uint16_t value) {
    pc::machine().push(value);
}
std::uint16_t pop() {
    return pc::machine().pop();
}

std::uint8_t port_in(std::uint16_t port) {
    return pc::machine().port_in(port);
}
void port_out(std::uint16_t port, std::uint8_t value) {
    pc::machine().port_out(port, value);
}

std::uint8_t far_read8(FarPointer at) {
    pc::Machine& m = pc::machine();
    m.spend(pc::cost::memory_byte);
    return m.memory.read8(at);
}

std::uint16_t far_read16(FarPointer at) {
    pc::Machine& m = pc::machine();
    m.spend(pc::cost::memory_word);
    return m.memory.read16(at);
}

void far_write8(FarPointer at, std::uint8_t value) {
    pc::Machine& m = pc::machine();
    m.spend(pc::cost::memory_byte);
    m.memory.write8(at, value);
    m.note_write(at.linear());
}

void far_write16(FarPointer at, std::uint16_t value) {
    pc::Machine& m = pc::machine();
    m.spend(pc::cost::memory_word);
    m.memory.write16(at, value);
    m.note_write(at.linear());
}

// With interrupts held off between the halves, as the one exchange of a
// real processor allows none.
void far_exchange_pointer(FarPointer at, FarPointer& value) {
    pc::Machine& m = pc::machine();
    m.spend(4 * pc::cost::memory_word);
    const FarPointer in_place = FarPointer::at(m.memory.read16(at.plus(2)), m.memory.read16(at));
    m.memory.write16(at, value.offset);
    m.memory.write16(at.plus(2), value.segment);
    m.note_write(at.linear());
    value = in_place;
}

// Cell by cell through the reads and writes above, so each cell costs what
// it did as a loop of them, and a tick may fall between any two cells.
void far_copy16(FarPointer to, FarPointer from, std::uint16_t cells) {
    const std::uint32_t to_begin = to.linear();
    const std::uint32_t from_begin = from.linear();
    const std::uint16_t count = cells;
    for (; cells != 0; --cells) {
        far_write16(to, far_read16(from));
        to = to.plus(2);
        from = from.plus(2);
    }
    pc::machine().copy_routines(from_begin, to_begin, 2u * count);
}

void far_fill16(FarPointer to, std::uint16_t value, std::uint16_t cells) {
    for (; cells != 0; --cells) {
        far_write16(to, value);
        to = to.plus(2);
    }
}

// The virtual PC runs the extended memory save code natively.
void lay_out_xms_save_code() {}

std::uint16_t code_segment() {
    return pc::machine().cpu.cs;
}

void* code_segment_base() {
    pc::Machine& m = pc::machine();
    return m.memory.host(static_cast<std::uint32_t>(m.cpu.cs) << 4);
}

}  // namespace platform
