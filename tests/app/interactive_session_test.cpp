#include "app/interactive_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <thread>

#include "pc/bios/bios.h"
#include "pc/dos/mouse_driver.h"
#include "resident/resident_block.h"

namespace {

// A terminal that hands out prepared input, one chunk per read, and keeps
// what was written.
class FakeTerminal : public app::TerminalIo {
  public:
    void write(std::string_view bytes) override { written += bytes; }
    std::string read(std::chrono::milliseconds) override {
        if (input.empty()) {
            return {};
        }
        std::string chunk = input.front();
        input.pop_front();
        return chunk;
    }
    bool input_closed() const override { return false; }
    app::TerminalSize size() const override { return terminal_size; }
    bool take_redraw_needed() override { return false; }

    std::deque<std::string> input;
    std::string written;
    app::TerminalSize terminal_size{100, 30};
};

class InteractiveSessionTest : public testing::Test {
  protected:
    InteractiveSessionTest() : bios(machine, pc::Adapter::vga) {
        info.start = {2026, 1, 5, 9, 0, 0};
        // Fast, so that idle waits end at once.
        info.speed = 100000;
    }

    pc::Machine machine;
    pc::Bios bios;
    FakeTerminal terminal;
    app::SessionInfo info;
};

TEST_F(InteractiveSessionTest, TypedKeysReachTheBiosBuffer) {
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    terminal.input = {"d\x1bm"};
    session.on_idle(machine);
    ASSERT_EQ(bios.keys_in_buffer(), 2u);
    EXPECT_EQ(bios.keyboard().peek_key(pc::KeySet::extended), 0x2064);
    bios.keyboard().read_key(pc::KeySet::extended);
    EXPECT_EQ(bios.keyboard().peek_key(pc::KeySet::extended), 0x3200);
}

TEST_F(InteractiveSessionTest, PrefixKeyCommandsStayOutOfThePc) {
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    // Ctrl-] s toggles Scroll Lock; Ctrl-] Ctrl-] types Ctrl-] itself.
    terminal.input = {
        "\x1d"
        "s"
        "\x1d"
        "\x1d"};
    session.on_idle(machine);
    EXPECT_TRUE(bios.scroll_lock());
    ASSERT_EQ(bios.keys_in_buffer(), 1u);
    EXPECT_EQ(bios.keyboard().peek_key(pc::KeySet::extended), 0x1B1D);
}

TEST_F(InteractiveSessionTest, FasterSpeedEndsAtTheNextTypedKey) {
    info.speed = 1000;
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    terminal.input = {
        "\x1d"
        "f"};
    session.on_idle(machine);
    EXPECT_EQ(session.effective_speed(), 10000);
    terminal.input = {"x"};
    // The terminal is read again once the check interval has passed.
    std::this_thread::sleep_for(app::InteractiveSession::input_check_interval * 2);
    session.on_idle(machine);
    EXPECT_EQ(session.effective_speed(), 1000);
}

TEST_F(InteractiveSessionTest, TheScreenAndStatusLineAreDrawn) {
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    bios.video().teletype(0, 'H', 0x07);
    bios.video().teletype(0, 'i', 0x07);
    session.on_idle(machine);
    EXPECT_NE(terminal.written.find("Hi"), std::string::npos);
    EXPECT_NE(terminal.written.find("2026-01-05 09:00:00"), std::string::npos);
    EXPECT_NE(terminal.written.find("VGA"), std::string::npos);
    EXPECT_NE(terminal.written.find("DOS 5.00"), std::string::npos);
    // Nothing changed: nothing more is written.
    terminal.written.clear();
    session.refresh(machine, app::InteractiveSession::Frame::now);
    EXPECT_EQ(terminal.written, "");
}

TEST_F(InteractiveSessionTest, StatusLineShowsTheClockThePcKeeps) {
    // What DOS says, after a DATE or TIME command, not the start plus the
    // time that ran.
    info.clock = [] { return app::CivilTime{1994, 12, 24, 23, 59, 58}; };
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    session.on_idle(machine);
    EXPECT_NE(terminal.written.find("1994-12-24 23:59:58"), std::string::npos);
    EXPECT_EQ(terminal.written.find("2026-01-05"), std::string::npos);
}

// Ctrl-] p pastes a text file as typed keys; a device, a folder or a file
// too large to be typed pastes nothing and says why.
TEST_F(InteractiveSessionTest, PasteTypesAFileAndRefusesWhatIsNoSmallFile) {
    const std::string folder = testing::TempDir();
    const std::string small = folder + "/quorvel-paste-small.txt";
    const std::string large = folder + "/quorvel-paste-large.txt";
    std::ofstream(small) << "ab";
    std::ofstream(large) << std::string(70000, 'x');
    const struct {
        std::string path;
        std::size_t keys;
        const char* message;
    } cases[] = {
        {small, 2, "pasting 2 keys from"},
        {large, 0, "not pasted (larger than 64 KiB)"},
        {"/dev/zero", 0, "not pasted (not a plain file)"},
        {folder, 0, "not pasted (not a plain file)"},
        {folder + "/no-such-file", 0, "not pasted (no such file)"},
    };
    for (const auto& c : cases) {
        while (bios.keys_in_buffer() > 0) {
            bios.keyboard().read_key(pc::KeySet::extended);
        }
        app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
        terminal.written.clear();
        terminal.input = {"\x1dp", c.path + "\r"};
        // The session looks at the terminal at most every input_check_interval.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(app::InteractiveSession::input_check_interval);
            session.on_idle(machine);
        }
        EXPECT_EQ(bios.keys_in_buffer(), c.keys) << c.path;
        EXPECT_NE(terminal.written.find(c.message), std::string::npos) << c.path;
    }
    std::remove(small.c_str());
    std::remove(large.c_str());
}

