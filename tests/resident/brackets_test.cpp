/*
 * Checks that enter_resident and leave_resident save and restore the interrupted program's
 * registers and stack. With DOS 3 and 4 the outermost bracket must move to the stack inside the
 * resident block, while from DOS 5 on it stays on the caller's. The fixture loads recognisable
 * register values and keeps a copy, against which the tests compare after leaving. Brackets may
 * nest, but each enter needs its own leave, in reverse order, because the registers come back from
 * the frame on the stack. A BIOS call inside the bracket shows which stack is in use, and in the
 * last test it also lets a timer tick in.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/bios.h"
#include "resident/brackets.h"
#include "tests/support/block_machine.h"
#include "tests/support/case_name.h"

namespace {

using namespace quorvel;
using quorvel_test::BlockMachine;

// The resident stack grows down from stack_top, and notice_text is the lowest offset it may reach,
// so the two bound the SP seen in a BIOS call.
constexpr std::uint16_t stack_top_offset = offsetof(ResidentBlock, stack_top);
constexpr std::uint16_t notice_offset = offsetof(ResidentBlock, notice_text);

struct BracketCase {
    const char* name;
    std::uint8_t dos_major;
    bool switches;
};

const BracketCase bracket_cases[] = {
    {"Dos330", 3, true},
    {"Dos400", 4, true},
    {"Dos500", 5, false},
    {"Dos622", 6, false},
};

class Bracket : public ::testing::TestWithParam<BracketCase> {
  protected:
    // dos_major is set before a test enters the bracket, because it decides whether the stack is
    // switched. The copy in before is taken last, so it holds the loaded values and the machine's
    // own SS and SP.
    void SetUp() override {
        ResidentBlock& b = pc.block();
        b.resident_segment = pc.segment();
        b.dos_major = GetParam().dos_major;
        platform::Registers& cpu = pc.machine.cpu;
        cpu.ax = 0xA1A1;
        cpu.bx = 0xB2B2;
        cpu.cx = 0xC3C3;
        cpu.dx = 0xD4D4;
        cpu.si = 0x5151;
        cpu.di = 0xD1D1;
        cpu.bp = 0xB9B9;
        cpu.ds = 0x0DDD;
        cpu.es = 0x0EEE;
        cpu.flags = 0x0603;  // the program left DF set
        before = cpu;
    }
    std::uint16_t word_at(std::uint16_t ss, std::uint16_t sp) const {
        return pc.machine.memory.read16(platform::FarPointer::at(ss, sp));
    }
    BlockMachine pc;
    platform::Registers before;
};

TEST_P(Bracket, SavesRegistersOnTheRightStackAndGivesThemBack) {
    const BracketCase& c = GetParam();
    platform::Registers& cpu = pc.machine.cpu;
    // Below the return address of the call to enter_resident the caller's
    // stack must stay as it was.
    const std::uint16_t marker_sp = static_cast<std::uint16_t>(before.sp - 4);
    // Without a switch the saved registers overwrite this word, so it is checked only in the cases
    // that switch.
    pc.machine.memory.write16(platform::FarPointer::at(before.ss, marker_sp), 0x7E7E);

    enter_resident();

    const std::uint16_t expected_ss = c.switches ? pc.segment() : before.ss;
    const std::uint16_t top = c.switches ? stack_top_offset : before.sp;
    EXPECT_EQ(cpu.ss, expected_ss);
    EXPECT_EQ(cpu.sp, top - 18) << "nine registers and no return address";
    // Listed from the lowest address up, the reverse of the order of pushing: ES went first and BX
    // last. Word i lies at SP + 2 * i.
    const std::uint16_t pushed[] = {before.bx, before.cx, before.dx, before.ax, before.si,
                                    before.di, before.bp, before.ds, before.es};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(word_at(cpu.ss, static_cast<std::uint16_t>(cpu.sp + 2 * i)), pushed[i]) << i;
    }
    EXPECT_EQ(cpu.ds, pc.segment());
    EXPECT_EQ(cpu.es, pc.segment());
    // The program was interrupted with the direction flag set, and string instructions in the
    // resident part would run backwards if it stayed so.
    EXPECT_EQ(cpu.flags & platform::direction_flag, 0);
    if (c.switches) {
        EXPECT_EQ(+pc.block().saved_ss, before.ss);
        EXPECT_EQ(+pc.block().saved_sp, before.sp);
        EXPECT_EQ(word_at(before.ss, marker_sp), 0x7E7E) << "the caller's stack is not used";
    }

    // The BIOS calls made inside the bracket run on the same stack.
    platform::bios_video_state();
    ASSERT_FALSE(pc.bios.video_call_ss.empty());
    EXPECT_EQ(pc.bios.video_call_ss.back(), expected_ss);
    if (c.switches) {
        EXPECT_LT(pc.bios.video_call_sp.back(), stack_top_offset);
        EXPECT_GE(pc.bios.video_call_sp.back(), notice_offset);
    }

    // Wiped so that the values found after leaving can only have come from the saved frame.
    cpu.ax = cpu.bx = cpu.cx = cpu.dx = 0;
    cpu.si = cpu.di = cpu.bp = 0;
    leave_resident();

    EXPECT_EQ(cpu.ax, before.ax);
    EXPECT_EQ(cpu.bx, before.bx);
    EXPECT_EQ(cpu.cx, before.cx);
    EXPECT_EQ(cpu.dx, before.dx);
    EXPECT_EQ(cpu.si, before.si);
    EXPECT_EQ(cpu.di, before.di);
    EXPECT_EQ(cpu.bp, before.bp);
    EXPECT_EQ(cpu.ds, before.ds);
    EXPECT_EQ(cpu.es, before.es);
    EXPECT_EQ(cpu.ss, before.ss);
    EXPECT_EQ(cpu.sp, before.sp);
    EXPECT_EQ(pc.block().bracket_depth, 0);
}

// The inner bracket must add a second frame of 18 bytes on the stack already in use and give back
// the values that were current when it was entered.
TEST_P(Bracket, NestedBracketKeepsTheOuterOne) {
    const BracketCase& c = GetParam();
    platform::Registers& cpu = pc.machine.cpu;
    enter_resident();
    const platform::Registers outer = cpu;
    // Differ from the program's values, so the inner and the outer leave can each be seen to
    // restore their own frame.
    cpu.ax = 0x0A0A;
    cpu.bx = 0x0B0B;
    cpu.ds = 0x1234;

    enter_resident();
    EXPECT_EQ(cpu.ss, outer.ss) << "no second switch";
    EXPECT_EQ(cpu.sp, outer.sp - 18);
    platform::bios_video_state();
    leave_resident();

    EXPECT_EQ(cpu.ax, 0x0A0A);
    EXPECT_EQ(cpu.bx, 0x0B0B);
    EXPECT_EQ(cpu.ds, 0x1234);
    EXPECT_EQ(cpu.ss, outer.ss);
    EXPECT_EQ(cpu.sp, outer.sp);
    if (c.switches) {
        // If the inner enter stored SS and SP again, these would point into the resident stack and
        // the outer leave could not find its way back to the program.
        EXPECT_EQ(+pc.block().saved_ss, before.ss);
        EXPECT_EQ(+pc.block().saved_sp, before.sp);
    }
    leave_resident();
    EXPECT_EQ(cpu.ax, before.ax);
    EXPECT_EQ(cpu.bx, before.bx);
    EXPECT_EQ(cpu.ds, before.ds);
    EXPECT_EQ(cpu.ss, before.ss);
    EXPECT_EQ(cpu.sp, before.sp);
}

INSTANTIATE_TEST_SUITE_P(DosVersions, Bracket, ::testing::ValuesIn(bracket_cases),
                         quorvel_test::CaseName());

TEST(BracketTick, ATickInsideTheBracketUsesTheResidentStackAndLeavesItIntact) {
    BlockMachine pc;
    ResidentBlock& b = pc.block();
    b.resident_segment = pc.segment();
    // Major version 3 is one of those that switch, so the tick arrives on the resident stack.
    b.dos_major = 3;
    platform::Registers& cpu = pc.machine.cpu;
    // The interrupt flag must be set for the tick to be delivered.
    cpu.flags = 0x0202;
    enter_resident();
    const std::uint16_t sp = cpu.sp;
    pc.machine.make_tick_due_now();
    platform::bios_video_state();  // the tick is delivered at this call
    EXPECT_EQ(pc.bios.ticks_counted, 1u);
    // The tick's handlers have to take off all that they pushed, or leave_resident would restore
    // from the wrong place.
    EXPECT_EQ(cpu.sp, sp);
    leave_resident();
    EXPECT_EQ(cpu.ss, quorvel_test::test_stack_segment);
    EXPECT_EQ(cpu.sp, quorvel_test::test_stack_top);
}

}  // namespace
