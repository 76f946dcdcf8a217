/*
 * Runs a script against the virtual PC in steps, one each time the machine reports that it is
 * idle. run_commands carries out commands until one has to wait, for keys to be read or for time
 * to pass, and then returns so that the PC can go on; the members keep the place in the script
 * between calls. When no commands are left, on_idle ends the session by an exception, and a reboot
 * command leaves by another. The printing commands take what they show from the BIOS, DOS or
 * memory at that moment and write it to out_.
 */
#include "app/script_runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/bios_keys.h"
#include "app/cp437.h"
#include "app/display_memory_compare.h"
#include "app/pc_screen.h"
#include "app/resident_fields.h"
#include "app/terminal_frame.h"
#include "pc/bios/bios.h"
#include "pc/bios/vbe.h"
#include "pc/dos/dos.h"
#include "pc/dos/mouse_driver.h"
#include "pc/hex.h"
#include "pc/virtual_pc.h"
#include "platform/registers.h"

namespace app {

// Mode, page and columns are there for each mode; the other parts are added only when they differ
// from the usual state, so a plain text mode gives a short line.
std::string video_line(const pc::Bios& bios) {
    const pc::VideoView view = bios.video_view();
    std::string line = "mode " + pc::hex2(view.mode) + "h page " + std::to_string(view.page) +
                       " columns " + std::to_string(view.columns);
    if (view.vbe_mode != 0) {
        line += " vbe " + pc::hex4(view.vbe_mode) + "h";
        line += view.vbe_linear ? " linear" : " bank " + std::to_string(view.bank);
        const pc::Video& video = bios.video();
        if (video.display_x() != 0 || video.display_y() != 0) {
            line += " start " + std::to_string(video.display_x()) + "," +
                    std::to_string(video.display_y());
        }
    }
    if (bios.adapter() == pc::Adapter::vga && bios.video().planes().screen_off()) {
        line += " screen off";
    }
    const pc::Vbe* vbe = bios.video().vbe();
    if (vbe != nullptr && vbe->power() != pc::MonitorPower::on) {
        line += " monitor " + std::string(pc::monitor_power_name(vbe->power()));
    }
    return line;
}

// Turns DOS line ends into single newlines and drops a carriage return that stands alone, so the
// text behind it follows on and does not overwrite the line. "A", CR, LF, "B", CR, "C" becomes
// "A", newline, "BC".
std::string output_as_text(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(bytes[i]);
        if (c == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                text += '\n';
                ++i;
            }
        } else if (c == '\n') {
            text += '\n';
        } else if (c == '\t') {
            text += '\t';
        } else if (c != 0x07) {
            // The bell (07h) has no place in the text and is left out; other control codes go
            // through the CP437 table like any character.
            append_cp437_as_utf8(text, c);
        }
    }
    return text;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, pc::Bios& bios, pc::Dos& dos,
                           std::ostream& out)
    : commands_(std::move(commands)), bios_(bios), dos_(dos), out_(out) {}

void ScriptRunner::feed_keys() {
    // A key leaves the queue only after the BIOS has taken it. A refused key stays in front, so
    // the order holds and the next call tries it again.
    while (!pending_keys_.empty() && bios_.press_key(pending_keys_.front())) {
        pending_keys_.pop_front();
    }
}

void ScriptRunner::on_idle(pc::Machine& machine) {
    if (!run_commands(machine)) {
        // The throw skips the flush at the end, so what the last commands wrote is flushed here.
        out_.flush();
        throw pc::SessionEnded{"the script ended"};
    }
    out_.flush();
}