TEST_F(InteractiveSessionTest, GraphicsChangesAreDrawnEvenWhenOnlyTheUpperPlanesChange) {
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    bios.video().set_mode(0x12);
    session.refresh(machine, app::InteractiveSession::Frame::now);
    terminal.written.clear();
    session.refresh(machine, app::InteractiveSession::Frame::now);
    EXPECT_EQ(terminal.written, "");
    // Colour 1 lies in plane 0, which the CPU sees: drawn at the next redraw.
    for (std::uint16_t x = 0; x < 64; ++x) {
        bios.video().write_pixel(0, x, 0, 1);
    }
    session.refresh(machine, app::InteractiveSession::Frame::now);
    EXPECT_NE(terminal.written.find("38;2;0;0;170"), std::string::npos);
    // Colour 4 lies in plane 2 only: drawn within the full-read interval.
    terminal.written.clear();
    for (std::uint16_t x = 0; x < 64; ++x) {
        bios.video().write_pixel(0, x, 100, 4);
    }
    for (int i = 0; i < app::InteractiveSession::graphics_full_read_every; ++i) {
        session.refresh(machine, app::InteractiveSession::Frame::now);
    }
    EXPECT_NE(terminal.written.find("38;2;170;0;0"), std::string::npos);
}

// The PC's tones and bells ring the terminal's bell, at most one in the
// shortest interval, and show a mark; --quiet keeps the mark only.
TEST_F(InteractiveSessionTest, SoundsRingTheTerminalBellAFewASecond) {
    for (const bool quiet : {false, true}) {
        info.quiet = quiet;
        terminal.written.clear();
        app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
        session.refresh(machine, app::InteractiveSession::Frame::now);
        EXPECT_EQ(terminal.written.find("♪"), std::string::npos);
        for (int i = 0; i < 3; ++i) {
            bios.speaker().record_bell();
            session.refresh(machine, app::InteractiveSession::Frame::now);
        }
        EXPECT_EQ(std::count(terminal.written.begin(), terminal.written.end(), '\a'), quiet ? 0 : 1)
            << quiet;
        EXPECT_NE(terminal.written.find("♪"), std::string::npos) << quiet;
    }
}

// A stand-in for a resident copy: the install check on interrupt 11h answers
// with a segment whose state flags the test sets.
class WithResidentCopy : public InteractiveSessionTest {
  protected:
    static constexpr std::uint16_t segment = 0x2000;

    WithResidentCopy() {
        const platform::FarPointer hook = platform::FarPointer::at(0x9000, 0x0000);
        machine.register_routine(
            hook,
            [this] {
                if (machine.cpu.ax == 0xFFFD && machine.cpu.bx == 0x5175) {
                    machine.cpu.cx = segment;
                }
                machine.return_from_interrupt();
            },
            "install check");
        machine.set_vector(0x11, hook);
    }
    void set_blanked(bool on) {
        machine.memory.write8(
            platform::FarPointer::at(segment, offsetof(quorvel::ResidentBlock, state_flags))
                .linear(),
            on ? quorvel::state_flag::blanked.mask : 0);
    }
};

// A screen blanker's blank screen is dark in the terminal too: the status
// line and the cursor go out, and a key typed brings them back.
TEST_F(WithResidentCopy, StatusLineAndCursorAreDarkWhileTheScreenIsBlank) {
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    session.refresh(machine, app::InteractiveSession::Frame::now);
    ASSERT_NE(terminal.written.find("Ctrl-] ? for keys"), std::string::npos);
    terminal.written.clear();
    set_blanked(true);
    session.refresh(machine, app::InteractiveSession::Frame::now);
    EXPECT_NE(terminal.written.find("\x1b[26;1H\x1b[0m\x1b[2K"), std::string::npos)
        << terminal.written;
    EXPECT_NE(terminal.written.find("\x1b[?25l"), std::string::npos);
    // Time runs on: nothing lights up.
    terminal.written.clear();
    info.clock = nullptr;
    machine.advance_to_next_tick();
    session.refresh(machine, app::InteractiveSession::Frame::now);
    EXPECT_EQ(terminal.written.find("Ctrl-]"), std::string::npos) << terminal.written;
    terminal.input = {"x"};
    session.on_idle(machine);
    EXPECT_NE(terminal.written.find("Ctrl-] ? for keys"), std::string::npos);
}

