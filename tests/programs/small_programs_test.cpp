// The small programs a user tries a keyboard hook with.

#include <gtest/gtest.h>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// Presses the keys given, one group at each wait, then ends the session.
class KeyGroups : public InputSource {
  public:
    // Leaving at_each out gives an empty function, which on_idle tests for before calling it.
    KeyGroups(VirtualPc& pc, std::vector<std::vector<std::uint16_t>> groups,
              std::function<void()> at_each = {})
        : pc_(pc), groups_(std::move(groups)), at_each_(std::move(at_each)) {}
    // Runs at_each first, so a callback sees the machine as the waiting program left it, before
    // the next key arrives. It also runs at the last wait, just before SessionEnded is thrown.
    // Each call uses up one group, and an empty group types nothing, so the program has to go on
    // waiting.
    void on_idle(Machine&) override {
        if (at_each_) {
            at_each_();
        }
        if (next_ == groups_.size()) {
            throw SessionEnded{"keys done"};
        }
        for (std::uint16_t key : groups_[next_++]) {
            pc_.type_key(key);
        }
    }

  private:
    VirtualPc& pc_;
    std::vector<std::vector<std::uint16_t>> groups_;
    std::function<void()> at_each_;
    std::size_t next_ = 0;
};

// The result is dereferenced at once, so the name must be one that Bios::named_key knows.
std::uint16_t key(const char* name) {
    return *Bios::named_key(name);
}

// A tail that isn't empty starts with the space that DOS keeps between the program name and its
// arguments.
struct KeysCase {
    const char* name;
    const char* tail;
    const char* grey_left_shown;
};

void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.name;
}

// The grey cursor key has scan code 4Bh in both cases. The extended read keeps E0h in the low
// byte, while the standard read turns it into 00h, so this key tells the two calls apart.
const KeysCase keys_cases[] = {
    {"ExtendedRead", "", "4BE0h"},
    {"StandardRead", " /S", "4B00h"},
};

class Keys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(Keys, ShowsEachKeyUntilEscapeTwice) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    // The first Esc is followed by another key, so it must not end the program. Only the two in a
    // row do, and the group with b is there to show that nothing is read after them.
    KeyGroups input(
        pc, {{key("a")}, {key("Esc")}, {key("GreyLeft")}, {key("Esc")}, {key("Esc")}, {key("b")}});
    const ExecResult r = pc.run_program("KEYS", GetParam().tail, &input);
    const std::string out = pc.take_output();
    EXPECT_EQ(r.error, DosError::none);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(out.find("1E61h  scan 1Eh  char 61h  'a'"), std::string::npos) << out;
    EXPECT_NE(out.find(GetParam().grey_left_shown), std::string::npos) << out;
    EXPECT_EQ(out.find("'b'"), std::string::npos) << out;  // ended before
}

INSTANTIATE_TEST_SUITE_P(Programs, Keys, ::testing::ValuesIn(keys_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Poll, WaitsByPollingAndPrintsTheKeys) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    Machine& m = pc.machine;
    int polls = 0;
    // Taken before the vector is replaced, because the counting hook has to jump on to it.
    const platform::FarPointer previous = m.vector(0x16);
    const platform::FarPointer hook = platform::FarPointer::at(0x9000, 0);
    m.register_routine(
        hook,
        [&] {
            // Counts just the status calls, AH=01h. The jump then leaves registers and stack as
            // they were, so the BIOS answers the program directly.
            polls += m.cpu.ah() == 0x01 ? 1 : 0;
            m.jump(previous);
        },
        "counting hook");
    m.set_vector(0x16, hook);
    // The empty groups are waits without a key, which a program that polls must survive. With six
    // groups there are at least six polls.
    KeyGroups input(pc, {{}, {}, {}, {key("x")}, {}, {key("Esc")}});
    const ExecResult r = pc.run_program("POLL", "", &input);
    const std::string out = pc.take_output();
    EXPECT_EQ(r.exit_code, 0);
    // Scan code 2Dh and character 78h are the x key. The status call and the read that follows
    // must report the same word.
    EXPECT_NE(out.find("01h shows 2D78h, 00h reads 2D78h"), std::string::npos) << out;
    EXPECT_GE(polls, 6);
}