// Returns true while the script has something to wait for and false when it is finished. The order
// of the checks matters: unread keys hold up everything, then a running wait, and only then comes
// the next command or the end.
bool ScriptRunner::run_commands(pc::Machine& machine) {
    for (;;) {
        const std::uint64_t now = machine.ticks_fallen_due();
        // Keys first: the next command waits until every key is read.
        if (!pending_keys_.empty() || !bios_.key_buffer_empty()) {
            feed_keys();
            // The time starts when unread keys are first seen and is not restarted as single keys
            // are read, so the patience covers the whole typed text.
            if (!keys_unread_since_tick_) {
                keys_unread_since_tick_ = now;
            }
            if (now - *keys_unread_since_tick_ < unread_keys_patience_ticks) {
                return true;
            }
            std::cerr << "quorvel-pc: the PC left keys unread for "
                      << unread_keys_patience_ticks / 1093 << " virtual minutes; going on\n";
            // Drops only the keys still queued here; those already in the BIOS's buffer stay
            // there.
            pending_keys_.clear();
        }
        keys_unread_since_tick_.reset();
        if (wait_until_tick_) {
            if (now < *wait_until_tick_) {
                return true;
            }
            wait_until_tick_.reset();
        }
        // Tested after the keys and the wait, so a script that ends in `type` or `wait` still has
        // its keys read and its time pass before the session ends.
        if (next_ >= commands_.size()) {
            return false;
        }
        // next_ moves on before the command runs, because execute can leave by an exception: a
        // reboot must not be found again as the next command.
        execute(commands_[next_++], machine);
    }
}

void ScriptRunner::execute(const ScriptCommand& command, pc::Machine& machine) {
    switch (command.verb) {
        case ScriptVerb::type:
            for (const PcKey& key : command.keys) {
                // Checked when the script was read: every key has a value.
                if (auto value = bios_key_value(key)) {
                    pending_keys_.push_back(*value);
                }
            }
            // Feeds what fits at once; run_commands feeds the rest while the PC reads.
            feed_keys();
            break;
        case ScriptVerb::wait:
            // Stored as the tick at which the wait ends, not as a count: at tick 1000, a wait of
            // 90 ticks is over once the clock shows 1090 or more.
            wait_until_tick_ = machine.ticks_fallen_due() + command.ticks;
            break;
        case ScriptVerb::screen:
            print_screen();
            break;
        case ScriptVerb::attrs:
            print_attributes(command.row);
            break;
        case ScriptVerb::cursor:
            print_cursor();
            break;
        case ScriptVerb::video:
            print_video();
            break;
        case ScriptVerb::output:
            print_output();
            break;
        case ScriptVerb::field:
            print_field(command.argument, machine);
            break;
        case ScriptVerb::block:
            print_block(machine);
            break;
        case ScriptVerb::file:
            print_file(command.argument);
            break;
        case ScriptVerb::beeps:
            print_beeps();
            break;
        case ScriptVerb::exitcode:
            out_ << dos_.last_exit_code() << '\n';
            break;
        case ScriptVerb::scrolllock:
            bios_.set_scroll_lock(command.on);
            break;
        case ScriptVerb::vram:
            save_or_compare_display_memory(command.on);
            break;
        case ScriptVerb::mouse:
            if (mouse_ == nullptr) {
                out_ << "no mouse driver (--no-mouse)\n";
                break;
            }
            // The pointer moves before the buttons change, so a press falls on the new cell.
            mouse_->move_to_cell(static_cast<std::uint16_t>(command.column),
                                 static_cast<std::uint16_t>(command.row));
            mouse_->set_buttons(command.buttons);
            break;
        case ScriptVerb::reboot:
            // Keys not yet fed belong to the PC before the restart and would otherwise be typed
            // into the new one.
            pending_keys_.clear();
            throw pc::RestartRequested{};
    }
}

void ScriptRunner::save_or_compare_display_memory(bool save) {
    if (save) {
        // Each save replaces the one before it, and a later compare is made against the latest.
        display_memory_saved_ = bios_.video().display_memory();
        video_state_saved_ = see_video_state(bios_.video());
        return;
    }
    // The VBE mode is tested first, because an adapter of EGA class can be in one and would
    // otherwise be compared by planes.
    const MemoryPieces pieces = bios_.video().vbe_mode() != 0               ? MemoryPieces::banks
                                : pc::is_ega_class(bios_.video().adapter()) ? MemoryPieces::planes
                                                                            : MemoryPieces::window;
    for (const std::string& line :
         compare_display_memory(display_memory_saved_, bios_.video().display_memory(), pieces)) {
        out_ << line << '\n';
    }
    for (const std::string& line :
         compare_video_state(video_state_saved_, see_video_state(bios_.video()))) {
        out_ << line << '\n';
    }
}

