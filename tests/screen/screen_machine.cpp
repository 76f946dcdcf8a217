/*
 * Builds a virtual PC on which a test calls the resident keyboard hook and reads video memory.
 * Tests queue keys first; keyboard_call then raises INT 16h, and at each wait of the machine
 * on_idle presses one queued key. An exhausted queue ends in OutOfKeys instead of an endless wait.
 */
#include "tests/screen/screen_machine.h"

#include "cmdline/program_image.h"
#include "pc/hook_routine.h"
#include "platform/bios.h"
#include "resident/hooks.h"
#include "resident/transient_block.h"
#include "screen/keyboard_hook.h"

namespace quorvel_test {

void KeyQueue::on_idle(pc::Machine& machine) {
    ++waits;
    if (at_wait) {
        at_wait(machine);
    }
    if (keys.empty()) {
        // The fourth empty wait in a row throws. at_wait has already run, so a key it queues is
        // still taken in this wait.
        if (++empty_waits > 3) {
            throw OutOfKeys();
        }
        return;
    }
    empty_waits = 0;
    bios_.press_key(keys.front());
    keys.pop_front();
}

ScreenMachine::ScreenMachine(pc::Adapter adapter, bool with_timer)
    : BlockOnMachine(machine, block_segment), bios(machine, adapter) {
    machine.set_input_source(&input);
    machine.cpu.ip = 0x0100;
    machine.cpu.ds = program_segment;
    machine.cpu.es = program_segment;

    clear_entry_jump();
    quorvel::ResidentBlock& b = block();
    b.resident_segment = block_segment;
    b.dos_major = 5;
    b.key_read_function = 0x0000;

    stand_handlers();
    // hook returns the vector it replaced; stored as previous, it gives the handler somewhere to
    // pass on calls it does not answer.
    quorvel_test::set_previous(b, quorvel::keyboard_hook_offset,
                               hook(0x16, quorvel::keyboard_hook_offset));
    if (with_timer) {
        quorvel_test::set_previous(b, quorvel::timer_hook_offset,
                                   hook(0x1C, quorvel::timer_hook_offset));
    }
}

void ScreenMachine::type(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) {
        input.keys.push_back(k);
    }
}

void ScreenMachine::type_text(const std::string& text) {
    for (char c : text) {
        input.keys.push_back(*pc::Bios::key_for_character(static_cast<unsigned char>(c)));
    }
}

platform::Registers ScreenMachine::keyboard_call(std::uint16_t ax) {
    machine.make_active();
    // Polls of an empty buffer leave their waits counted; starting from zero keeps four such calls
    // from adding up to OutOfKeys.
    input.empty_waits = 0;
    platform::Registers r;
    r.ax = ax;
    platform::interrupt(0x16, r);
    return r;
}

std::string ScreenMachine::row_text(std::uint8_t row, std::uint8_t from, std::uint8_t count) const {
    std::string text;
    for (std::uint8_t c = 0; c < count; ++c) {
        text += static_cast<char>(bios.cell(row, static_cast<std::uint8_t>(from + c)) & 0xFF);
    }
    return text;
}

std::uint16_t ScreenMachine::video_word(std::uint16_t segment, std::uint16_t cell) const {
    return machine.memory.read16(
        platform::FarPointer::at(segment, static_cast<std::uint16_t>(2 * cell)));
}

void ScreenMachine::fill_video(std::uint16_t segment, std::uint16_t cells, std::uint16_t seed) {
    for (std::uint32_t i = 0; i < cells; ++i) {
        // Cell i gets seed + 7i modulo 65536: with seed 0100h, cell 3 at offset 6 holds 0115h. No
        // value repeats within a segment's 32768 cells.
        machine.memory.write16(platform::FarPointer::at(segment, static_cast<std::uint16_t>(2 * i)),
                               static_cast<std::uint16_t>(seed + i * 7u));
    }
}

void ScreenMachine::set_mode(std::uint8_t mode) {
    machine.make_active();
    platform::bios_set_mode(mode);
}

}  // namespace quorvel_test
