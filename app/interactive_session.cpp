/*
 * Runs the PC's waiting time against the wall clock and the terminal. When the PC idles, on_idle
 * feeds queued keys to the BIOS, redraws, and reads the terminal until the next tick falls due; it
 * returns once a key, a mouse move or the tick lets the PC go on. Typed and pasted keys share one
 * queue, so they keep their order. Deadlines count from two origins, one in wall time and one in
 * cycles, which must be set together whenever the speed changes. Mouse reports are placed by the
 * view of the last redraw.
 */
#include "app/interactive_session.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/bios_keys.h"
#include "app/civil_time.h"
#include "app/cp437.h"
#include "app/help_box.h"
#include "app/pc_screen.h"
#include "app/resident_fields.h"
#include "pc/bios/bios.h"
#include "pc/bios/key_table.h"
#include "pc/dos/mouse_driver.h"
#include "pc/virtual_pc.h"
#include "platform/bios_data_area.h"

namespace app {

namespace {

// Virtual time runs this far behind the wall clock at most; beyond it (the
// PC was busy, the host was suspended) the clocks are set together again
// instead of racing to catch up.
constexpr std::chrono::milliseconds largest_lag{250};

// Whole speeds show no decimals and others two significant digits: 10 gives "10×" and 2.5 gives
// "2.5×".
std::string speed_text(double speed) {
    char text[32];
    if (speed == std::floor(speed)) {
        std::snprintf(text, sizeof text, "%.0f×", speed);
    } else {
        std::snprintf(text, sizeof text, "%.2g×", speed);
    }
    return text;
}

}  // namespace

std::string status_text(const StatusFacts& f) {
    char dos[16];
    // The minor version is padded to two digits, so 5 and 0 read "DOS 5.00".
    std::snprintf(dos, sizeof dos, "DOS %u.%02u", f.dos_major, f.dos_minor);
    std::string line = " " + clock_text(f.now) + " │ " + std::string(adapter_name(f.adapter)) +
                       " │ " + dos + " │ " + speed_text(f.speed) + " │ ";
    // The marks show only while they are so.
    if (f.scroll_lock) {
        line += "Scroll Lock │ ";
    }
    if (f.bell) {
        line += "♪ │ ";
    }
    if (!f.message.empty()) {
        line += f.message;
    } else {
        line += std::string(prefix_key_name) + " ? for keys";
    }
    return line;
}

std::vector<std::string> front_end_help_lines() {
    return {
        "quorvel-pc: press Ctrl-] and then",
        "",
        "  s       toggle Scroll Lock",
        "  f       faster: 1×, 10×, 100× (1× again at the next key typed)",
        "  p       paste a text file as typed keys",
        "  d       dump the screen to quorvel-screen-N.txt and .ans (UTF-8)",
        "  r       restart the PC (a warm boot: AUTOEXEC.BAT runs again)",
        "  ? or h  this help",
        "  q       quit",
        "  Ctrl-]  type Ctrl-] on the PC",
        "",
        "Any key closes this help.",
    };
}

// Characters without a key are left out, so the result can be shorter than the text. A sequence
// cut short at the end of the text ends the conversion.
std::vector<std::uint16_t> keys_for_text(std::string_view text) {
    std::vector<std::uint16_t> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto decoded = decode_utf8(text.substr(at));
        if (!decoded) {
            break;
        }
        // The position moves on before the carriage return is skipped below; otherwise the loop
        // would meet the same character again without end.
        at += decoded->length;
        std::optional<std::uint16_t> value;
        if (decoded->code_point == U'\r') {
            continue;  // CR LF ends a line once
        }
        if (decoded->code_point == U'\n') {
            value = pc::named_key("Enter");
        } else if (decoded->code_point == U'\t') {
            // Codes below 20h have glyphs in the PC's character set, but they are dropped here so
            // that a pasted symbol does not turn into a control key.
            value = pc::named_key("Tab");
        } else if (auto c = unicode_to_cp437(decoded->code_point); c && *c >= 0x20) {
            value = pc::key_for_character(*c);
        }
        if (value) {
            keys.push_back(*value);
        }
    }
    return keys;
}

