#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "resident/brackets.h"
#include "tests/support/block_machine.h"
#include "tests/support/case_name.h"

namespace {

using namespace quorvel;
using quorvel_test::BlockMachine;

struct DosCall {
    const char* name;
    std::uint8_t function;
    std::uint16_t countdown_before;
    std::uint16_t refresh_every;
    std::uint8_t in_refresh;
    bool snapshot;
    // A console call leaves the countdown alone and a counted one takes 1 from it. Reaching 0
    // takes a snapshot and reloads from refresh_every, so 1 becomes 50, unless a refresh is
    // already under way, when it stays at 0. Starting from 0 it wraps to FFFFh without a snapshot.
    std::uint16_t countdown_after;
    std::uint8_t dos_major = 5;
};

// clang-format off
const DosCall dos_calls[] = {
    {"ConsoleNotCounted",        0x09, 1,  50, 0, false, 1},
    {"LastConsoleFunction",      0x0E, 1,  50, 0, false, 1},
    {"FirstCountedFunction",     0x0F, 2,  50, 0, false, 1},
    {"CountdownEndsSnapshot",    0x3D, 1,  50, 0, true,  50},
    {"EveryCallWithOne",         0x40, 1,  1,  0, true,  1},
    {"HighestFunction",          0xFF, 1,  7,  0, true,  7},
    {"SnapshotInProgress",       0x3F, 1,  50, 1, false, 0},
    {"CountdownWrapsFromZero",   0x3F, 0,  50, 0, false, 0xFFFF},
    // The snapshot on the resident stack: the call still reaches DOS on the caller's.
    {"SnapshotUnderDos330",      0x3D, 1,  50, 0, true,  50,     3},
};
// clang-format on

// As installation leaves it: the handlers stand in the segment, the block
// knows its segment, and interrupt 21h leads to the hook.
ResidentBlock& hook_dos_calls(BlockMachine& pc) {
    pc.stand_handlers();
    ResidentBlock& b = pc.block();
    b.resident_segment = pc.segment();
    quorvel_test::set_previous(b, dos_call_hook_offset, pc.hook(0x21, dos_call_hook_offset));
    return b;
}

class DosCallHook : public ::testing::TestWithParam<DosCall> {
  protected:
    void SetUp() override {
        hook_dos_calls(pc).dos_major = GetParam().dos_major;
        // The time that the snapshot should bring into the block. A block still showing another
        // time proves that none was taken.
        pc.dos.hour = 17;
        pc.dos.minute = 45;
    }
    BlockMachine pc;
};

TEST_P(DosCallHook, CountsTakesTheSnapshotAndPassesTheCallOnUnchanged) {
    const DosCall& c = GetParam();
    ResidentBlock& b = pc.block();
    b.refresh_countdown = c.countdown_before;
    b.refresh_every = c.refresh_every;
    b.in_refresh = c.in_refresh;
    platform::Registers& cpu = pc.machine.cpu;
    cpu.ax = platform::make_word(c.function, 0x5A);
    cpu.bx = 0x0102;
    cpu.cx = 0x0304;
    cpu.dx = 0x0506;
    cpu.si = 0x0708;
    cpu.di = 0x090A;
    cpu.bp = 0x0B0C;
    cpu.ds = 0x0D0E;
    cpu.es = 0x0F10;
    const platform::Registers caller = cpu;

    pc.machine.software_interrupt(0x21);

    // The snapshot asks DOS for the time and then the date before the caller's call goes on, so
    // the caller's function comes last.
    const std::vector<std::uint8_t> expected_functions =
        c.snapshot ? std::vector<std::uint8_t>{0x2C, 0x2A, c.function}
                   : std::vector<std::uint8_t>{c.function};
    EXPECT_EQ(pc.dos.functions, expected_functions);
    EXPECT_EQ(+b.refresh_countdown, c.countdown_after);
    EXPECT_EQ(b.clock_hour == 17 && b.clock_minute == 45, c.snapshot);
    EXPECT_EQ(b.in_refresh, c.in_refresh);
    // The snapshot's 2Ch and 2Ah pass through the same hook, yet the function noted at the end
    // must be the caller's.
    EXPECT_EQ(b.dos_function_entered, c.function);
    EXPECT_EQ(b.bracket_depth, 0);
    const platform::Registers& got = pc.dos.last_call;
    EXPECT_EQ(got.ax, caller.ax);
    EXPECT_EQ(got.bx, caller.bx);
    EXPECT_EQ(got.cx, caller.cx);
    EXPECT_EQ(got.dx, caller.dx);
    EXPECT_EQ(got.si, caller.si);
    EXPECT_EQ(got.di, caller.di);
    EXPECT_EQ(got.bp, caller.bp);
    EXPECT_EQ(got.ds, caller.ds);
    EXPECT_EQ(got.es, caller.es);
    EXPECT_EQ(got.ss, caller.ss);
    EXPECT_EQ(got.sp, caller.sp - 6) << "DOS returns through the caller's own frame";
    EXPECT_EQ(cpu.sp, caller.sp);
}

INSTANTIATE_TEST_SUITE_P(Calls, DosCallHook, ::testing::ValuesIn(dos_calls),
                         quorvel_test::CaseName());

// The snapshot's own calls (2Ch, 2Ah) come through the hook again and are
// counted on from zero; the reload then comes before the caller's call.
TEST(DosCallHookSnapshot, ItsOwnCallsAreCountedThenTheCountdownIsReloaded) {
    BlockMachine pc;
    ResidentBlock& b = hook_dos_calls(pc);
    b.refresh_every = 50;
    // The call takes the countdown from 1 to 0 and starts the snapshot. Its 2Ch then wraps the
    // count to FFFFh and its 2Ah leaves FFFEh, and 50 is back in place before 3Dh is passed on.
    b.refresh_countdown = 1;
    // DOS as the hook passes calls to it: note the countdown each call finds.
    const platform::FarPointer watcher =
        platform::FarPointer::at(quorvel_test::stand_in_segment, 0x0121);
    std::vector<std::pair<std::uint8_t, std::uint16_t>> seen;
    pc.machine.register_routine(
        watcher,
        [&] {
            seen.emplace_back(pc.machine.cpu.ah(), +b.refresh_countdown);
            // A jump and not a call, so DOS finds the same stack frame that the hook passed on.
            pc.machine.jump(quorvel_test::StandInDos::dispatcher);
        },
        "DOS watcher");
    // Must follow hook_dos_calls, which notes DOS itself as the previous handler.
    quorvel_test::set_previous(b, dos_call_hook_offset, watcher);
    pc.machine.cpu.ax = 0x3D00;
    pc.machine.software_interrupt(0x21);
    const std::vector<std::pair<std::uint8_t, std::uint16_t>> expected = {
        {0x2C, 0xFFFF}, {0x2A, 0xFFFE}, {0x3D, 50}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(b.in_refresh, 0);
}

// With dos_major 3 the snapshot needs the resident stack, which the outer bracket already uses. If
// the inner bracket saved SS and SP again, the program's own stack would be lost and
// leave_resident could not return to it.
TEST(DosCallHookBeforeDos5, SnapshotInsideAnOpenBracketKeepsTheOuterBracket) {
    BlockMachine pc;
    ResidentBlock& b = hook_dos_calls(pc);
    b.dos_major = 3;
    b.refresh_countdown = 1;
    pc.dos.hour = 6;
    pc.dos.minute = 7;
    platform::Registers& cpu = pc.machine.cpu;
    cpu.ax = 0x1111;
    cpu.bx = 0x2222;
    cpu.ds = 0x3333;
    const platform::Registers program = cpu;

    // The disk save's bracket, and one of its file calls inside it.
    enter_resident();
    // The nested snapshot has to come back to exactly this stack level.
    const std::uint16_t resident_sp = cpu.sp;
    cpu.ax = 0x3C00;
    pc.machine.software_interrupt(0x21);
    EXPECT_EQ(pc.dos.functions, (std::vector<std::uint8_t>{0x2C, 0x2A, 0x3C}));
    EXPECT_EQ(b.clock_hour, 6);
    EXPECT_EQ(b.clock_minute, 7);
    EXPECT_EQ(+b.saved_ss, program.ss);
    EXPECT_EQ(+b.saved_sp, program.sp);
    EXPECT_EQ(cpu.ss, pc.segment());
    EXPECT_EQ(cpu.sp, resident_sp);
    EXPECT_EQ(pc.dos.last_call.ss, pc.segment()) << "the call itself ran on the resident stack";
    leave_resident();

    EXPECT_EQ(cpu.ax, program.ax);
    EXPECT_EQ(cpu.bx, program.bx);
    EXPECT_EQ(cpu.ds, program.ds);
    EXPECT_EQ(cpu.ss, program.ss);
    EXPECT_EQ(cpu.sp, program.sp);
}

// With both values at 1, a single counted call would take a snapshot at once. 08h and 0Bh are
// console functions, so 200 calls give exactly 200 entries in the record; a snapshot would add two
// more.
TEST(DosCallHookConsole, AProgramReadingKeysThroughDosNeverCausesASnapshot) {
    BlockMachine pc;
    ResidentBlock& b = hook_dos_calls(pc);
    b.refresh_every = 1;
    b.refresh_countdown = 1;
    for (int i = 0; i < 200; ++i) {
        pc.machine.cpu.ax = (i % 2) != 0 ? 0x0B00 : 0x0800;
        pc.machine.software_interrupt(0x21);
    }
    EXPECT_EQ(pc.dos.functions.size(), 200u);
    EXPECT_EQ(+b.refresh_countdown, 1);
}

}  // namespace
