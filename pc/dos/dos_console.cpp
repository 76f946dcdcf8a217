// The DOS console: output through the BIOS teletype, input through the BIOS
// keyboard service. Input waits as a DOS console does, by polling function
// 01h until a key is there and reading it with 00h, so that a program that
// hooks the keyboard service runs while a program waits at a prompt.

#include "pc/dos/dos.h"
#include "platform/bios_data_area.h"

namespace pc {

namespace {
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t bell = 0x07;
constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t control_c = 0x03;
constexpr std::uint8_t end_of_file = 0x1A;
constexpr std::uint8_t f3_scan = 0x3D;
constexpr std::uint8_t f6_scan = 0x40;
}  // namespace

void Dos::console_output(std::uint8_t byte) {
    output_ += static_cast<char>(byte);
    const std::uint8_t page =
        machine_.memory.read8(platform::bda::field(platform::bda::active_page));
    if (byte == tab) {
        // The console expands tabs to the next multiple of eight columns.
        platform::Registers r;
        r.ax = 0x0300;
        r.bx = static_cast<std::uint16_t>(page << 8);
        const std::uint8_t column = call_bios(0x10, r).dl();
        const int spaces = 8 - (column % 8);
        for (int i = 0; i < spaces; ++i) {
            platform::Registers s;
            s.ax = 0x0E20;
            s.bx = static_cast<std::uint16_t>(page << 8 | 0x07);
            call_bios(0x10, s);
        }
        return;
    }
    platform::Registers r;
    r.ax = platform::make_word(0x0E, byte);
    r.bx = static_cast<std::uint16_t>(page << 8 | 0x07);
    call_bios(0x10, r);
}

bool Dos::console_key_ready() {
    platform::Registers r;
    r.ax = 0x0100;
    return !call_bios(0x16, r).zero();
}

void Dos::check_control_c() {
    // The next key is looked at in the BIOS's buffer itself: a status call
    // would let time run and a script go on, where DOS only glances.
    const std::uint16_t head =
        machine_.memory.read16(platform::bda::field(platform::bda::key_buffer_head));
    const std::uint16_t tail =
        machine_.memory.read16(platform::bda::field(platform::bda::key_buffer_tail));
    if (head == tail || machine_.memory.read8(platform::bda::field(head)) != control_c) {
        return;
    }
    platform::Registers r;
    r.ax = 0x0000;
    call_bios(0x16, r);
    for (const std::uint8_t byte :
         {std::uint8_t{'^'}, std::uint8_t{'C'}, carriage_return, line_feed}) {
        console_output(byte);
    }
    // Outside DOS, as DOS raises it: a handler that returns lets the call go
    // on; DOS's own ends the program.
    machine_.software_interrupt(0x23);
}

std::uint16_t Dos::console_wait_key() {
    for (;;) {
        const std::uint64_t ticks = machine_.ticks_fallen_due();
        if (console_key_ready()) {
            break;
        }
        // A BIOS whose status call lets time run has waited already.
        if (machine_.ticks_fallen_due() == ticks) {
            machine_.wait_for_input([this] {
                return machine_.memory.read16(
                           platform::bda::field(platform::bda::key_buffer_head)) !=
                       machine_.memory.read16(platform::bda::field(platform::bda::key_buffer_tail));
            });
        }
    }
    platform::Registers r;
    r.ax = 0x0000;
    return call_bios(0x16, r).ax;
}

std::uint8_t Dos::console_read_character() {
    if (pending_scan_code_) {
        const std::uint8_t scan = *pending_scan_code_;
        pending_scan_code_.reset();
        return scan;
    }
    const std::uint16_t key = console_wait_key();
    const auto character = static_cast<std::uint8_t>(key);
    if (character == 0) {
        // An extended key reads as 0, then its scan code.
        pending_scan_code_ = static_cast<std::uint8_t>(key >> 8);
    }
    return character;
}

std::uint8_t Dos::standard_input_character() {
    // A critical-error handler asks the console itself, wherever input goes.
    OpenFile* in = file_services_.file_of_handle(current_psp_, 0);
    if (in == nullptr || in->kind == OpenFileKind::console || in_critical_error()) {
        return console_read_character();
    }
    // Redirected input: a byte of the file, Ctrl-Z at its end.
    std::uint8_t byte = 0x1A;
    const platform::FarPointer scratch =
        platform::FarPointer::at(segment, static_cast<std::uint16_t>(critical_error_offset - 2));
    const DosResult<std::uint16_t> read = file_services_.read(current_psp_, 0, scratch, 1);
    if (read.ok() && read.value() == 1) {
        byte = machine_.memory.read8(scratch);
    }
    return byte;
}

void Dos::standard_output(std::uint8_t byte) {
    OpenFile* out = file_services_.file_of_handle(current_psp_, 1);
    if (out == nullptr || out->kind == OpenFileKind::console || in_critical_error()) {
        console_output(byte);
        return;
    }
    const platform::FarPointer scratch =
        platform::FarPointer::at(segment, static_cast<std::uint16_t>(critical_error_offset - 2));
    machine_.memory.write8(scratch, byte);
    (void)file_services_.write(current_psp_, 1, scratch, 1);
}

std::string Dos::console_line(std::size_t limit) {
    // The line editor: characters echo, Backspace takes one back, Esc
    // starts the line again, F3 brings back the rest of the last line, and
    // F6 or Ctrl-Z puts in the end-of-file mark, shown as ^Z.
    std::string line;
    for (;;) {
        const std::uint16_t key = console_wait_key();
        const auto ch = static_cast<std::uint8_t>(key);
        const auto scan = static_cast<std::uint8_t>(key >> 8);
        if (ch == carriage_return) {
            console_output(carriage_return);
            break;
        }
        if (ch == control_c) {
            console_output('^');
            console_output('C');
            console_output(carriage_return);
            console_output(line_feed);
            line.clear();
            return std::string(1, static_cast<char>(control_c));
        }
        if (ch == backspace) {
            if (!line.empty()) {
                // ^Z took two columns.
                const int columns = line.back() == static_cast<char>(end_of_file) ? 2 : 1;
                line.pop_back();
                for (int i = 0; i < columns; ++i) {
                    console_output(backspace);
                    console_output(' ');
                    console_output(backspace);
                }
            }
            continue;
        }
        if (ch == escape) {
            console_output('\\');
            console_output(carriage_return);
            console_output(line_feed);
            line.clear();
            continue;
        }
        if (ch == 0 && scan == f3_scan) {
            while (line.size() < last_line_.size() && line.size() < limit) {
                const char c = last_line_[line.size()];
                line += c;
                console_output(static_cast<std::uint8_t>(c));
            }
            continue;
        }
        if ((ch == 0 && scan == f6_scan) || ch == end_of_file) {
            if (line.size() >= limit) {
                console_output(bell);
                continue;
            }
            line += static_cast<char>(end_of_file);
            console_output('^');
            console_output('Z');
            continue;
        }
        // Other extended keys do nothing here; E0h with scan code 0 is the
        // character alpha typed on the keypad.
        if (ch == 0 || (ch == 0xE0 && scan != 0)) {
            continue;
        }
        if (line.size() >= limit) {
            console_output(bell);
            continue;
        }
        line += static_cast<char>(ch);
        console_output(ch);
    }
    last_line_ = line;
    return line;
}

void Dos::buffered_input(platform::FarPointer buffer) {
    const std::uint8_t size = machine_.memory.read8(buffer);
    if (size == 0) {
        return;
    }
    std::string line = console_line(size - 1u);
    if (line.size() == 1 && line[0] == static_cast<char>(control_c)) {
        line.clear();  // Ctrl-C gives an empty line
    }
    machine_.memory.write8(buffer.plus(1), static_cast<std::uint8_t>(line.size()));
    for (std::size_t i = 0; i < line.size(); ++i) {
        machine_.memory.write8(buffer.plus(static_cast<std::uint16_t>(2 + i)),
                               static_cast<std::uint8_t>(line[i]));
    }
    machine_.memory.write8(buffer.plus(static_cast<std::uint16_t>(2 + line.size())),
                           carriage_return);
}

void Dos::function_console(std::uint8_t function) {
    platform::Registers& c = machine_.cpu;
    switch (function) {
        case 0x01: {  // keyboard input with echo
            const std::uint8_t ch = standard_input_character();
            if (ch != 0) {
                standard_output(ch);
            }
            c.set_al(ch);
            return;
        }
        case 0x02:  // display output
            standard_output(c.dl());
            return;
        case 0x06:  // direct console I/O
            if (c.dl() != 0xFF) {
                standard_output(c.dl());
                return;
            }
            if (!pending_scan_code_ && !console_key_ready()) {
                c.set_al(0);
                c.set_flag(platform::zero_flag, true);
                return;
            }
            c.set_al(console_read_character());
            c.set_flag(platform::zero_flag, false);
            return;
        case 0x07:  // direct input without echo
        case 0x08:  // input without echo
            c.set_al(standard_input_character());
            return;
        case 0x09: {  // display string ending in "$"
            const platform::FarPointer text = platform::FarPointer::at(c.ds, c.dx);
            for (std::uint16_t i = 0; i < 0xFFFF; ++i) {
                const std::uint8_t b = machine_.memory.read8(text.plus(i));
                if (b == '$') {
                    break;
                }
                standard_output(b);
            }
            c.set_al('$');
            return;
        }
        case 0x0A:  // buffered keyboard input
            buffered_input(platform::FarPointer::at(c.ds, c.dx));
            return;
        case 0x0B:  // input status
            c.set_al(pending_scan_code_ || console_key_ready() ? 0xFF : 0x00);
            return;
        case 0x0C: {  // flush the key buffer, then an input function
            pending_scan_code_.reset();
            while (console_key_ready()) {
                platform::Registers r;
                r.ax = 0x0000;
                call_bios(0x16, r);
            }
            const std::uint8_t then = c.al();
            if (then == 0x01 || then == 0x06 || then == 0x07 || then == 0x08 || then == 0x0A) {
                function_console(then);
            } else {
                c.set_al(0);
            }
            return;
        }
        default:
            c.set_al(0);
            return;
    }
}

}  // namespace pc
