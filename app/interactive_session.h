#pragma once
// The PC in a terminal: the input source that, whenever the PC waits, draws
// the screen, sleeps until the next tick falls due on the wall clock (at the
// chosen speed) or a key arrives, and hands the keys to the BIOS. The front
// end's own commands sit behind a prefix key, so that every key of the PC
// stays the PC's.
//
// Frames are drawn only there, while the PC is at rest between a program's
// writes. On a terminal too small for the PC's screen and the status line,
// the view follows the PC's cursor and the status line shows only while it
// is asked for or changed. The PC's tones and bells ring the terminal's bell,
// a few a second at most. While a resident QUORVEL keeps the screen blank,
// the status line and the cursor are dark too, until a key is typed.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/front_end_commands.h"
#include "app/options.h"
#include "app/terminal_frame.h"
#include "app/terminal_io.h"
#include "app/terminal_key_decoder.h"
#include "app/terminal_renderer.h"
#include "app/terminal_view.h"
#include "pc/bios/dac.h"
#include "pc/machine.h"

namespace pc {
class Bios;
class MouseDriver;
}  // namespace pc

namespace app {

struct SessionInfo {
    CivilTime start;  // the PC's clock at cycle 0
    // The date and time the PC's DOS keeps (moved by DATE, TIME and
    // midnight); without it the status line counts from `start`.
    std::function<CivilTime()> clock;
    AdapterChoice adapter = AdapterChoice::vga;
    std::uint8_t dos_major = 5;
    std::uint8_t dos_minor = 0;
    double speed = 1.0;
    bool quiet = false;  // no terminal bell for the PC's sounds
};

struct StatusFacts {
    CivilTime now;
    AdapterChoice adapter = AdapterChoice::vga;
    std::uint8_t dos_major = 5;
    std::uint8_t dos_minor = 0;
    double speed = 1.0;
    bool scroll_lock = false;
    bool bell = false;    // the PC sounded a moment ago
    std::string message;  // a prompt or the result of a command
    bool notice = false;  // the message is a note of the front end's, shown alone
};
std::string status_text(const StatusFacts& facts);

// The help of the front end's keys, one line each.
std::vector<std::string> front_end_help_lines();

// The keys that type a text: lines end with Enter, tabs are Tab.
std::vector<std::uint16_t> keys_for_text(std::string_view utf8_text);

// Quitting from the front end ends the session with pc::SessionEnded.
class InteractiveSession : public pc::InputSource {
  public:
    InteractiveSession(TerminalIo& terminal, pc::Bios& bios, SessionInfo info, ColourDepth depth);

    // The PC's mouse driver, which the terminal's mouse moves; none: the
    // terminal's mouse reports are let go.
    void attach_mouse(pc::MouseDriver* mouse) { mouse_ = mouse; }

    void on_idle(pc::Machine& machine) override;

    // Draws the screen if it changed: at most once per `frame_interval` when
    // a frame is due, or at once. Returns the bytes written.
    enum class Frame { when_due, now };
    std::size_t refresh(pc::Machine& machine, Frame when = Frame::when_due);

    double effective_speed() const { return info_.speed * boost_; }

    static constexpr std::chrono::milliseconds frame_interval{15};
    // Reading every pixel of a graphics page is the costly part of a redraw,
    // so the frame is kept while the video memory the CPU sees and the
    // mode's state stay the same; it is read afresh every this many redraws
    // anyway, since three of the planar modes' four planes lie in the adapter.
    static constexpr int graphics_full_read_every = 16;
    // When the PC runs faster than the wall clock, the terminal is still
    // read this often.
    static constexpr std::chrono::milliseconds input_check_interval{10};
    // The front end's notes and its commands' results show this long.
    static constexpr std::chrono::milliseconds status_hold{3000};
    static constexpr std::chrono::milliseconds message_shown{5000};
    // At most one terminal bell in this time; the bell mark shows this long.
    static constexpr std::chrono::milliseconds least_bell_interval{250};
    static constexpr std::chrono::milliseconds bell_mark_shown{1000};
    // A key typed while the screen is blank lights the status line this long.
    static constexpr std::chrono::milliseconds lit_after_key{10000};

  private:
    using Clock = std::chrono::steady_clock;

    void rebase(pc::Machine& machine);
    Clock::time_point next_tick_deadline(const pc::Machine& machine) const;
    // Handles one key from the terminal; true when a key went to the PC.
    bool handle_key(const PcKey& key, pc::Machine& machine);
    bool give_pc(const PcKey& key);
    // A terminal cell of the view is a cell of the PC's screen; the status
    // line's row is none.
    bool move_mouse(const MouseReport& report);
    void feed_pending();
    // A command's result on the status line, alone, for a few seconds.
    void show_message(std::string text);
    void paste_file(const std::string& path);
    void dump_screen();
    void set_boost(double boost, pc::Machine& machine);
    StatusFacts status_facts(const pc::Machine& machine, Clock::time_point now) const;
    StatusLine status_line(const StatusFacts& facts, int width) const;
    void ring_for_new_sounds(Clock::time_point now);
    // Whether a resident copy keeps the screen blank with no key typed since.
    bool screen_dark(pc::Machine& machine, Clock::time_point now);
    // The frame of the PC's screen, reused from the last redraw where it
    // cannot have changed.
    TerminalFrame current_frame();

    TerminalIo& terminal_;
    pc::Bios& bios_;
    SessionInfo info_;
    TerminalRenderer renderer_;
    TerminalSize terminal_size_;
    ViewFollower view_;
    ViewPlace place_shown_;
    TerminalKeyDecoder decoder_;
    pc::MouseDriver* mouse_ = nullptr;
    std::deque<std::uint16_t> pending_keys_;

    bool started_ = false;
    Clock::time_point wall_origin_{};
    std::uint64_t cycle_origin_ = 0;
    double boost_ = 1.0;
    Clock::time_point last_frame_{};
    std::optional<TerminalFrame> graphics_frame_kept_;
    std::vector<std::uint8_t> graphics_memory_seen_;
    // Mode, page, colour register, mode control and whether the picture is on.
    using GraphicsState = std::array<std::uint8_t, 5>;
    GraphicsState graphics_state_seen_{};
    // The colours the picture was drawn in: a program may fade without drawing.
    std::array<std::uint8_t, pc::Dac::state_bytes> graphics_dac_seen_{};
    int graphics_redraws_since_read_ = 0;
    Clock::time_point last_input_check_{};
    std::optional<Clock::time_point> escape_since_;

    FrontEndCommands commands_;
    // A note of the front end's own that goes by itself.
    std::string notice_;
    Clock::time_point notice_until_{};
    bool terminal_was_smaller_ = false;
    Clock::time_point message_until_{};

    std::uint64_t sounds_seen_ = 0;
    Clock::time_point last_bell_{};
    Clock::time_point bell_mark_until_{};

    std::optional<std::uint16_t> resident_segment_;
    Clock::time_point next_resident_look_{};
    bool blanked_seen_ = false;
    Clock::time_point blank_began_{};
    Clock::time_point last_key_typed_{};
};

}  // namespace app
