#pragma once
// The seam's small operations for the real PC, inline: a far access, a port
// or a flag change is a few instructions and no call. Far memory goes through
// FS, which the compiled code never uses itself; DS, ES and SS stay the
// program's own segment.
//
// The build includes this header at the end of platform/cpu.h.

#include <cstdint>

#include "platform/far_pointer.h"
#include "platform/registers.h"

extern "C" {
// The record of the interrupted code's registers: the hook being served, or
// the program's start-up record outside any hook.
extern platform::Registers* realpc_current_registers;
// Address 0 of the program's segment, where its block starts.
extern std::uint8_t realpc_segment_base[];

// Calls `target` (segment in the high word) as an interrupt would, with the
// registers of `regs` loaded, and stores in `regs` what the handler left.
// `how`: 0 as a far call made as an interrupt, 1 as an interrupt (with
// interrupts off when the handler starts), 2 as a plain far call, which the
// target ends with a far return.
[[gnu::regparm(3)]] void realpc_call_far(std::uint32_t target, platform::Registers* regs,
                                         std::uint32_t how);
// Calls the handler of interrupt `number` as the interrupt would, as
// realpc_call_far does with `how` 1.
[[gnu::regparm(3)]] void realpc_interrupt(std::uint8_t number, platform::Registers* regs);
// Loads the registers of the current record and continues at `target`.
[[gnu::regparm(3), noreturn]] void realpc_far_return(std::uint32_t target);
}

namespace platform {

// A call out's record: the registers its caller does not set keep whatever
// the stack held; the seam's assembly loads them and the callee ignores them.
inline Registers::Registers(CallOut) {}

namespace real {
inline std::uint32_t packed(FarPointer target) {
    return static_cast<std::uint32_t>(target.segment) << 16 | target.offset;
}
}  // namespace real

inline std::uint8_t far_read8(FarPointer at) {
    std::uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "rm"(at.segment), "r"(static_cast<std::uint32_t>(at.offset))
                 : "memory");
    return value;
}

inline std::uint16_t far_read16(FarPointer at) {
    std::uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "rm"(at.segment), "r"(static_cast<std::uint32_t>(at.offset))
                 : "memory");
    return value;
}

inline void far_write8(FarPointer at, std::uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "rm"(at.segment), "r"(static_cast<std::uint32_t>(at.offset)), "q"(value)
                 : "memory");
}

inline void far_write16(FarPointer at, std::uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
                 :
                 : "rm"(at.segment), "r"(static_cast<std::uint32_t>(at.offset)), "r"(value)
                 : "memory");
}

// One XCHG, which an interrupt cannot split.
inline void far_exchange_pointer(FarPointer at, FarPointer& value) {
    asm volatile("movw %w1, %%fs\n\tmovl %0, %%eax\n\txchgl %%eax, %%fs:(%2)\n\tmovl %%eax, %0"
                 : "+m"(value)
                 : "rm"(at.segment), "r"(static_cast<std::uint32_t>(at.offset))
                 : "eax", "memory");
}

// REP MOVSW and REP STOSW with ES on the target for their length, FS on the
// source; 16-bit SI, DI and CX, so the offsets wrap as the cells' do. ES's
// segment comes in a register: the push would move a stack operand.
inline void far_copy16(FarPointer to, FarPointer from, std::uint16_t cells) {
    std::uint16_t to_offset = to.offset;
    std::uint16_t from_offset = from.offset;
    asm volatile(
        "movw %w3, %%fs\n\tpushw %%es\n\tmovw %w4, %%es\n\t"
        "rep movsw %%fs:(%%si), %%es:(%%di)\n\tpopw %%es"
        : "+S"(from_offset), "+D"(to_offset), "+c"(cells)
        : "rm"(from.segment), "r"(to.segment)
        : "memory");
}

inline void far_fill16(FarPointer to, std::uint16_t value, std::uint16_t cells) {
    std::uint16_t to_offset = to.offset;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosw %%ax, %%es:(%%di)\n\tpopw %%es"
                 : "+D"(to_offset), "+c"(cells)
                 : "a"(value), "r"(to.segment)
                 : "memory");
}

inline std::uint8_t port_in(std::uint16_t port) {
    std::uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

inline void port_out(std::uint16_t port, std::uint8_t value) {
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port) : "memory");
}

inline void disable_interrupts() {
    asm volatile("cli" : : : "memory");
}
inline void enable_interrupts() {
    asm volatile("sti" : : : "memory");
}
inline void wait_for_interrupt() {
    asm volatile("sti\n\thlt" : : : "memory");
}
inline void clear_direction_flag() {
    asm volatile("cld" : : : "memory");
}

inline std::uint16_t code_segment() {
    std::uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

inline void* code_segment_base() {
    return realpc_segment_base;
}

inline Registers& cpu() {
    return *realpc_current_registers;
}

// The brackets' pushes and pops act on the interrupted code's stack, as the
// record gives it.
inline void push(std::uint16_t value) {
    Registers& r = cpu();
    r.sp = static_cast<std::uint16_t>(r.sp - 2);
    far_write16(FarPointer::at(r.ss, r.sp), value);
}

inline std::uint16_t pop() {
    Registers& r = cpu();
    const std::uint16_t value = far_read16(FarPointer::at(r.ss, r.sp));
    r.sp = static_cast<std::uint16_t>(r.sp + 2);
    return value;
}

inline void interrupt(std::uint8_t number, Registers& regs) {
    realpc_interrupt(number, &regs);
}

inline void call_as_interrupt(FarPointer target, Registers& regs) {
    realpc_call_far(real::packed(target), &regs, 0);
}

inline void far_call(FarPointer target, Registers& regs) {
    realpc_call_far(real::packed(target), &regs, 2);
}

[[noreturn]] inline void far_return_to(FarPointer target) {
    realpc_far_return(real::packed(target));
}

}  // namespace platform
