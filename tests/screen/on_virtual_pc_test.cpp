// The typical event on the whole virtual PC: QUORVEL installed from the
// command line, the shell idle at its prompt, the screen saved and blanked
// at a keyboard call after the idle time, a key, the screen back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/screen/keys.h"
#include "tests/support/case_name.h"
#include "tests/support/quorvel_pc.h"

namespace {

namespace k = quorvel_test::keys;
using quorvel_test::QuorvelPc;

// Acts at each wait of the machine: the test's steps, one after another,
// each done when it returns true. The session ends after the last.
class Steps : public pc::InputSource {
  public:
    std::vector<std::function<bool(pc::Machine&)>> steps;
    std::size_t at = 0;
    int waits = 0;
    void on_idle(pc::Machine& machine) override {
        if (++waits > 20000) {
            throw pc::SessionEnded{"too many waits"};
        }
        while (at < steps.size() && steps[at](machine)) {
            ++at;
        }
        if (at == steps.size()) {
            throw pc::SessionEnded{"done"};
        }
    }
};

std::vector<std::uint16_t> screen_cells(const pc::Machine& m, std::uint16_t cells) {
    std::vector<std::uint16_t> v;
    for (std::uint16_t i = 0; i < cells; ++i) {
        v.push_back(
            m.memory.read16(platform::FarPointer::at(0xB800, static_cast<std::uint16_t>(2 * i))));
    }
    return v;
}

struct EventCase {
    const char* name;
    const char* options;
    bool on_disk;
    std::uint8_t dos_major;
};

class TypicalEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(TypicalEvent, IdleBlankKeyRestore) {
    pc::VirtualPcConfig config = quorvel_test::quorvel_pc_config();
    config.dos_major = GetParam().dos_major;
    QuorvelPc q(config);
    ASSERT_EQ(q.run_quorvel(GetParam().options).type, pc::TerminationType::resident)
        << q.pc.take_output();
    const std::uint16_t segment = q.resident_segment().value();
    quorvel::ResidentBlock& b = q.resident_block(segment);
    const std::filesystem::path file = q.pc.drive_c() / "QUORVEL";

    Steps input;
    std::vector<std::uint16_t> before;
    std::uint16_t cursor_before = 0;
    bool file_while_blank = false;
    bool filled = false;
    auto blank = [&] { return quorvel::any_flag(b, quorvel::state_flag::blanked); };
    input.steps = {
        [&](pc::Machine&) {
            q.pc.type_line("ECHO the screen before");
            return true;
        },
        // The shell is back at its prompt: note the screen, then let time pass.
        [&](pc::Machine& m) {
            if (q.pc.keys_waiting() != 0 || !q.pc.bios.key_buffer_empty()) {
                return false;
            }
            before = screen_cells(m, 8000);
            cursor_before = q.pc.bios.video().cursor(0);
            return true;
        },
        [&](pc::Machine& m) {
            if (!blank()) {
                return false;
            }
            file_while_blank = std::filesystem::exists(file);
            filled = screen_cells(m, 8000) ==
                     std::vector<std::uint16_t>(8000, std::uint16_t{b.fill_cell});
            q.pc.type_key(k::x);
            return true;
        },
        [&](pc::Machine&) { return !blank(); },
    };
    q.pc.run(input);

    EXPECT_EQ(input.at, input.steps.size()) << q.pc.end_reason();
    EXPECT_TRUE(filled);
    EXPECT_EQ(file_while_blank, GetParam().on_disk);
    EXPECT_EQ(screen_cells(q.pc.machine, 8000), before);
    EXPECT_EQ(q.pc.bios.video().cursor(0), cursor_before);
    EXPECT_FALSE(std::filesystem::exists(file));
}

INSTANTIATE_TEST_SUITE_P(SaveModes, TypicalEvent,
                         ::testing::Values(EventCase{"memory", "T.", false, 5},
                                           EventCase{"disk", "T. SD", true, 5},
                                           // Before DOS 5 the work runs on the resident stack.
                                           EventCase{"disk_under_dos_3", "T. SD", true, 3},
                                           EventCase{"memory_under_dos_3", "T.", false, 3}),
                         quorvel_test::CaseName{});

}  // namespace
