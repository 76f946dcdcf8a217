/*
 * Runs the virtual PC by calling host routines registered at memory addresses, while stack frames,
 * vectors and flags are kept in emulated memory and registers as on a real machine. Calls, jumps
 * and interrupts end in run_routine_at(), and the calling side then checks that the routine
 * returned through its frame. Time moves through spend(), which delivers timer ticks and stops
 * runaway programs, so nearly every operation can run a tick handler before it goes on. Errors
 * leave as exceptions through fault(), which does not return.
 */
#include "pc/machine.h"

#include <cstdio>

namespace pc {

namespace {
Machine* active_machine = nullptr;
constexpr std::size_t max_log_lines = 1000;
constexpr std::uint8_t int_opcode = 0xCD;

// What a C compiler's interrupt wrapper does around the call: AX to ES from
// `regs` in, the registers the callee left out, the live ones put back.
template <typename Call>
platform::Registers call_with_registers(platform::Registers& cpu, const platform::Registers& regs,
                                        Call call) {
    const platform::Registers saved = cpu;
    load_general_registers(cpu, regs);
    call();
    // Copied before the caller's registers go back, so the result shows what the callee left,
    // flags included. The flags, CS:IP and SS:SP are not put back here; they stay as the call left
    // them.
    const platform::Registers result = cpu;
    load_general_registers(cpu, saved);
    return result;
}

}  // namespace

std::string address_text(platform::FarPointer a) {
    return hex4(a.segment) + ":" + hex4(a.offset);
}

Machine::Machine() {
    // The machine built last becomes the active one. When it is destroyed there is no active
    // machine until make_active() is called; an earlier one does not step back in.
    make_active();
}

Machine::~Machine() {
    if (active_machine == this) {
        active_machine = nullptr;
    }
}

Machine* Machine::active() {
    return active_machine;
}
void Machine::make_active() {
    active_machine = this;
}

void Machine::register_routine(platform::FarPointer where, Routine routine, std::string name) {
    // Keyed by linear address, so each segment:offset pair for the same byte finds the same
    // routine: 0060:0010 and 0061:0000 are both 0x610. A routine already there is replaced.
    routines_[where.linear()] =
        RoutineSlot{std::make_shared<const Routine>(std::move(routine)), std::move(name)};
}

void Machine::unregister_routines(std::uint32_t linear_begin, std::uint32_t linear_end) {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->first >= linear_begin && it->first < linear_end) {
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

void Machine::copy_routines(std::uint32_t linear_from, std::uint32_t linear_to,
                            std::uint32_t bytes) {
    // Collected first and stored afterwards: with overlapping ranges, storing at once could
    // overwrite a routine not yet copied or copy one twice. A routine at 0x1010 in a copy from
    // 0x1000 to 0x2000 ends up at 0x2010, and the original stays.
    std::vector<std::pair<std::uint32_t, RoutineSlot>> copies;
    for (const auto& [at, slot] : routines_) {
        if (at >= linear_from && at - linear_from < bytes) {
            copies.emplace_back(linear_to + (at - linear_from), slot);
        }
    }
    for (auto& [at, slot] : copies) {
        routines_[at] = std::move(slot);
    }
}

bool Machine::has_routine(platform::FarPointer where) const {
    return routines_.count(where.linear()) != 0;
}

std::string Machine::routine_name(platform::FarPointer where) const {
    auto it = routines_.find(where.linear());
    return it == routines_.end() ? std::string() : it->second.name;
}

platform::FarPointer Machine::vector(std::uint8_t number) const {
    // Each vector takes four bytes, offset first: INT 2Fh has its offset at 0xBC and its segment
    // at 0xBE.
    const std::uint32_t slot = number * 4u;
    return platform::FarPointer::at(memory.read16(slot + 2), memory.read16(slot));
}

void Machine::set_vector(std::uint8_t number, platform::FarPointer handler) {
    const std::uint32_t slot = number * 4u;
    memory.write16(slot, handler.offset);
    memory.write16(slot + 2, handler.segment);
}

void Machine::push(std::uint16_t value) {
    spend(cost::stack_word);
    // SP 0 is the top of a full 64 KiB stack; a stack that has come down to
    // its last few bytes has run out.
    if (cpu.sp != 0 && cpu.sp < 0x10) {
        fault("stack ran out at " + address_text(platform::FarPointer::at(cpu.ss, cpu.sp)));
    }
    // From SP 0 this wraps to 0xFFFE, the top word of the segment.
    cpu.sp = static_cast<std::uint16_t>(cpu.sp - 2);
    memory.write16(platform::FarPointer::at(cpu.ss, cpu.sp), value);
}

std::uint16_t Machine::pop() {
    spend(cost::stack_word);
    const std::uint16_t value = memory.read16(platform::FarPointer::at(cpu.ss, cpu.sp));
    cpu.sp = static_cast<std::uint16_t>(cpu.sp + 2);
    return value;
}

bool Machine::interrupts_enabled() const {
    return (cpu.flags & platform::interrupt_flag) != 0;
}

void Machine::disable_interrupts() {
    // Cleared before the cycles are spent, so no tick can come in on this step.
    // enable_interrupts() sets the flag first for the opposite reason: a pending tick is delivered
    // at once.
    cpu.flags = static_cast<std::uint16_t>(cpu.flags & ~platform::interrupt_flag);
    spend(cost::flag_change);
}

void Machine::enable_interrupts() {
    cpu.flags = static_cast<std::uint16_t>(cpu.flags | platform::interrupt_flag);
    spend(cost::flag_change);
}

void Machine::run_routine_at(platform::FarPointer target) {
    cpu.cs = target.segment;
    cpu.ip = target.offset;
    if (depth_ >= max_nesting) {
        fault("runaway nesting of routines at " + address_text(target));
    }
    ++depth_;
    // The destructor counts down even when a routine leaves by an exception, as fault() does;
    // otherwise the depth would creep up to the limit.
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{depth_};
    auto it = routines_.find(target.linear());
    if (it != routines_.end()) {
        // Hold the routine: it may unregister or replace itself (a program
        // that ends) while it runs.
        const std::shared_ptr<const Routine> routine = it->second.routine;
        (*routine)();
        return;
    }
    // The one instruction the machine executes from memory: INT n, as the
    // installer's two bytes at the end of its life.
    if (memory.read8(target) == int_opcode) {
        const std::uint8_t number = memory.read8(target.plus(1));
        // The frame that the interrupt pushes points behind the two bytes. Nothing can run there,
        // so a handler that does come back is a fault.
        cpu.ip = static_cast<std::uint16_t>(target.offset + 2);
        software_interrupt(number);
        fault("execution ran past the instruction INT " + hex2(number) + " at " +
              address_text(target));
    }
    fault("jump to " + address_text(target) + " where no routine stands");
}

void Machine::jump(platform::FarPointer target) {
    spend(cost::far_call);
    run_routine_at(target);
}

void Machine::software_interrupt(std::uint8_t number) {
    spend(cost::interrupt);
    const std::uint16_t ss = cpu.ss;
    const std::uint16_t sp = cpu.sp;
    const std::uint16_t cs = cpu.cs;
    const std::uint16_t ip = cpu.ip;
    // The flags are pushed before interrupts and trap are turned off, so the caller gets its own
    // setting back when the handler returns.
    push(cpu.flags);
    push(cs);
    push(ip);
    cpu.flags =
        static_cast<std::uint16_t>(cpu.flags & ~(platform::interrupt_flag | platform::trap_flag));
    const platform::FarPointer handler = vector(number);
    run_routine_at(handler);
    // A handler that returned properly has popped all three words and restored CS:IP. One that
    // just ended leaves SP 6 bytes too low and is caught here.
    if (cpu.ss != ss || cpu.sp != sp || cpu.cs != cs || cpu.ip != ip) {
        fault("the handler of INT " + hex2(number) + " at " + address_text(handler) +
              " came back without returning through its frame");
    }
}

void Machine::hardware_interrupt(std::uint8_t number) {
    software_interrupt(number);
}

platform::Registers Machine::call_interrupt(std::uint8_t number, const platform::Registers& regs) {
    return call_with_registers(cpu, regs, [&] { software_interrupt(number); });
}

platform::Registers Machine::call_as_interrupt(platform::FarPointer target,
                                               const platform::Registers& regs) {
    return call_with_registers(cpu, regs, [&] { call_far_as_interrupt(target); });
}

platform::Registers Machine::call_far(platform::FarPointer target,
                                      const platform::Registers& regs) {
    return call_with_registers(cpu, regs, [&] { call_through_frame(target, FlagsInFrame::no); });
}

void load_general_registers(platform::Registers& to, const platform::Registers& from) {
    to.ax = from.ax;
    to.bx = from.bx;
    to.cx = from.cx;
    to.dx = from.dx;
    to.si = from.si;
    to.di = from.di;
    to.bp = from.bp;
    to.ds = from.ds;
    to.es = from.es;
}

void Machine::call_far_as_interrupt(platform::FarPointer target) {
    call_through_frame(target, FlagsInFrame::yes);
}

// The frame must match the way the target returns: three words with flags for a return from
// interrupt, two for a far return. A mismatch leaves SP off by 2 and faults below. Unlike
// software_interrupt(), this leaves the interrupt flag as it is.
void Machine::call_through_frame(platform::FarPointer target, FlagsInFrame flags) {
    spend(cost::far_call);
    const std::uint16_t ss = cpu.ss;
    const std::uint16_t sp = cpu.sp;
    const std::uint16_t cs = cpu.cs;
    const std::uint16_t ip = cpu.ip;
    if (flags == FlagsInFrame::yes) {
        push(cpu.flags);
    }
    push(cs);
    push(ip);
    run_routine_at(target);
    if (cpu.ss != ss || cpu.sp != sp || cpu.cs != cs || cpu.ip != ip) {
        fault("the routine at " + address_text(target) +
              (flags == FlagsInFrame::yes ? " called as an interrupt" : " called far") +
              " came back without returning through its frame");
    }
}

void Machine::return_from_interrupt() {
    spend(cost::return_from_interrupt);
    cpu.ip = pop();
    cpu.cs = pop();
    // Bit 1 of the x86 flags register is always set.
    cpu.flags = static_cast<std::uint16_t>(pop() | 0x0002);
}

void Machine::return_from_interrupt_with_flags(std::uint16_t result_mask) {
    // Read before the return replaces the flags. With mask 0x0001, frame flags 0x0202 and handler
    // flags 0x0003 give 0x0203: the handler's carry, and the caller's flags for the rest.
    const std::uint16_t handler_flags = cpu.flags;
    return_from_interrupt();
    cpu.flags =
        static_cast<std::uint16_t>((cpu.flags & ~result_mask) | (handler_flags & result_mask));
}

void Machine::return_far_keep_flags() {
    spend(cost::return_from_interrupt);
    cpu.ip = pop();
    cpu.cs = pop();
    // Skips the flags word of an interrupt frame, so the caller sees the flags as the handler left
    // them.
    cpu.sp = static_cast<std::uint16_t>(cpu.sp + 2);
}

void Machine::return_far() {
    spend(cost::return_from_interrupt);
    cpu.ip = pop();
    cpu.cs = pop();
}

void Machine::spend(std::uint32_t cycles) {
    cycles_ += cycles;
    if (cycles_ >= next_tick_cycle_) {
        deliver_tick_if_due();
    }
    if (cycles_ - cycles_at_last_wait_ > cycle_budget_) {
        // Reset before the fault, so a host that catches it and goes on has a full budget again.
        cycles_at_last_wait_ = cycles_;
        fault("runaway program: it ran for thirty virtual minutes without waiting for a key");
    }
}

void Machine::deliver_tick_if_due() {
    // The due time is left alone here, so a tick held back is tried again at each later spend().
    if (!interrupts_enabled() || timer_in_service_) {
        return;
    }
    // A tick that stayed pending while interrupts were off is delivered once;
    // any further ticks missed meanwhile are lost, as on a real PIC.
    next_tick_cycle_ = (cycles_ / cycles_per_tick + 1) * cycles_per_tick;
    // Set before the handler runs, because its own cycles come back through spend() and could
    // start a second tick inside the first. It holds until end_of_interrupt().
    timer_in_service_ = true;
    hardware_interrupt(0x08);
}

void Machine::advance_to_next_tick() {
    if (cycles_ < next_tick_cycle_) {
        cycles_ = next_tick_cycle_;
    } else {
        // A tick is pending but cannot be delivered (interrupts off, or the
        // timer still in service): the wait still lets a tick's time pass.
        cycles_ += cycles_per_tick;
    }
    // Adds no cycles, but runs the check that delivers the tick now due.
    spend(0);
}

void Machine::make_tick_due_now() {
    next_tick_cycle_ = cycles_;
}

void Machine::end_of_interrupt() {
    timer_in_service_ = false;
}

void Machine::attach_port(std::uint16_t port, PortDevice* device) {
    // The device is not owned: it must outlive its use here. A second device on the same port
    // replaces the first.
    ports_[port] = device;
}

std::uint8_t Machine::port_in(std::uint16_t port) {
    spend(cost::port);
    auto it = ports_.find(port);
    if (it == ports_.end()) {
        return 0xFF;  // an open bus reads all ones
    }
    return it->second->port_in(port);
}

void Machine::port_out(std::uint16_t port, std::uint8_t value) {
    spend(cost::port);
    // Writing 20h to port 20h is the end-of-interrupt command, which lets the next tick through.
    // It is handled here and does not reach a device attached to that port.
    if (port == 0x20 && value == 0x20) {
        end_of_interrupt();
        return;
    }
    auto it = ports_.find(port);
    if (it != ports_.end()) {
        it->second->port_out(port, value);
    }
}

// Makes one step of waiting: the input source gets a turn, and time moves on to the next tick only
// if that did not satisfy the caller. The condition is not tested again afterwards, so a caller
// that must have its input has to loop.
void Machine::wait_for_input(const std::function<bool()>& satisfied) {
    cycles_at_last_wait_ = cycles_;
    if (input_ != nullptr) {
        input_->on_idle(*this);
    }
    if (!satisfied()) {
        advance_to_next_tick();
    }
    // Set again because the jump to the tick adds cycles that should not count against the
    // program.
    cycles_at_last_wait_ = cycles_;
}

void Machine::wait_for_interrupt() {
    enable_interrupts();
    // Waits only if no tick has fallen due and no input has come since the last wake, so an event
    // that arrived while the program was working wakes it at once and is not missed.
    if (ticks_fallen_due() == ticks_at_last_wake_ && inputs_arrived_ == inputs_at_last_wake_) {
        const std::uint64_t inputs = inputs_arrived_;
        wait_for_input([this, inputs] { return inputs_arrived_ != inputs; });
    }
    ticks_at_last_wake_ = ticks_fallen_due();
    inputs_at_last_wake_ = inputs_arrived_;
}

void Machine::watch_write(std::uint32_t linear, std::function<void()> once) {
    write_watches_.emplace_back(linear & Memory::address_mask, std::move(once));
}

void Machine::fire_write_watch(std::uint32_t linear) {
    // Masked in the same way as in watch_write(), so that wrapped addresses compare equal.
    linear &= Memory::address_mask;
    for (auto it = write_watches_.begin(); it != write_watches_.end(); ++it) {
        if (it->first == linear) {
            // The callback is taken out and its entry erased before it runs, because it may add a
            // new watch, which could invalidate the iterator. One watch fires per write; another
            // on the same address waits for the next write.
            auto once = std::move(it->second);
            write_watches_.erase(it);
            once();
            return;
        }
    }
}

void Machine::fault(const std::string& message) const {
    throw MachineFault(message);
}

void Machine::log(const std::string& line) {
    // Once the log is full, later lines are dropped and the earliest ones stay.
    if (log_.size() < max_log_lines) {
        log_.push_back(line);
    }
}

}  // namespace pc
