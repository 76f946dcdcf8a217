/*
 * Joins the machine, the resident block and the recording video service into one fixture and gives
 * it a timer interrupt of its own. The constructor points vector 08h at a routine that steps the
 * tick count through ticks() and set_ticks(), so tests and the interrupt work on the same two
 * words of machine memory.
 */
#include "tests/message/message_pc.h"

#include "platform/far_pointer.h"

namespace quorvel_test {

MessagePc::MessagePc()
    : BlockOnMachine(machine, block_segment),
      RecordingVideo(machine, platform::FarPointer::at(bios_segment, 0x0010)) {
    machine.cpu.ds = block_segment;
    machine.cpu.es = block_segment;
    machine.cpu.sp = 0xFFFE;

    const platform::FarPointer timer = platform::FarPointer::at(bios_segment, 0x0008);
    machine.register_routine(
        timer,
        [this] {
            set_ticks(ticks() + 1);
            if (on_tick) {
                on_tick();
            }
            // On a PC the interrupt controller holds back further timer interrupts until it gets
            // this end-of-interrupt command, so it goes out before the return.
            machine.port_out(0x20, 0x20);
            machine.return_from_interrupt();
        },
        "message test INT 08h");
    machine.set_vector(0x08, timer);
}

void MessagePc::set_template(const char* text) {
    auto& field = block().message_text;
    std::size_t i = 0;
    // One byte is kept for the terminator, so a longer text is cut to sizeof field - 1 characters.
    for (; text[i] != 0 && i + 1 < sizeof field; ++i) {
        field[i] = static_cast<std::uint8_t>(text[i]);
    }
    field[i] = 0;
    block().expand_flags = 0;
}

void MessagePc::set_clock(std::uint8_t hour, std::uint8_t minute) {
    block().clock_hour = hour;
    block().clock_minute = minute;
}

void MessagePc::set_ticks(std::uint32_t count) {
    machine.memory.write16(platform::FarPointer::at(0x40, 0x6C), static_cast<std::uint16_t>(count));
    machine.memory.write16(platform::FarPointer::at(0x40, 0x6E),
                           static_cast<std::uint16_t>(count >> 16));
}

std::uint32_t MessagePc::ticks() const {
    return machine.memory.read16(platform::FarPointer::at(0x40, 0x6C)) |
           (static_cast<std::uint32_t>(machine.memory.read16(platform::FarPointer::at(0x40, 0x6E)))
            << 16);
}

}  // namespace quorvel_test
