#include "tests/message/message_pc.h"

#include "platform/far_pointer.h"

namespace quorvel_test {

MessagePc::MessagePc() : BlockOnMachine(machine, block_segment) {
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
            machine.port_out(0x20, 0x20);
            machine.return_from_interrupt();
        },
        "message test INT 08h");
    machine.set_vector(0x08, timer);

    const platform::FarPointer video = platform::FarPointer::at(bios_segment, 0x0010);
    machine.register_routine(
        video, [this] { video_service(); }, "message test INT 10h");
    machine.set_vector(0x10, video);
}

void MessagePc::set_template(const char* text) {
    auto& field = block().message_text;
    std::size_t i = 0;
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

std::vector<CellWrite> MessagePc::take_writes() {
    std::vector<CellWrite> out;
    out.swap(writes_);
    return out;
}

std::string MessagePc::take_written_text() {
    std::string text;
    for (const CellWrite& w : take_writes()) {
        text.push_back(static_cast<char>(w.character));
    }
    return text;
}

void MessagePc::video_service() {
    platform::Registers& r = machine.cpu;
    const std::uint8_t page = r.bh() & 7;
    switch (r.ah()) {
        case 0x02:
            cursor_[page] = r.dx;
            break;
        case 0x03:
            r.dx = cursor_[page];
            break;
        case 0x09: {
            const std::uint8_t row = platform::Registers::high(cursor_[page]);
            const std::uint8_t column = platform::Registers::low(cursor_[page]);
            for (std::uint16_t i = 0; record_writes && i < r.cx && column + i < 256; ++i) {
                writes_.push_back(
                    CellWrite{row, static_cast<std::uint8_t>(column + i), r.al(), r.bl()});
            }
            break;
        }
        case 0x0E:
            ++teletype_calls;
            break;
        default:
            break;
    }
    machine.return_from_interrupt();
}

}  // namespace quorvel_test
