/*
 * Runs pieces of the program on an emulated PC whose BIOS and DOS services are small C++ routines
 * that record what they receive and answer from fields the test has set. The constructor hooks
 * them to their interrupt vectors, and code started through run reaches them there, with
 * machine.cpu carrying arguments and results. A service that returns finishes with an interrupt
 * return, while one that ends the program throws ProgramEnded, which run turns into a RunEnd.
 * Keys, video mode and a resident copy must be set up before run; recorded text and cells are read
 * after it.
 */
#include "tests/cmdline/cmdline_machine.h"

#include <cstring>

#include "cmdline/program_image.h"
#include "cmdline/scanner.h"

namespace quorvel_test {

namespace {

constexpr std::uint32_t shift_flags_address = 0x417;

// Unwinds the program from inside a service that must not return to its caller; run catches it and
// passes on the end it holds.
struct ProgramEnded {
    RunEnd end;
};

}  // namespace

CmdlineMachine::CmdlineMachine() : BlockOnMachine(machine, own_segment) {
    clear_entry_jump();
    for (auto& row : screen_) {
        for (auto& c : row) {
            // A blank in the low byte and attribute 07h in the high byte, as in colour text
            // memory.
            c = 0x0720;
        }
    }

    const struct {
        std::uint8_t number;
        void (CmdlineMachine::*service)();
    } services[] = {{0x10, &CmdlineMachine::video},    {0x11, &CmdlineMachine::equipment},
                    {0x16, &CmdlineMachine::keyboard}, {0x1A, &CmdlineMachine::time_of_day},
                    {0x21, &CmdlineMachine::dos},      {0x27, &CmdlineMachine::stay_resident}};
    for (const auto& s : services) {
        // The interrupt number doubles as the offset, so no two services share an address: 21h
        // lies at stand_in_segment:0021h.
        const platform::FarPointer at = platform::FarPointer::at(stand_in_segment, s.number);
        auto service = s.service;
        machine.register_routine(
            at, [this, service] { (this->*service)(); }, "stand-in");
        machine.set_vector(s.number, at);
    }
}

void CmdlineMachine::set_scroll_lock(bool on) {
    std::uint8_t flags = machine.memory.read8(shift_flags_address);
    // Bit 4 is Scroll Lock; the other shift flags keep their values.
    flags = static_cast<std::uint8_t>(on ? (flags | 0x10) : (flags & ~0x10));
    machine.memory.write8(shift_flags_address, flags);
}

std::string CmdlineMachine::row_text(int row, int column, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += static_cast<char>(screen_[row][column + i] & 0xFF);
    }
    return text;
}

// Copies just the leading ResidentBlock part of a freshly built image, clears its run flags, and
// records its segment in the transient block. Call it before scan when a test needs a resident
// copy.
void CmdlineMachine::make_resident_copy() {
    std::vector<std::uint8_t> image(quorvel::program_image_size);
    quorvel::build_program_image(image.data());
    machine.memory.copy_in(static_cast<std::uint32_t>(resident_segment) << 4, image.data(),
                           static_cast<std::uint32_t>(sizeof(quorvel::ResidentBlock)));
    resident().run_flags = 0;
    resident().reserved_after_run_flags[0] = 0;
    resident().reserved_after_run_flags[1] = 0;
    transient().first_copy_segment = resident_segment;
}

quorvel::ResidentBlock& CmdlineMachine::resident() {
    // This refers straight into machine memory, so writes through it change the copy the program
    // sees.
    return *reinterpret_cast<quorvel::ResidentBlock*>(
        machine.memory.host(static_cast<std::uint32_t>(resident_segment) << 4));
}

