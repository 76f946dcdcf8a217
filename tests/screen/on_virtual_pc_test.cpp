// The typical event on the whole virtual PC: QUORVEL installed from the
// command line, the shell idle at its prompt, the screen saved and blanked
// at a keyboard call after the idle time, a key (and the password, when one
// is set), the screen back.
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

// Where a copy in memory mode keeps its cells: over the password code
// without a password, after it with one; 0 for disk mode and SX.
constexpr std::uint16_t over_password_code = quorvel::password_code_offset;
constexpr std::uint16_t after_password_code = quorvel::save_area_offset;

struct EventCase {
    const char* name;
    const char* options;
    bool on_disk;
    std::uint8_t dos_major;
    std::uint16_t cells = 8000;
    std::uint16_t buffer = over_password_code;
    const char* password = nullptr;
};

bool is_blank(const quorvel::ResidentBlock& b) {
    return quorvel::any_flag(b, quorvel::state_flag::blanked);
}

bool keys_taken(QuorvelPc& q) {
    return q.pc.keys_waiting() == 0 && q.pc.bios.key_buffer_empty();
}

class TypicalEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(TypicalEvent, IdleBlankKeyRestore) {
    const EventCase& c = GetParam();
    pc::VirtualPcConfig config = quorvel_test::quorvel_pc_config();
    config.dos_major = c.dos_major;
    QuorvelPc q(config);
    ASSERT_EQ(q.run_quorvel(c.options).type, pc::TerminationType::resident) << q.pc.take_output();
    const std::uint16_t segment = q.resident_segment().value();
    quorvel::ResidentBlock& b = q.resident_block(segment);
    const std::filesystem::path file = q.pc.drive_c() / "QUORVEL";

    Steps input;
    std::vector<std::uint16_t> before;
    std::uint16_t cursor_before = 0;
    bool file_while_blank = false;
    bool filled = false;
    bool buffered = false;
    bool blank_after_wrong = false;
    input.steps = {
        [&](pc::Machine&) {
            q.pc.type_line("ECHO the screen before");
            return true;
        },
        // The shell is back at its prompt: note the screen, then let time pass.
        [&](pc::Machine& m) {
            if (!keys_taken(q)) {
                return false;
            }
            before = screen_cells(m, c.cells);
            cursor_before = q.pc.bios.video().cursor(0);
            return true;
        },
        [&](pc::Machine& m) {
            if (!is_blank(b)) {
                return false;
            }
            file_while_blank = std::filesystem::exists(file);
            filled = screen_cells(m, c.cells) ==
                     std::vector<std::uint16_t>(c.cells, std::uint16_t{b.fill_cell});
            buffered = true;
            for (std::uint32_t i = 0; c.buffer != 0 && i < c.cells; ++i) {
                buffered =
                    buffered && m.memory.read16(16u * segment + c.buffer + 2u * i) == before[i];
            }
            q.pc.type_key(k::x);
            if (c.password != nullptr) {
                q.pc.type_line("wrong");
            }
            return true;
        },
        // A wrong password keeps the screen blank; the next key asks again.
        [&](pc::Machine&) {
            if (c.password == nullptr) {
                return true;
            }
            if (!keys_taken(q)) {
                return false;
            }
            blank_after_wrong = is_blank(b);
            q.pc.type_key(k::y);
            q.pc.type_line(c.password);
            return true;
        },
        [&](pc::Machine&) { return !is_blank(b); },
    };
    q.pc.run(input);

    EXPECT_EQ(input.at, input.steps.size()) << q.pc.end_reason();
    EXPECT_TRUE(filled);
    EXPECT_TRUE(buffered) << "the cells are not where the copy keeps them";
    EXPECT_EQ(blank_after_wrong, c.password != nullptr);
    EXPECT_EQ(file_while_blank, c.on_disk);
    EXPECT_EQ(screen_cells(q.pc.machine, c.cells), before);
    EXPECT_EQ(q.pc.bios.video().cursor(0), cursor_before);
    EXPECT_FALSE(std::filesystem::exists(file));
}

INSTANTIATE_TEST_SUITE_P(
    SaveModes, TypicalEvent,
    ::testing::Values(EventCase{"memory", "T.", false, 5},
                      EventCase{"disk", "T. SD", true, 5, 8000, 0},
                      // Before DOS 5 the work runs on the resident stack.
                      EventCase{"disk_under_dos_3", "T. SD", true, 3, 8000, 0},
                      EventCase{"memory_under_dos_3", "T.", false, 3},
                      // A small and a large area, over the password code or after it.
                      EventCase{"small_area", "T. R8", false, 5, 4000},
                      EventCase{"large_area", "T. R50", false, 5, 25000},
                      EventCase{"password", "T. Wsecret", false, 5, 8000, after_password_code,
                                "secret"},
                      EventCase{"small_area_password", "T. R8 Wsecret", false, 5, 4000,
                                after_password_code, "secret"},
                      EventCase{"large_area_password", "T. R50 Wsecret", false, 5, 25000,
                                after_password_code, "secret"},
                      EventCase{"disk_password", "T. SD Wsecret", true, 5, 8000, 0, "secret"},
                      EventCase{"xms_password", "T. SX Wsecret", false, 5, 8000, 0, "secret"}),
    quorvel_test::CaseName{});

}  // namespace