TEST(Graphics, DrawsInTheModeAndGoesBackToText) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    int mode_while_waiting = -1;
    int corner = -1;
    int centre_row_pixels = 0;
    // The callback runs before Space is typed, while the picture is still on the screen. The test
    // for a negative mode limits the measurement to the first wait.
    KeyGroups input(pc, {{key("Space")}}, [&] {
        if (mode_while_waiting < 0) {
            // 0040:0049, linear address 0449h, is where the BIOS keeps the current video mode.
            mode_while_waiting = pc.machine.memory.read8(0x0449);
            corner = pc.bios.pixel_colour(0, 0);
            for (std::uint16_t x = 0; x < 320; ++x) {
                centre_row_pixels += pc.bios.pixel_colour(x, 100) != 0 ? 1 : 0;
            }
        }
    });
    const ExecResult r = pc.run_program("GRAPHICS", " 4", &input);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(mode_while_waiting, 4);
    EXPECT_EQ(corner, 3);
    EXPECT_GE(centre_row_pixels, 4);  // frame, diagonals crossing, the circle
    EXPECT_EQ(pc.machine.memory.read8(0x0449), 3);
}

TEST(Graphics, UnknownModeIsRefused) {
    TemporaryFolder c;
    VirtualPcConfig config = config_on(c);
    config.adapter = Adapter::cga;
    VirtualPc pc(config);
    // No input source is given, so the program has to refuse the mode without waiting for a key.
    const ExecResult r = pc.run_program("GRAPHICS", " 13", nullptr);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(pc.take_output().find("not available"), std::string::npos);
}

TEST(Info, WithoutAResidentCopySaysSo) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    const ExecResult r = pc.run_program("INFO", "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(pc.take_output().find("no resident QUORVEL"), std::string::npos);
}

TEST(Claim, WithoutAResidentCopyIsRefused) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    EXPECT_EQ(pc.run_program("CLAIM", " 0001").exit_code, 1);
    EXPECT_NE(pc.take_output().find("refused"), std::string::npos);
    // An argument that is no number ends with 2, which a batch file can tell from the 1 of a
    // refused claim.
    EXPECT_EQ(pc.run_program("CLAIM", " nonsense").exit_code, 2);
}

TEST(ShellMode, SwitchesTextAndGraphicsModes) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    std::vector<int> modes;
    TypedLines lines(pc, {"MODE CO40", "MODE 4", "MODE BW80", "MODE CO80"});
    struct Recording : InputSource {
        InputSource& inner;
        VirtualPc& pc;
        std::vector<int>& modes;
        Recording(InputSource& i, VirtualPc& p, std::vector<int>& m) : inner(i), pc(p), modes(m) {}
        // Notes the mode before the inner source types its next line, so each entry is the result
        // of the command before it. Four commands thus give five entries, the first being the
        // starting mode 3.
        void on_idle(Machine& machine) override {
            modes.push_back(pc.machine.memory.read8(0x0449));
            inner.on_idle(machine);
        }
    } recording(lines, pc, modes);
    pc.run(recording);
    EXPECT_EQ(modes, (std::vector<int>{3, 1, 4, 2, 3}));
}

TEST(ShellMode, MonoOnAMonochromeAdapter) {
    TemporaryFolder c;
    VirtualPcConfig config = config_on(c);
    config.adapter = Adapter::mda;
    VirtualPc pc(config);
    const std::string out = run_shell(pc, {"MODE MONO", "MODE CO80"});
    EXPECT_EQ(out.find("Invalid parameter - MONO"), std::string::npos) << out;
    EXPECT_NE(out.find("Invalid parameter - CO80"), std::string::npos) << out;
}

}  // namespace
}  // namespace quorvel_test
