// Ctrl-Break at the installation's notice, on an emulated processor with
// stand-in BIOS, DOS and extended memory driver: QUORVEL.EXE's own handler
// of interrupt 23h gives SX's block back, says that nothing is installed
// and ends the run with exit code 1, leaving no hook behind, in every save
// mode. Without the break the same run stays resident with its block.
#include <gtest/gtest.h>

#include <string>

#include "bench/instructions/real_pc.h"
#include "tests/support/case_name.h"

namespace {

using quorvel_real::RealPc;

constexpr std::uint16_t stand_in_segment = 0xF000;

struct BreakCase {
    const char* name;
    const char* tail;
    bool ctrl_c_at_the_notice;
    bool stays_resident;
    int blocks_left;
};

const BreakCase break_cases[] = {
    {"MemoryMode", "T5", true, false, 0},
    {"DiskMode", "T5 SD", true, false, 0},
    {"ExtendedMemoryMode", "T5 SX", true, false, 0},
    {"ExtendedMemoryModeWithoutABreak", "T5 SX", false, true, 1},
};

class BreakDuringInstall : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakDuringInstall, GivesTheBlockBackAndInstallsNothing) {
    const BreakCase& c = GetParam();
    RealPc pc(QUORVEL_EXE_FILE, QUORVEL_ELF_FILE);
    pc.break_at_first_print = c.ctrl_c_at_the_notice;
    EXPECT_EQ(pc.run_program(c.tail), c.stays_resident);
    EXPECT_EQ(pc.xms_blocks, c.blocks_left);
    const bool stopped =
        pc.printed.find("Stopped with Ctrl-Break; nothing is installed.") != std::string::npos;
    EXPECT_EQ(stopped, c.ctrl_c_at_the_notice) << pc.printed;
    if (c.ctrl_c_at_the_notice) {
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
