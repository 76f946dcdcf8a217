/*
 * Wraps the interrupts of a running DOS program as C++ calls: a method loads registers, copies
 * text through machine memory and sends the call down through call(). The constructor takes both
 * segments from the live CPU, so it has to run before anything changes CS or DS; later addresses
 * are built on those two values. The buffers sit at fixed offsets and are shared, so a second
 * print or read_line overwrites what the first left there.
 */
#include "pc/programs/program_context.h"

#include <cstdio>

#include "platform/bios_data_area.h"

namespace pc {

ProgramContext::ProgramContext(Machine& machine)
    : machine_(machine), psp_(machine.cpu.ds), own_(machine.cpu.cs) {
    // The disk transfer area lives in the own segment, away from the tail.
    platform::Registers r;
    // The transfer area starts out at offset 80h of the prefix, the very bytes command_tail()
    // reads, so a directory search before this call would overwrite the arguments.
    r.ax = 0x1A00;
    r.ds = own_;
    r.dx = search_block;
    dos(r);
}

platform::Registers ProgramContext::call(std::uint8_t number, platform::Registers regs) {
    return machine_.call_interrupt(number, regs);
}

std::string ProgramContext::command_tail() const {
    const platform::FarPointer length = platform::FarPointer::at(psp_, 0x80);
    const std::uint8_t n = machine_.memory.read8(length);
    std::string tail;
    // The tail's text runs from 81h to FFh, which is 127 bytes; the second limit keeps a larger
    // length byte from reading past the prefix.
    for (std::uint16_t i = 0; i < n && i < 127; ++i) {
        const std::uint8_t b = machine_.memory.read8(
            platform::FarPointer::at(psp_, static_cast<std::uint16_t>(0x81 + i)));
        if (b == 0x0D) {
            break;
        }
        tail += static_cast<char>(b);
    }
    return tail;
}

void ProgramContext::print(std::string_view text) {
    // 5000 characters go out as 2048, 2048 and 904. An empty text makes no call, since function
    // 40h with CX zero would truncate a redirected file.
    while (!text.empty()) {
        const std::size_t n = std::min<std::size_t>(text.size(), text_buffer_size);
        machine_.memory.copy_in(platform::FarPointer::at(own_, text_buffer).linear(), text.data(),
                                static_cast<std::uint32_t>(n));
        platform::Registers r;
        r.ax = 0x4000;
        r.bx = 1;
        r.cx = static_cast<std::uint16_t>(n);
        r.ds = own_;
        r.dx = text_buffer;
        dos(r);
        text.remove_prefix(n);
    }
}

std::string ProgramContext::read_line(std::uint8_t max_length) {
    const platform::FarPointer buffer = platform::FarPointer::at(own_, line_buffer);
    // DOS counts the CR in this size: 127 characters give 128, and with the two leading bytes the
    // buffer takes 130.
    machine_.memory.write8(buffer, static_cast<std::uint8_t>(max_length + 1));
    platform::Registers r;
    r.ax = 0x0A00;
    r.ds = own_;
    r.dx = line_buffer;
    dos(r);
    const std::uint8_t n = machine_.memory.read8(buffer.plus(1));
    std::string line;
    for (std::uint16_t i = 0; i < n; ++i) {
        line += static_cast<char>(
            machine_.memory.read8(buffer.plus(static_cast<std::uint16_t>(2 + i))));
    }
    print("\n");
    return line;
}

std::uint8_t ProgramContext::read_character() {
    platform::Registers r;
    r.ax = 0x0800;
    return dos(r).al();
}

std::uint16_t ProgramContext::bios_read_key(std::uint8_t function) {
    platform::Registers r;
    r.ax = static_cast<std::uint16_t>(function << 8);
    return call(0x16, r).ax;
}

bool ProgramContext::bios_key_ready(std::uint8_t function, std::uint16_t* key) {
    platform::Registers r;
    r.ax = static_cast<std::uint16_t>(function << 8);
    const platform::Registers result = call(0x16, r);
    // Filled in whether or not a key waits, so it means something only when the result is true.
    // The status call leaves the key in the buffer.
    if (key != nullptr) {
        *key = result.ax;
    }
    return !result.zero();
}

void ProgramContext::idle(std::uint64_t ticks_before_poll) {
    if (machine_.ticks_fallen_due() != ticks_before_poll) {
        return;  // the BIOS let time run while it was polled
    }
    machine_.wait_for_input([this] { return key_in_buffer(); });
}

void ProgramContext::keep_only_own_memory() {
    // The stack has to move before the block shrinks, or it could lie in memory that DOS hands to
    // the next program.
    machine_.cpu.ss = own_;
    machine_.cpu.sp = stack_top;
    platform::Registers shrink;
    shrink.ax = 0x4A00;
    shrink.es = psp_;
    // Counted from the prefix: 3000h + 100h bytes are 310h paragraphs.
    shrink.bx = static_cast<std::uint16_t>((memory_bytes + 0x100) / 16);
    dos(shrink);
}

bool ProgramContext::key_in_buffer() const {
    return machine_.memory.read16(platform::bda::field(platform::bda::key_buffer_head)) !=
           machine_.memory.read16(platform::bda::field(platform::bda::key_buffer_tail));
}

void ProgramContext::put_string(std::uint16_t offset, std::string_view text) {
    const platform::FarPointer at = platform::FarPointer::at(own_, offset);
    for (std::size_t i = 0; i < text.size(); ++i) {
        machine_.memory.write8(at.plus(static_cast<std::uint16_t>(i)),
                               static_cast<std::uint8_t>(text[i]));
    }
    // The zero makes the string one byte longer than its text, so path_a holds 127 characters
    // before path_b begins.
    machine_.memory.write8(at.plus(static_cast<std::uint16_t>(text.size())), 0);
}

std::string ProgramContext::get_string(std::uint16_t offset, std::size_t limit) const {
    std::string text;
    for (std::size_t i = 0; i < limit; ++i) {
        const std::uint8_t b = machine_.memory.read8(
            platform::FarPointer::at(own_, static_cast<std::uint16_t>(offset + i)));
        if (b == 0) {
            break;
        }
        text += static_cast<char>(b);
    }
    return text;
}

void ProgramContext::exit(std::uint8_t code) {
    platform::Registers r;
    r.ax = static_cast<std::uint16_t>(0x4C00 | code);
    dos(r);
    machine_.fault("DOS came back from function 4Ch");
}

}  // namespace pc