// The count of sounds starts at the speaker's present value, so that tones begun before the
// session do not ring the terminal. The size is read after the terminal reference is set, which
// the order of the members ensures.
InteractiveSession::InteractiveSession(TerminalIo& terminal, pc::Bios& bios, SessionInfo info,
                                       ColourDepth depth)
    : terminal_(terminal),
      bios_(bios),
      info_(info),
      renderer_(depth),
      terminal_size_(terminal_.size()),
      sounds_seen_(bios_.speaker().sounds_started()) {
    renderer_.set_terminal_size(terminal_size_.columns, terminal_size_.rows);
}

// Makes this moment the point from which both clocks are measured, forgetting any lag gathered so
// far.
void InteractiveSession::rebase(pc::Machine& machine) {
    wall_origin_ = Clock::now();
    cycle_origin_ = machine.cycles();
}

// The cycles from the origin to the next tick are turned into seconds and divided by the speed: a
// tick lying cpu_hz cycles past the origin is due after 1 s at 1× and after 0.1 s at 10×.
InteractiveSession::Clock::time_point InteractiveSession::next_tick_deadline(
    const pc::Machine& machine) const {
    const std::uint64_t next_tick = machine.cycles() + machine.cycles_to_next_tick();
    const double seconds = static_cast<double>(next_tick - cycle_origin_) /
                           static_cast<double>(pc::Machine::cpu_hz) / effective_speed();
    return wall_origin_ +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The origins must move with the speed, because the deadline divides the whole stretch since the
// origin by it. With 10 s already run at 1×, a change to 10× without a new origin would put the
// deadline about 9 s in the past.
void InteractiveSession::set_boost(double boost, pc::Machine& machine) {
    boost_ = boost;
    rebase(machine);
}

// A key the BIOS does not take stays at the front of the queue and is offered again on the next
// pass, so a long paste goes in piece by piece without losing keys or their order.
void InteractiveSession::feed_pending() {
    while (!pending_keys_.empty() && bios_.press_key(pending_keys_.front())) {
        pending_keys_.pop_front();
    }
}

StatusFacts InteractiveSession::status_facts(const pc::Machine& machine,
                                             Clock::time_point now) const {
    StatusFacts facts;
    // Without a clock from DOS the time is the start plus the whole seconds of cycles run, so it
    // follows virtual time and runs ahead of the wall clock at higher speeds.
    facts.now = info_.clock ? info_.clock()
                            : add_seconds(info_.start, static_cast<std::int64_t>(
                                                           machine.cycles() / pc::Machine::cpu_hz));
    facts.adapter = info_.adapter;
    facts.dos_major = info_.dos_major;
    facts.dos_minor = info_.dos_minor;
    facts.speed = effective_speed();
    facts.scroll_lock = bios_.scroll_lock();
    facts.bell = now < bell_mark_until_;
    // One message wins: the pending prefix first, then a command's result, then the front end's
    // own note. The last two also need their time not to have run out, and they are marked to be
    // shown alone.
    if (commands_.prefix_pending()) {
        facts.message = std::string(prefix_key_name) + " pressed: s f p d r ? q";
    } else if (!commands_.message().empty() && now < message_until_) {
        facts.message = commands_.message();
        facts.notice = true;
    } else if (now < notice_until_) {
        facts.message = notice_;
        facts.notice = true;
    }
    return facts;
}

StatusLine InteractiveSession::status_line(const StatusFacts& facts, int width) const {
    if (!commands_.prompting()) {
        if (facts.notice) {
            return StatusLine{" " + facts.message, -1};  // alone, to be read whole
        }
        return StatusLine{status_text(facts), -1};
    }
    // The prompt alone, with the terminal's cursor where the path goes on;
    // a path too long for the row shows its end.
    const std::string lead = " Paste file (Enter pastes, Esc cancels): ";
    // Counts characters by skipping UTF-8 continuation bytes, so the two bytes of "é" count as one
    // column.
    const auto length = [](std::string_view text) {
        int n = 0;
        for (char c : text) {
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        }
        return n;
    };
    // The lead takes 41 columns, so a width of 80 leaves 37 for the path. A path of 40 characters
    // loses its first 4 and shows the mark and 36 characters, with the cursor at column 78. On a
    // very narrow terminal the room stays at 1, which the mark alone fills.
    const int room = std::max(1, width - 2 - length(lead));
    std::string_view path = commands_.prompt_text();
    std::string shown;
    if (length(path) > room) {
        shown = "…";
        while (length(path) > room - 1) {
            // A whole character is removed at a time, since cutting inside a sequence would leave
            // stray continuation bytes at the front of the path.
            std::size_t next = 1;
            while (next < path.size() && (static_cast<unsigned char>(path[next]) & 0xC0) == 0x80) {
                ++next;
            }
            path.remove_prefix(next);
        }
    }
    shown += path;
    StatusLine line{lead + shown, 0};
    line.cursor_column = length(line.text);
    return line;
}

// Compares the speaker's running count with the last one seen, so several sounds between two
// redraws ring once.
void InteractiveSession::ring_for_new_sounds(Clock::time_point now) {
    const std::uint64_t started = bios_.speaker().sounds_started();
    if (started == sounds_seen_) {
        return;
    }
    // The count is taken over even when no bell follows, so a sound held back by the interval is
    // not rung later. The mark on the status line is set in quiet mode too.
    sounds_seen_ = started;
    bell_mark_until_ = now + bell_mark_shown;
    if (!info_.quiet && now - last_bell_ >= least_bell_interval) {
        terminal_.write("\a");
        last_bell_ = now;
    }
}

// Keeps the state that refresh reads afterwards: the segment of the resident copy and whether it
// was blank at this look. Once found, the segment is kept and not searched for again until a
// restart clears it.
bool InteractiveSession::screen_dark(pc::Machine& machine, Clock::time_point now) {
    if (!resident_segment_) {
        // Asked again now and then: QUORVEL may be installed at any time.
        if (now < next_resident_look_) {
            return false;
        }
        next_resident_look_ = now + std::chrono::seconds(1);
        resident_segment_ = find_resident_copy(machine);
        if (!resident_segment_) {
            return false;
        }
    }
    const bool blanked = resident_copy_blanked(machine, *resident_segment_);
    // Only the change from lit to blank sets the start, so that a key typed before the blanking
    // does not count as one typed since.
    if (blanked && !blanked_seen_) {
        blank_began_ = now;
    }
    blanked_seen_ = blanked;
    // With the screen blank from 0 s, a key at 5 s keeps the status line lit until 15 s; each
    // further key starts the ten seconds anew.
    const bool key_since_blank =
        last_key_typed_ > blank_began_ && now - last_key_typed_ < lit_after_key;
    return blanked && !key_since_blank;
}

// A text screen is read on each call. In a graphics mode the last frame is returned while the
// mode's state, the colours and the display memory all equal those it was drawn from.
TerminalFrame InteractiveSession::current_frame() {
    const pc::VideoView view = bios_.video_view();
    if (view.text) {
        // Dropping the frame makes the first redraw after a return to graphics read the picture
        // afresh.
        graphics_frame_kept_.reset();
        return frame_of(take_snapshot(bios_));
    }
    const pc::Memory& memory = bios_.machine().memory;
    const std::vector<std::uint8_t> picture = bios_.video().display_memory();
    const GraphicsState state = {
        view.mode,
        view.page,
        memory.read8(platform::bda::base + platform::bda::palette),
        bios_.display_ports().mode_control(),
        static_cast<std::uint8_t>(screen_lit(bios_) ? 1 : 0),
    };
    const auto colours = bios_.video().dac().state();
    // A kept frame was made from the whole display memory.
    const bool same = graphics_frame_kept_ && state == graphics_state_seen_ &&
                      colours == graphics_dac_seen_ && graphics_memory_seen_ == picture &&
                      ++graphics_redraws_since_read_ < graphics_full_read_every;
    if (same) {
        return *graphics_frame_kept_;
    }
    graphics_state_seen_ = state;
    graphics_dac_seen_ = colours;
    graphics_memory_seen_ = picture;
    graphics_redraws_since_read_ = 0;
    graphics_frame_kept_ = frame_of(take_snapshot(bios_));
    return *graphics_frame_kept_;
}

// The order matters: the size is settled before the view is placed, screen_dark runs before its
// findings are used, and a new note is set before the status facts are gathered so that it shows
// in this very frame.
std::size_t InteractiveSession::refresh(pc::Machine& machine, Frame when) {
    const Clock::time_point now = Clock::now();
    if (when == Frame::when_due && now - last_frame_ < frame_interval) {
        return 0;
    }
    last_frame_ = now;
    // After such a request what the terminal shows can no longer be relied on, so the size is read
    // again and the renderer told to forget its last picture.
    if (terminal_.take_redraw_needed()) {
        terminal_size_ = terminal_.size();
        renderer_.set_terminal_size(terminal_size_.columns, terminal_size_.rows);
        renderer_.invalidate();
    }
    ring_for_new_sounds(now);
    TerminalFrame frame = current_frame();
    const bool dark = screen_dark(machine, now);
    if (dark) {
        frame.cursor_visible = false;
    }
    const int columns = terminal_size_.columns;
    const int rows = terminal_size_.rows;
    const bool smaller = terminal_smaller_than(frame, columns, rows);
    // Only the change to a too small terminal sets the note, or it would be renewed at each redraw
    // and never go away.
    if (smaller && !terminal_was_smaller_) {
        notice_ = "Smaller than the PC's " + std::to_string(frame.columns) + "×" +
                  std::to_string(frame.rows) + " screen: the view follows the cursor";
        notice_until_ = now + status_hold;
    }
    terminal_was_smaller_ = smaller;

    const StatusFacts facts = status_facts(machine, now);
    // The status line, with the hint to the front end's keys, stays in sight
    // while the screen is lit; a blank screen leaves it dark, and the view
    // then keeps the moving message in sight instead of the hidden cursor.
    std::optional<ViewFocus> focus;
    if (blanked_seen_ && resident_segment_) {
        const MessagePlace message = resident_message_place(machine, *resident_segment_);
        focus = ViewFocus{message.row, message.column};
    }
    // The place is worked out while the frame is still whole, since the cut below moves the frame
    // away. It is also kept for move_mouse, which needs the view the user is pointing at.
    const ViewPlace place = view_.place(frame, columns, rows, !dark, focus);
    place_shown_ = place;
    TerminalFrame view = cut_view(std::move(frame), place);
    if (commands_.help_shown()) {
        // The help is drawn after the cut, so it is centred on the part the terminal shows and not
        // on the PC's whole screen.
        draw_help_box(view, front_end_help_lines());
        view.cursor_visible = false;
    }
    std::optional<StatusLine> status;
    if (!dark) {
        status = status_line(facts, columns);
    }
    const std::string bytes = renderer_.render(std::move(view), place.status_row, status);
    if (!bytes.empty()) {
        terminal_.write(bytes);
    }
    return bytes.size();
}

// Only queues the keys; feed_pending hands them over as the BIOS takes them. Every refusal leaves
// the queue as it was and says why on the status line.
void InteractiveSession::paste_file(const std::string& typed) {
    const std::string path = expand_home(typed, std::getenv("HOME"));
    // Only a plain file of a sensible size: a device or a pipe could block
    // the session or never end.
    constexpr std::size_t largest_paste_bytes = 64 * 1024;
    std::error_code error;
    // The reason first: a long path may be cut at the terminal's edge.
    if (!std::filesystem::exists(path, error)) {
        show_message("not pasted (no such file): " + path);
        return;
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        show_message("not pasted (not a plain file): " + path);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        show_message("cannot read " + path);
        return;
    }
    // One byte more than the limit is asked for, so that an oversized file shows itself: 65536
    // bytes are pasted, 65537 are refused. A shorter file ends the read early, and the count of
    // bytes read gives its true size.
    std::string text(largest_paste_bytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > largest_paste_bytes) {
        show_message("not pasted (larger than 64 KiB): " + path);
        return;
    }
    const std::vector<std::uint16_t> keys = keys_for_text(text);
    pending_keys_.insert(pending_keys_.end(), keys.begin(), keys.end());
    show_message("pasting " + std::to_string(keys.size()) + " keys from " + path);
}

// Sets the text and its end time together, because status_facts shows the text only until that
// time.
void InteractiveSession::show_message(std::string text) {
    commands_.set_message(std::move(text));
    message_until_ = Clock::now() + message_shown;
}

void InteractiveSession::dump_screen() {
    int n = 1;
    // A number counts as taken when either file exists, so a pair never mixes with half of an
    // older one.
    while (std::filesystem::exists("quorvel-screen-" + std::to_string(n) + ".txt") ||
           std::filesystem::exists("quorvel-screen-" + std::to_string(n) + ".ans")) {
        ++n;
    }
    const std::string base = "quorvel-screen-" + std::to_string(n);
    // Both files come from the one snapshot and so show the same moment.
    const ScreenSnapshot snapshot = take_snapshot(bios_);
    std::ofstream text(base + ".txt", std::ios::binary);
    for (const std::string& line : screen_text_lines(snapshot)) {
        text << line << '\n';
    }
    std::ofstream ansi(base + ".ans", std::ios::binary);
    ansi << ansi_text(frame_of(snapshot));
    show_message(text && ansi ? "screen saved to " + base + ".txt and .ans"
                              : "cannot write " + base + ".txt");
}

// The key's BIOS value at the end of the PC's queue; false when the PC has
// no key for it.
bool InteractiveSession::give_pc(const PcKey& key) {
    const auto value = bios_key_value(key);
    if (value) {
        pending_keys_.push_back(*value);
    }
    return value.has_value();
}

// Returns true only when a key has joined the PC's queue, which tells on_idle to go back to the
// PC. The time is noted for the front end's own keys as well, so these also light a dark status
// line.
bool InteractiveSession::handle_key(const PcKey& key, pc::Machine& machine) {
    last_key_typed_ = Clock::now();
    Command command = commands_.take(key);
    switch (command.kind) {
        case Command::Kind::none:
            return false;
        case Command::Kind::key_to_pc:
            // Tested before anything changes, so that a key unknown to the PC neither ends a
            // faster run nor clears the message.
            if (!bios_key_value(key)) {
                return false;  // a key the PC has not got changes nothing
            }
            // A key for the PC ends a faster run and the last message.
            if (boost_ != 1.0) {
                set_boost(1.0, machine);
            }
            commands_.clear_message();
            return give_pc(key);
        case Command::Kind::prefix_key_to_pc:
            return give_pc(key);
        case Command::Kind::toggle_scroll_lock:
            bios_.set_scroll_lock(!bios_.scroll_lock());
            return false;
        case Command::Kind::faster:
            // The boost goes 1, 10, 100 and back to 1, and multiplies the speed the session was
            // started with.
            set_boost(boost_ >= 100 ? 1 : boost_ * 10, machine);
            return false;
        case Command::Kind::paste:
            paste_file(command.path);
            return false;
        case Command::Kind::dump_screen:
            dump_screen();
            return false;
        case Command::Kind::restart:
            // Keys typed for the PC before the boot are gone with it, and so
            // is a resident copy: its segment may hold another program next.
            pending_keys_.clear();
            resident_segment_.reset();
            blanked_seen_ = false;
            show_message("restarted");
            throw pc::RestartRequested{};
        case Command::Kind::quit:
            throw pc::SessionEnded{"quit from the front end"};
    }
    return false;
}

void InteractiveSession::on_idle(pc::Machine& machine) {
    // The origins are set at the first wait, so the time that passed before it does not count as
    // lag.
    if (!started_) {
        started_ = true;
        rebase(machine);
        refresh(machine, Frame::now);
    }
    for (;;) {
        // Feeding only removes keys, so a changed size means that the BIOS took at least one.
        const std::size_t before = pending_keys_.size();
        feed_pending();
        const bool fed = pending_keys_.size() != before;
        refresh(machine);
        if (fed) {
            return;  // the PC has a key to read
        }
        const Clock::time_point deadline = next_tick_deadline(machine);
        Clock::time_point now = Clock::now();
        const bool tick_due = now >= deadline;
        // When the PC runs behind, this returns without touching the terminal unless 10 ms have
        // passed since the last read, so input is still noticed at high speeds.
        if (tick_due && now - last_input_check_ < input_check_interval) {
            // A lag of 100 ms keeps the origins, and the next ticks fall due at once until it is
            // made up; a lag of 300 ms is forgotten.
            if (now - deadline > largest_lag) {
                rebase(machine);
            }
            return;  // the tick is due: let time move on
        }
        // Rounding up keeps the wait from ending just short of the deadline: 0.3 ms left becomes 1
        // ms and not a row of empty reads.
        auto timeout = tick_due ? std::chrono::milliseconds(0)
                                : std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        // While the decoder holds an unfinished sequence, the wait is cut to the rest of its time,
        // but never below zero.
        if (escape_since_) {
            const auto escape_left = std::chrono::ceil<std::chrono::milliseconds>(
                *escape_since_ + TerminalKeyDecoder::escape_wait - now);
            timeout = std::min(timeout, std::max(escape_left, std::chrono::milliseconds(0)));
        }
        // Draw soon after the PC changed the screen, even while waiting long.
        timeout = std::min(timeout, std::chrono::milliseconds(100));
        const std::string bytes = terminal_.read(timeout);
        last_input_check_ = Clock::now();
        if (terminal_.input_closed()) {
            throw pc::SessionEnded{"the terminal closed"};
        }
        std::vector<PcKey> keys = decoder_.feed(bytes);
        now = Clock::now();
        // The time is noted when the decoder first waits and is not moved by later passes. Once
        // the full wait is over, the decoder gives up the keys it held, and they follow those just
        // read.
        if (decoder_.waiting()) {
            if (!escape_since_) {
                escape_since_ = now;
            } else if (now - *escape_since_ >= TerminalKeyDecoder::escape_wait) {
                const std::vector<PcKey> held = decoder_.timeout();
                keys.insert(keys.end(), held.begin(), held.end());
                escape_since_.reset();
            }
        } else {
            escape_since_.reset();
        }
        bool typed = false;
        for (const PcKey& key : keys) {
            // The call stands before the "or", so each key is handled even after an earlier one
            // has gone to the PC; the mouse reports below are treated alike.
            typed = handle_key(key, machine) || typed;
        }
        bool moved = false;
        for (const MouseReport& report : decoder_.take_mouse_reports()) {
            moved = move_mouse(report) || moved;
        }
        // Drawn at once, before any of the returns below, so that the effect of a command is seen
        // without waiting for the next idle call.
        if (!keys.empty() || moved) {
            refresh(machine, Frame::now);
        }
        if (moved && !typed) {
            return;  // the PC sees the mouse now
        }
        if (typed) {
            // Offers the key to the BIOS now, so that the PC can find it as soon as it runs on.
            feed_pending();
            return;
        }
        if (tick_due) {
            if (now - deadline > largest_lag) {
                rebase(machine);
            }
            return;
        }
    }
}

// With the view starting at column 10 of the PC's screen, a report at column 5 means column 15.
// Reports outside the view are let go, and the position is set before the buttons so that a click
// lands on the new cell.
bool InteractiveSession::move_mouse(const MouseReport& report) {
    const ViewPlace& place = place_shown_;
    if (mouse_ == nullptr || report.column >= place.columns || report.row >= place.rows) {
        return false;
    }
    mouse_->move_to_cell(static_cast<std::uint16_t>(place.left + report.column),
                         static_cast<std::uint16_t>(place.top + report.row));
    mouse_->set_buttons(report.buttons);
    return true;
}

}  // namespace app