std::vector<std::uint8_t> CmdlineMachine::resident_bytes() const {
    std::vector<std::uint8_t> bytes(sizeof(quorvel::ResidentBlock));
    machine.memory.copy_out(static_cast<std::uint32_t>(resident_segment) << 4, bytes.data(),
                            static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

RunEnd CmdlineMachine::run(const std::function<void()>& program) {
    machine.make_active();
    machine.cpu = platform::Registers{};
    machine.cpu.cs = own_segment;
    // The prefix lies 10h paragraphs, or 256 bytes, below the code.
    machine.cpu.ds = machine.cpu.es = static_cast<std::uint16_t>(own_segment - 0x10);
    machine.cpu.ss = test_stack_segment;
    machine.cpu.sp = test_stack_top;
    RunEnd end;
    try {
        program();
        // Reached when the program comes back by itself; exit_code then stays -1. KeysRanOut is
        // not caught here and passes on to the test.
        end.kind = RunEnd::Kind::returned;
    } catch (const ProgramEnded& ended) {
        end = ended.end;
    }
    // A throw leaves the registers as they were in the middle of a service, so code segment and
    // stack are set back.
    machine.cpu.cs = own_segment;
    machine.cpu.ss = test_stack_segment;
    machine.cpu.sp = test_stack_top;
    return end;
}

RunEnd CmdlineMachine::scan(std::string_view tail) {
    set_tail(tail);
    std::uint16_t first = 0x81;
    // The tail begins at offset 81h of the prefix, so " M" gives 82h. The cast keeps bytes above
    // 7Fh from counting as negative and being skipped.
    while (first - 0x81 < static_cast<int>(tail.size()) &&
           static_cast<std::uint8_t>(tail[first - 0x81]) <= 0x20) {
        ++first;
    }
    return run([first] { quorvel::scan_options(first); });
}

void CmdlineMachine::video() {
    platform::Registers& r = machine.cpu;
    switch (r.ah()) {
        case 0x00:
            modes_set.push_back(r.al());
            video_mode = r.al();
            break;
        case 0x02:
            cursor_row = r.dh();
            cursor_column = r.dl();
            break;
        case 0x06:
            // Both corners belong to the window, and the whole of it is blanked whatever line
            // count AL holds.
            for (int row = r.ch(); row <= r.dh() && row < rows; ++row) {
                for (int column = r.cl(); column <= r.dl() && column < 80; ++column) {
                    screen_[row][column] = static_cast<std::uint16_t>((r.bh() << 8) | ' ');
                }
            }
            break;
        case 0x0E: {
            const char c = static_cast<char>(r.al());
            teletype += c;
            teletype_bx.push_back(r.bx);
            if (c == '\r') {
                cursor_column = 0;
            } else if (c == '\n') {
                // Nothing wraps at column 80: later characters are still recorded in teletype but
                // not drawn. A drawn character keeps the attribute of its cell.
                ++cursor_row;
            } else if (cursor_row < rows && cursor_column < 80) {
                std::uint16_t& cell = screen_[cursor_row][cursor_column];
                cell = static_cast<std::uint16_t>((cell & 0xFF00) | r.al());
                ++cursor_column;
            }
            break;
        }
        case 0x0F:
            r.ax = static_cast<std::uint16_t>((columns << 8) | video_mode);
            r.set_bh(page);
            break;
        case 0x12:
            break;  // BL stays 10h: no EGA
        default:
            break;
    }
    machine.return_from_interrupt();
}

void CmdlineMachine::keyboard() {
    platform::Registers& r = machine.cpu;
    if (r.ah() == 0x00 || r.ah() == 0x10) {
        // Recorded before the check for a key, so the read that runs out of keys is logged too.
        key_functions.push_back(r.ax);
        if (keys.empty()) {
            throw KeysRanOut{};
        }
        r.ax = keys.front();
        keys.pop_front();
    }
    machine.return_from_interrupt();
}

void CmdlineMachine::time_of_day() {
    // A fixed tick count, 00123456h in CX:DX, keeps runs repeatable.
    machine.cpu.cx = 0x0012;
    machine.cpu.dx = 0x3456;
    machine.cpu.ax = 0;
    machine.return_from_interrupt();
}

void CmdlineMachine::equipment() {
    machine.cpu.ax = 0x0021;
    machine.return_from_interrupt();
}

void CmdlineMachine::stay_resident() {
    throw ProgramEnded{RunEnd{RunEnd::Kind::installed, 0}};
}

void CmdlineMachine::dos() {
    platform::Registers& r = machine.cpu;
    switch (r.ah()) {
        case 0x09: {
            std::uint16_t offset = r.dx;
            // The guard ends the loop after one full segment if there is no '$'; offset wraps at
            // 16 bits.
            for (int guard = 0; guard < 0x10000; ++guard, ++offset) {
                const std::uint8_t c = machine.memory.read8(platform::FarPointer::at(r.ds, offset));
                if (c == '$') {
                    break;
                }
                printed += static_cast<char>(c);
            }
            break;
        }
        case 0x4C:
            throw ProgramEnded{RunEnd{RunEnd::Kind::exit, r.al()}};
        case 0x31:
            throw ProgramEnded{RunEnd{RunEnd::Kind::installed, 0}};
        case 0x35:
            r.bx = 0;
            r.es = 0;
            break;
        case 0x2C:
            r.cx = 0x0C00;
            r.dx = 0;
            break;
        case 0x2A:
            r.cx = 1989;
            // DH is the month and DL the day: 5 January.
            r.dx = 0x0105;
            break;
        case 0x30:
            r.ax = 5;
            break;
        default:
            break;
    }
    // Clear carry reports success, also for functions not handled above. It has to be passed into
    // the returned flags, because an interrupt return restores the caller's saved ones.
    r.set_flag(platform::carry_flag, false);
    machine.return_from_interrupt_with_flags(platform::carry_flag);
}

}  // namespace quorvel_test