// On a terminal a row shorter than the PC's screen the cursor's row is in
// view, and the terminal's size is said on the status line.
// The terminal's cell is the PC's text cell, in the part of the screen the
// view shows; a report from the status line's row or beyond moves nothing.
TEST_F(InteractiveSessionTest, TheTerminalsMouseMovesThePcsMouse) {
    pc::MouseDriver mouse(machine, bios.video());
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    session.attach_mouse(&mouse);
    session.refresh(machine, app::InteractiveSession::Frame::now);
    const auto take = [&](const char* report) {
        terminal.input = {report};
        // The terminal is read when the last look at it is old enough.
        for (int turn = 0; turn < 10 && !terminal.input.empty(); ++turn) {
            std::this_thread::sleep_for(app::InteractiveSession::input_check_interval);
            session.on_idle(machine);
        }
        ASSERT_TRUE(terminal.input.empty());
    };
    take("\x1b[<35;11;5M");
    EXPECT_EQ(mouse.x(), 80);
    EXPECT_EQ(mouse.y(), 32);
    EXPECT_EQ(mouse.pressed(), 0);
    take("\x1b[<0;11;5M");
    EXPECT_EQ(mouse.pressed(), 1);
    take("\x1b[<35;3;26M");
    EXPECT_EQ(mouse.x(), 80) << "the status line's row is no cell of the PC";
}

TEST_F(InteractiveSessionTest, ASmallTerminalShowsTheCursorsRow) {
    terminal.terminal_size = {80, 24};
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    bios.video().set_cursor(0, 24, 0);
    bios.video().teletype(0, 'Z', 0x07);
    session.refresh(machine, app::InteractiveSession::Frame::now);
    EXPECT_NE(terminal.written.find("Z"), std::string::npos);
    EXPECT_NE(
        terminal.written.find("Smaller than the PC's 80×25 screen: the view follows the cursor"),
        std::string::npos)
        << terminal.written;
}

// The paste prompt stands alone on the status line with the terminal's
// cursor at its end; a path longer than the row shows its end.
TEST_F(InteractiveSessionTest, PastePromptHoldsTheCursorAndShowsTheEndOfALongPath) {
    terminal.terminal_size = {60, 30};
    app::InteractiveSession session(terminal, bios, info, app::ColourDepth::true_colour);
    terminal.input = {"\x1dp" + std::string(40, 'a') + "/the-end.txt"};
    session.on_idle(machine);
    session.refresh(machine, app::InteractiveSession::Frame::now);
    // Room for 17 characters of the path, the last cell kept for the cursor.
    const std::string prompt = " Paste file (Enter pastes, Esc cancels): …aaaa/the-end.txt\x1b[0m";
    EXPECT_NE(terminal.written.find(prompt), std::string::npos) << terminal.written;
    EXPECT_TRUE(
        terminal.written.ends_with("\x1b[26;59H" + std::string(app::synchronized_update_end)))
        << terminal.written;
}

TEST(StatusLine, ShowsTheFacts) {
    app::StatusFacts facts;
    facts.now = {2026, 1, 5, 9, 0, 7};
    facts.adapter = app::AdapterChoice::mono;
    facts.dos_major = 3;
    facts.dos_minor = 30;
    facts.speed = 10;
    facts.scroll_lock = true;
    facts.bell = true;
    const std::string line = app::status_text(facts);
    for (const char* part :
         {"2026-01-05 09:00:07", "MDA", "DOS 3.30", "10×", "Scroll Lock", "♪", "Ctrl-]"}) {
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
    // The marks show only while they are so.
    facts.scroll_lock = false;
    facts.bell = false;
    const std::string plain = app::status_text(facts);
    EXPECT_EQ(plain.find("Scroll"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("♪"), std::string::npos) << plain;
}

TEST(PastedText, LinesEndWithEnter) {
    const auto keys = app::keys_for_text("ab\r\nc\té\n");
    const std::vector<std::uint16_t> expected = {0x1E61, 0x3062, 0x1C0D, 0x2E63,
                                                 0x0F09, 0x0082, 0x1C0D};
    EXPECT_EQ(keys, expected);
}

}  // namespace
