// The transient part's stack, which the MZ header places right above the
// transient variables so that QUORVEL.EXE asks DOS for little memory: the
// deepest command-line paths, run on an emulated processor with stand-in
// BIOS and DOS handlers (which run on the same stack, as a DOS call's own
// pushes do), leave a wide margin of it unused.
#include <gtest/gtest.h>

#include <cstdio>

#include "bench/instructions/real_pc.h"
#include "resident/transient_block.h"
#include "tests/support/case_name.h"

namespace {

using quorvel_real::RealPc;

// A quarter of the stack stays unused on the deepest path.
constexpr unsigned least_unused = quorvel::transient_stack_size / 4;

struct TransientCase {
    const char* name;
    const char* tail;
    bool stays_resident;
};

const TransientCase transient_cases[] = {
    {"InstallationWithEveryKindOfOption",
     "T5 U20 P289 I9 C5 A31 AA112 ROW 3 GUVST2 +K +V +T +B +E SD FC:\\TEMP Y1 5day\tD/t /d /b",
     true},
    {"HelpPages", "", false},
    {"OptionErrorWithItsEcho", "T5 GUVX", false},
    {"BlankAreaReport", "B?", false},
};

class TransientStack : public ::testing::TestWithParam<TransientCase> {};

TEST_P(TransientStack, DeepestPathLeavesAQuarterUnused) {
    const TransientCase& c = GetParam();
    RealPc pc(QUORVEL_EXE_FILE, QUORVEL_ELF_FILE);
    EXPECT_EQ(pc.run_program(c.tail), c.stays_resident);
    const unsigned used = pc.transient_stack_used();
    std::printf("transient stack used by %s: %u of %u bytes\n", c.name, used,
                unsigned{quorvel::transient_stack_size});
    EXPECT_GT(used, 0u);
    EXPECT_LE(used, quorvel::transient_stack_size - least_unused);
}

INSTANTIATE_TEST_SUITE_P(Paths, TransientStack, ::testing::ValuesIn(transient_cases),
                         quorvel_test::CaseName());

}  // namespace