void ScriptRunner::print_screen() {
    std::vector<std::string> lines = screen_text_lines(take_snapshot(bios_));
    // Blank rows at the bottom say nothing; the rows above keep their places.
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    for (const std::string& line : lines) {
        out_ << line << '\n';
    }
}

void ScriptRunner::print_attributes(int row) {
    // Taken from the snapshot, so a dark screen shows 00 for each cell, whatever video memory
    // holds.
    const ScreenSnapshot s = take_snapshot(bios_);
    if (s.kind == ScreenKind::graphics) {
        out_ << "no attributes in graphics mode " << pc::hex2(s.mode) << "h\n";
        return;
    }
    // Rows count from 0: a screen of 25 rows has 0 to 24.
    if (row >= s.rows) {
        out_ << "no row " << row << " (the screen has " << s.rows << ")\n";
        return;
    }
    std::string line;
    for (int column = 0; column < s.columns; ++column) {
        if (column > 0) {
            line += ' ';
        }
        line += pc::hex2(static_cast<std::uint8_t>(s.cell(row, column) >> 8));
    }
    out_ << line << '\n';
}

void ScriptRunner::print_cursor() {
    const pc::VideoView view = bios_.video_view();
    // The casts make sure that byte-sized values print as numbers, not as characters.
    out_ << "row " << int(view.cursor_row) << " column " << int(view.cursor_column) << '\n';
}

void ScriptRunner::print_video() {
    out_ << video_line(bios_) << '\n';
}

void ScriptRunner::print_output() {
    std::string text = output_as_text(dos_.take_output());
    // Closes an unfinished last line, so the next command's output starts on its own line; empty
    // output adds nothing.
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    out_ << text;
}

void ScriptRunner::print_field(const std::string& name, pc::Machine& machine) {
    // The name is looked up first, so an unknown one is reported even when no copy is resident.
    const auto field = find_resident_field(name);
    if (!field) {
        out_ << "no field " << name << '\n';
        return;
    }
    // Looked up anew for each command, as the copy can come, go or move while the PC runs.
    const std::optional<std::uint16_t> segment = find_resident_copy(machine);
    if (!segment) {
        out_ << "no resident copy\n";
        return;
    }
    out_ << field_value_text(*field, [&](std::uint16_t offset) {
        return machine.memory.read8(platform::FarPointer::at(*segment, offset).linear());
    }) << '\n';
}

void ScriptRunner::print_block(pc::Machine& machine) {
    const std::optional<std::uint16_t> segment = find_resident_copy(machine);
    if (!segment) {
        out_ << "no resident copy\n";
        return;
    }
    out_ << block_text([&](std::uint16_t offset) {
        return machine.memory.read8(platform::FarPointer::at(*segment, offset).linear());
    });
}

void ScriptRunner::print_file(const std::string& path) {
    const pc::ResolveResult resolved = dos_.files().resolve(path);
    // Only an existing plain file has a size to show; a directory or a device name counts as
    // missing.
    if (resolved.error != pc::DosError::none || !resolved.path.exists ||
        resolved.path.is_directory || resolved.path.device) {
        out_ << "missing\n";
        return;
    }
    std::error_code error;
    // With the error_code form, a failure on the host prints "missing" and does not throw out of
    // the script.
    const auto size = std::filesystem::file_size(resolved.path.host, error);
    if (error) {
        out_ << "missing\n";
        return;
    }
    out_ << size << '\n';
}

void ScriptRunner::print_beeps() {
    const std::vector<pc::SoundEvent> events = bios_.take_sound_events();
    if (events.empty()) {
        out_ << "no beeps\n";
        return;
    }
    for (const pc::SoundEvent& e : events) {
        const std::uint64_t cycles = e.end_cycle - e.start_cycle;
        // Adding half a tick rounds to the nearest whole one: 1.5 ticks print as 2, and a sound
        // shorter than half a tick prints as 0.
        const std::uint64_t ticks =
            (cycles + pc::Machine::cycles_per_tick / 2) / pc::Machine::cycles_per_tick;
        out_ << (e.kind == pc::SoundEvent::bell ? "bell " : "tone ") << std::lround(e.frequency_hz)
             << " Hz " << ticks << (ticks == 1 ? " tick" : " ticks") << '\n';
    }
}

}  // namespace app
