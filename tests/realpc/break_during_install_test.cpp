// Ctrl-Break during the installation, on an emulated processor with
// stand-in BIOS, DOS and extended memory driver: at the notice, or (with
// BREAK ON) in the middle of the upper memory probe, QUORVEL.EXE's own
// handler of interrupt 23h gives SX's block back and DOS's allocation
// strategy and link state as they were, says that nothing is installed and
// ends the run with exit code 1, leaving no hook behind, in every save mode.
// Without the break the same run stays resident with its block.
#include <gtest/gtest.h>

#include <string>

#include "bench/instructions/real_pc.h"
#include "tests/support/case_name.h"

namespace {

using quorvel_real::RealPc;

constexpr std::uint16_t stand_in_segment = 0xF000;

constexpr std::uint8_t display_string = 0x09;
constexpr std::uint8_t memory_setting = 0x58;

// The probe asks the strategy and the link, then sets the link, then the
// strategy: a break at its fourth call finds the link changed.
struct BreakCase {
    const char* name;
    const char* tail;
    std::uint8_t break_at_function;
    int break_at_call;
    bool stays_resident;
    int blocks_left;
};

const BreakCase break_cases[] = {
    {"MemoryMode", "T5", display_string, 1, false, 0},
    {"DiskMode", "T5 SD", display_string, 1, false, 0},
    {"ExtendedMemoryMode", "T5 SX", display_string, 1, false, 0},
    {"ExtendedMemoryModeWithoutABreak", "T5 SX", 0, 1, true, 1},
    {"InTheUpperMemoryProbe", "T5", memory_setting, 4, false, 0},
    {"InTheUpperMemoryProbeWithExtendedMemory", "T5 SX", memory_setting, 4, false, 0},
};

class BreakDuringInstall : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakDuringInstall, GivesTheBlockBackAndInstallsNothing) {
    const BreakCase& c = GetParam();
    RealPc pc(QUORVEL_EXE_FILE, QUORVEL_ELF_FILE);
    pc.break_at_function = c.break_at_function;
    pc.break_at_call = c.break_at_call;
    const bool breaks = c.break_at_function != 0;
    EXPECT_EQ(pc.run_program(c.tail), c.stays_resident);
    EXPECT_EQ(pc.xms_blocks, c.blocks_left);
    EXPECT_EQ(pc.memory_strategy, 0);
    EXPECT_EQ(pc.upper_memory_link, 0);
    const bool stopped =
        pc.printed.find("Stopped with Ctrl-Break; nothing is installed.") != std::string::npos;
    EXPECT_EQ(stopped, breaks) << pc.printed;
    if (breaks) {
        EXPECT_EQ(pc.exit_code, 1);
        for (const int number : {0x11, 0x16, 0x1C, 0x21, 0x2D}) {
            EXPECT_EQ(pc.vector_segment(static_cast<std::uint8_t>(number)), stand_in_segment)
                << "INT " << number;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BreakDuringInstall, ::testing::ValuesIn(break_cases),
                         quorvel_test::CaseName());

}  // namespace
