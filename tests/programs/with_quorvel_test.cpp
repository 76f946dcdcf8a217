// QUORVEL itself loaded by the DOS loader: it stays resident with only its
// resident part, and INFO and CLAIM meet it through the install check; a
// Ctrl-Break at its notice leaves nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/quorvel_program.h"
#include "pc/dos/memory_arena.h"
#include "tests/dos/dos_fixture.h"
#include "tests/support/case_name.h"

namespace quorvel_test {
using namespace pc;

namespace {

class WithQuorvel : public ::testing::Test {
  protected:
    WithQuorvel() : pc(config_on(c)) { pc.register_program(quorvel_program_definition()); }
    TemporaryFolder c;
    VirtualPc pc;
};

TEST_F(WithQuorvel, InstallsFromTheShellAndStaysResident) {
    const std::uint16_t first_free = pc.dos.memory().first_free_segment();
    const std::string out =
        run_shell(pc, {"QUORVEL RUN", "INFO", "CLAIM 0003", "CLAIM 0001", "CLAIM 0000"});
    // The shell's environment was first, then the shell; QUORVEL's block is
    // the one that holds the equipment hook.
    const platform::FarPointer equipment = pc.machine.vector(0x11);
    const auto psp = static_cast<std::uint16_t>(equipment.segment - 0x10);
    const auto block = pc.dos.memory().block_at(psp);
    ASSERT_TRUE(block.has_value()) << out;
    EXPECT_GT(psp, first_free);
    EXPECT_EQ(block->owner, psp);
    // Only the resident part is kept; behind it memory is free and poisoned.
    const std::uint32_t end = (static_cast<std::uint32_t>(psp) + block->paragraphs + 1) * 16u;
    EXPECT_EQ(pc.machine.memory.read8(end + 16), MemoryArena::poison);
    EXPECT_LT(block->paragraphs, 0x1000);
    EXPECT_NE(out.find("Resident QUORVEL at segment " + hex4(equipment.segment) + "h"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("layout_version  0002h"), std::string::npos) << out;
    EXPECT_NE(out.find("signature \"Qu\""), std::string::npos) << out;
    EXPECT_NE(out.find("Claim of 0003h granted"), std::string::npos) << out;
    EXPECT_NE(out.find("Claim of 0001h refused"), std::string::npos) << out;
    EXPECT_NE(out.find("Claim of 0000h granted"), std::string::npos) << out;
}

// Ctrl-C waits when the installation prints its notice, where DOS raises
// interrupt 23h: QUORVEL's handler gives SX's block back and ends the run
// before any hook is set, with DOS's memory as it was, in every save mode.
struct BreakCase {
    const char* name;
    const char* options;
};

const BreakCase break_cases[] = {
    {"MemoryMode", "T5"},
    {"DiskMode", "T5 SD"},
    {"ExtendedMemoryMode", "T5 SX"},
};

class BreakAtTheNotice : public ::testing::TestWithParam<BreakCase> {
  protected:
    BreakAtTheNotice() : pc(config_on(c)) { pc.register_program(quorvel_program_definition()); }
    TemporaryFolder c;
    VirtualPc pc;
};

bool same_blocks(const std::vector<MemoryBlock>& a, const std::vector<MemoryBlock>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.segment == y.segment && x.owner == y.owner && x.paragraphs == y.paragraphs;
    });
}

TEST_P(BreakAtTheNotice, InstallsNothingAndGivesTheBlockBack) {
    const std::string command = std::string("QUORVEL ") + GetParam().options;
    run_shell(pc, {"MEM"});
    const std::vector<MemoryBlock> before = pc.dos.memory().blocks();
    const platform::FarPointer keyboard = pc.machine.vector(0x16);
    // The Ctrl-C waits behind the line's Enter, as typed ahead.
    const std::string out = run_shell(pc, {command + "\r\x03"});
    EXPECT_TRUE(
        shows_in_order(out, {command, "^C", "Stopped with Ctrl-Break; nothing is installed."}));
    EXPECT_EQ(out.find("now resident"), std::string::npos) << out;
    EXPECT_EQ(pc.dos.last_exit_code(), 1);
    EXPECT_EQ(pc.xms->blocks_allocated(), 0u);
    EXPECT_EQ(pc.machine.vector(0x16), keyboard);
    EXPECT_TRUE(same_blocks(pc.dos.memory().blocks(), before));
}

INSTANTIATE_TEST_SUITE_P(Modes, BreakAtTheNotice, ::testing::ValuesIn(break_cases),
                         quorvel_test::CaseName());

}  // namespace
}  // namespace quorvel_test
