#pragma once
// What the system asks of the processor: interrupts, the flags, the stack,
// ports, and far memory. In a real build each of these is a few instructions;
// in the virtual PC each one costs machine cycles, so a timer tick may fall
// between any two of them.

#include <cstdint>

#include "platform/far_pointer.h"
#include "platform/registers.h"

namespace platform {

// Raises software interrupt `number` with `regs` loaded (AX to ES and the
// flags; SS, SP, CS and IP stay the processor's). On return `regs` holds what
// the handler left. The processor's own register file is put back afterwards,
// so a call through the seam clobbers nothing of the interrupted program.
void interrupt(std::uint8_t number, Registers& regs);

// Pushes the flags and makes a far call to `target`, whose return from
// interrupt comes back here: how a hook calls the handler it replaced.
void call_as_interrupt(FarPointer target, Registers& regs);

// Makes a plain far call to `target`, whose far return comes back here: how
// a driver's entry point is called, as the extended memory driver's is.
void far_call(FarPointer target, Registers& regs);

// Continues at `target` with a far return; used once, to reach the two-byte
// instruction that ends the installation. Never comes back.
[[noreturn]] void far_return_to(FarPointer target);

// The live register file of the processor: what enter_resident saves and
// leave_resident restores, and where the stack pointer lives.
Registers& cpu();

void disable_interrupts();
void enable_interrupts();
// Enables interrupts and sleeps until the next one comes (STI; HLT).
void wait_for_interrupt();
void clear_direction_flag();

// Near stack operations on SS:SP of the live register file.
void push(std::uint16_t value);
std::uint16_t pop();

std::uint8_t port_in(std::uint16_t port);
void port_out(std::uint16_t port, std::uint8_t value);

// Any segment, through the seam: video memory, the BIOS data area, another
// copy's block.
std::uint8_t far_read8(FarPointer at);
std::uint16_t far_read16(FarPointer at);
void far_write8(FarPointer at, std::uint8_t value);
void far_write16(FarPointer at, std::uint16_t value);

// Block moves of 16-bit cells in ascending order, the offsets stepping by
// two within their segments: `cells` cells copied from `from` to `to`, or
// `value` stored into `cells` cells from `to`. A real build makes each a
// string instruction, which an interrupt may enter between any two cells.
void far_copy16(FarPointer to, FarPointer from, std::uint16_t cells);
void far_fill16(FarPointer to, std::uint16_t value, std::uint16_t cells);

// The running routine's own segment (CS), and a near view of its first byte:
// in a real build this is simply address 0 of the data segment, which equals
// the code segment.
std::uint16_t code_segment();
void* code_segment_base();

}  // namespace platform

// The real PC's build defines the operations above inline, in the header it
// names here, so that they cost a few instructions and no call.
#ifdef QUORVEL_INLINE_SEAM
#include QUORVEL_INLINE_SEAM
#endif
