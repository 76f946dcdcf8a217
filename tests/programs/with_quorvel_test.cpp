// QUORVEL itself loaded by the DOS loader: it stays resident with only its
// resident part, and INFO and CLAIM meet it through the install check.

#include <gtest/gtest.h>

#include "app/quorvel_program.h"
#include "pc/dos/memory_arena.h"
#include "tests/dos/dos_fixture.h"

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

}  // namespace
}  // namespace quorvel_test
