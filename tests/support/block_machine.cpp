/*
 * Puts the program image into a virtual machine's memory and sets up the registers and prefix
 * around it, so that a test can call one routine or run the whole start. Addresses derive from
 * segment_, which load_copy_at moves to a new copy. block() and transient() are views of the laid
 * bytes, so a test and the routines under test share one state. Handlers have to be stood at their
 * offsets before an interrupt goes through a vector that hook() points there. run() ends when the
 * program's exit arrives as a thrown ProgramEnd.
 */
#include "tests/support/block_machine.h"

#include <vector>

#include "cmdline/program_description.h"
#include "cmdline/program_image.h"
#include "cmdline/program_start.h"
#include "pc/hook_routine.h"

namespace quorvel_test {

BlockOnMachine::BlockOnMachine(pc::Machine& machine, std::uint16_t block_segment)
    : machine_(machine), segment_(block_segment) {
    machine_.make_active();
    load_copy_at(block_segment);
    machine_.cpu.ss = test_stack_segment;
    machine_.cpu.sp = test_stack_top;
    // Bit 9 lets interrupts in; bit 1 is always set on this processor.
    machine_.cpu.flags = 0x0202;
}

void BlockOnMachine::load_copy_at(std::uint16_t block_segment) {
    // Set first, since the image, the prefix and the tail below are all placed by it. An earlier
    // copy stays in memory where it was.
    segment_ = block_segment;
    lay_image();
    // DOS keeps the segment of a program's environment at 2Ch of its prefix.
    machine_.memory.write16(platform::FarPointer::at(prefix_segment(), 0x2C),
                            test_environment_segment);
    set_tail("");
    machine_.cpu.cs = segment_;
    machine_.cpu.ip = 0;
    machine_.cpu.ds = prefix_segment();
    machine_.cpu.es = prefix_segment();
}

quorvel::ResidentBlock& BlockOnMachine::block() {
    // The reference stays with the copy it was taken from; after load_copy_at, call again for the
    // new one.
    return *reinterpret_cast<quorvel::ResidentBlock*>(
        machine_.memory.host(platform::FarPointer::at(segment_, 0).linear()));
}

quorvel::TransientBlock& BlockOnMachine::transient() {
    return *reinterpret_cast<quorvel::TransientBlock*>(machine_.memory.host(
        platform::FarPointer::at(segment_, quorvel::transient_offset).linear()));
}

void BlockOnMachine::lay_image() {
    std::vector<std::uint8_t> image(quorvel::program_image_size);
    quorvel::build_program_image(image.data());
    machine_.memory.copy_in(platform::FarPointer::at(segment_, 0).linear(), image.data(),
                            static_cast<std::uint32_t>(image.size()));
}

void BlockOnMachine::clear_entry_jump() {
    quorvel::ResidentBlock& b = block();
    b.run_flags = 0;
    b.reserved_after_run_flags[0] = 0;
    b.reserved_after_run_flags[1] = 0;
}

void BlockOnMachine::set_tail(std::string_view text) {
    const std::uint16_t psp = prefix_segment();
    // All 128 bytes are cleared, so a short tail leaves nothing of a longer one before it.
    machine_.memory.fill(platform::FarPointer::at(psp, 0x80).linear(), 0x80, 0);
    // The length byte, 126 characters and the CR fill the 128 bytes exactly; longer text is cut.
    const std::size_t length = text.size() > 126 ? 126 : text.size();
    machine_.memory.write8(platform::FarPointer::at(psp, 0x80), static_cast<std::uint8_t>(length));
    for (std::size_t i = 0; i < length; ++i) {
        machine_.memory.write8(platform::FarPointer::at(psp, static_cast<std::uint16_t>(0x81 + i)),
                               static_cast<std::uint8_t>(text[i]));
    }
    machine_.memory.write8(platform::FarPointer::at(psp, static_cast<std::uint16_t>(0x81 + length)),
                           0x0D);
}

std::string BlockOnMachine::tail_bytes() const {
    std::string bytes;
    // Reads up to the CR, not by the length byte, and stops at the end of the prefix if there is
    // no CR.
    for (std::uint16_t at = 0x81; at < 0x100; ++at) {
        const std::uint8_t c =
            machine_.memory.read8(platform::FarPointer::at(prefix_segment(), at));
        if (c == 0x0D) {
            break;
        }
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

void BlockOnMachine::stand_handlers() {
    for (const quorvel::ProgramRoutine& h : quorvel::program_routines) {
        machine_.register_routine(at(h.offset), pc::make_hook_routine(machine_, h.function),
                                  h.name);
    }
}

platform::FarPointer BlockOnMachine::hook(std::uint8_t number, std::uint16_t offset) {
    const platform::FarPointer previous = machine_.vector(number);
    machine_.set_vector(number, at(offset));
    return previous;
}

ProgramEnd BlockOnMachine::run(const std::function<void()>& program) {
    machine_.make_active();
    const platform::Registers before = machine_.cpu;
    machine_.register_routine(at(0), program, "program under test");
    ProgramEnd end{};
    try {
        machine_.jump(at(0));
        // Reached only if the program returns; an ending through DOS leaves jump() as an
        // exception.
        machine_.fault("the program came back without ending through DOS");
    } catch (const ProgramEnd& e) {
        end = e;
    }
    // Only the registers go back. Memory and vectors keep what the program did to them, for the
    // test to look at.
    machine_.cpu = before;
    return end;
}

ProgramEnd BlockOnMachine::run_start() {
    return run([] { quorvel::quorvel_start(); });
}

void BlockOnMachine::tick() {
    machine_.hardware_interrupt(0x08);
}

}  // namespace quorvel_test
