#include <gtest/gtest.h>

#include "tests/support/block_machine.h"
#include "tests/support/case_name.h"

namespace {

using namespace quorvel;
using quorvel_test::BlockMachine;

// One row: the block's counters and flags before a tick, and after it.
struct Counters {
    // In the rows, 0x20 is the request to blank the screen, raised when the idle count runs out,
    // and 0x40 allows mouse reports.
    std::uint8_t run_flags;
    // Bits can combine. 0x02 makes the hook pass the tick on and count nothing. 0x01 stops the
    // idle, move and mouse work but not the clock. 0x80 counts blanked time and moves in place of
    // idle time; 0x20 is a move still waiting, 0x04 a mouse report asked for.
    std::uint8_t state_flags;
    // Going from 1 ends the minute: the clock advances and the count restarts at 1093. Since 1093
    // is not a multiple of 4, that tick asks for no mouse report.
    std::uint16_t ticks_to_minute;
    std::uint8_t minute, hour;
    // The blanked time advances only at the end of a minute, so 59 minutes and 2 hours become 0
    // and 3. The hours are one byte and go from 255 to 0.
    std::uint8_t blank_minutes, blank_hours;
    std::uint16_t idle_countdown;
    // Stands still while a move is waiting, so moves that were not carried out do not pile up.
    std::uint16_t move_countdown;
};

// The second set is the block after exactly one tick. A value that is equal in both sets is
// checked too: it must not have been touched.
struct TimerCase {
    const char* name;
    Counters before;
    Counters after;
};

// No row starts with this idle count or with the move count below, so a restarted counter cannot
// be mistaken for an untouched one.
constexpr std::uint16_t idle_reload_value = 2186;
constexpr std::uint16_t move_interval_value = 9;

// clang-format off
const TimerCase timer_cases[] = {
    // name                     run  state  ticks  mi  ho  bm  bh  idle  move      run  state  ticks  mi  ho  bm  bh  idle  move
    {"IdleCounting",           {0,    0,     500,  10,  8,  0,  0,  100,  5},     {0,    0,     499,  10,  8,  0,  0,  99,   5}},
    {"IdleRunsOut",            {0,    0,     500,  10,  8,  0,  0,  1,    5},     {0x20, 0,     499,  10,  8,  0,  0,  idle_reload_value, move_interval_value}},
    {"RequestStaysRaised",     {0x20, 0,     500,  10,  8,  0,  0,  7,    5},     {0x20, 0,     499,  10,  8,  0,  0,  6,    5}},
    {"MinuteAdvances",         {0,    0,     1,    10,  8,  0,  0,  100,  5},     {0,    0,     1093, 11,  8,  0,  0,  99,   5}},
    {"HourAdvances",           {0,    0,     1,    59,  8,  0,  0,  100,  5},     {0,    0,     1093, 0,   9,  0,  0,  99,   5}},
    {"MidnightWraps",          {0,    0,     1,    59,  23, 0,  0,  100,  5},     {0,    0,     1093, 0,   0,  0,  0,  99,   5}},
    {"DialogueClockOnly",      {0,    0x01,  1,    10,  8,  0,  0,  1,    1},     {0,    0x01,  1093, 11,  8,  0,  0,  1,    1}},
    {"DialogueWhileBlank",     {0,    0x81,  1,    10,  8,  4,  0,  1,    1},     {0,    0x81,  1093, 11,  8,  5,  0,  1,    1}},
    {"BlankCounting",          {0,    0x80,  500,  10,  8,  0,  0,  1,    3},     {0,    0x80,  499,  10,  8,  0,  0,  1,    2}},
    {"BlankMoveFalls",         {0,    0x80,  500,  10,  8,  0,  0,  1,    1},     {0,    0xA0,  499,  10,  8,  0,  0,  1,    move_interval_value}},
    {"BlankMoveWaiting",       {0,    0xA0,  500,  10,  8,  0,  0,  1,    1},     {0,    0xA0,  499,  10,  8,  0,  0,  1,    1}},
    {"BlankMinuteCounts",      {0,    0x80,  1,    10,  8,  59, 2,  1,    3},     {0,    0x80,  1093, 11,  8,  0,  3,  1,    2}},
    {"BlankHoursWrap",         {0,    0xA0,  1,    10,  8,  59, 255,1,    3},     {0,    0xA0,  1093, 11,  8,  0,  0,  1,    3}},
    {"NestedTickPassedOn",     {0,    0x02,  1,    10,  8,  0,  0,  1,    1},     {0,    0x02,  1,    10,  8,  0,  0,  1,    1}},
    {"NestedTickWhileBlank",   {0x20, 0x82,  1,    10,  8,  0,  0,  1,    1},     {0x20, 0x82,  1,    10,  8,  0,  0,  1,    1}},
    // With +M and a driver, every fourth tick (ticks_to_minute a multiple of 4) asks for a mouse report.
    {"MouseReportAsked",       {0x40, 0,     501,  10,  8,  0,  0,  100,  5},     {0x40, 0x04,  500,  10,  8,  0,  0,  99,   5}},
    {"MouseReportEveryFourth", {0x40, 0,     500,  10,  8,  0,  0,  100,  5},     {0x40, 0,     499,  10,  8,  0,  0,  99,   5}},
    {"MouseReportWhileBlank",  {0x40, 0x80,  501,  10,  8,  0,  0,  1,    3},     {0x40, 0x84,  500,  10,  8,  0,  0,  1,    2}},
    {"MouseReportAtTheMinute", {0x40, 0,     1,    10,  8,  0,  0,  100,  5},     {0x40, 0,     1093, 11,  8,  0,  0,  99,   5}},
    {"NoMouseReportInDialogue",{0x40, 0x01,  501,  10,  8,  0,  0,  1,    1},     {0x40, 0x01,  500,  10,  8,  0,  0,  1,    1}},
    {"NoMouseReportWithMinusM",{0,    0,     501,  10,  8,  0,  0,  100,  5},     {0,    0,     500,  10,  8,  0,  0,  99,   5}},
};
// clang-format on

void load(ResidentBlock& b, const Counters& c) {
    // Sets just the fields of the row; the reload values, the mouse driver and the saved vector
    // must already be in the block.
    b.run_flags = c.run_flags;
    b.state_flags = c.state_flags;
    b.ticks_to_minute = c.ticks_to_minute;
    b.clock_minute = c.minute;
    b.clock_hour = c.hour;
    b.blank_minutes = c.blank_minutes;
    b.blank_hours = c.blank_hours;
    b.idle_countdown = c.idle_countdown;
    b.move_countdown = c.move_countdown;
}

// Uses EXPECT and not ASSERT, so one failing row shows every counter that is wrong.
void expect_counters(const ResidentBlock& b, const Counters& c) {
    EXPECT_EQ(b.run_flags, c.run_flags);
    EXPECT_EQ(b.state_flags, c.state_flags);
    EXPECT_EQ(+b.ticks_to_minute, c.ticks_to_minute);
    EXPECT_EQ(b.clock_minute, c.minute);
    EXPECT_EQ(b.clock_hour, c.hour);
    EXPECT_EQ(b.blank_minutes, c.blank_minutes);
    EXPECT_EQ(b.blank_hours, c.blank_hours);
    EXPECT_EQ(+b.idle_countdown, c.idle_countdown);
    EXPECT_EQ(+b.move_countdown, c.move_countdown);
}

class TimerHook : public ::testing::TestWithParam<TimerCase> {
  protected:
    void SetUp() override {
        pc.stand_handlers();
        ResidentBlock& b = pc.block();
        b.resident_segment = pc.segment();
        b.idle_reload = idle_reload_value;
        b.move_interval = move_interval_value;
        quorvel_test::set_previous(b, timer_hook_offset, pc.hook(0x1C, timer_hook_offset));
        b.mouse_driver = 1;
    }
    BlockMachine pc;
};

TEST_P(TimerHook, OneTickCountsAsItsStateSaysAndIsPassedOn) {
    const TimerCase& c = GetParam();
    load(pc.block(), c.before);
    pc.machine.cpu.ax = 0x1234;
    pc.machine.cpu.bx = 0x5678;
    // The remaining bit, 0x0002, is always set in the x86 flags register.
    pc.machine.cpu.flags = 0x0603;  // IF, DF and CF as the interrupted program had them
    const platform::Registers before = pc.machine.cpu;

    pc.tick();

    expect_counters(pc.block(), c.after);
    EXPECT_EQ(pc.bios.user_ticks_seen, 1) << "every tick goes on to the previous handler";
    EXPECT_EQ(pc.machine.cpu.ax, before.ax);
    EXPECT_EQ(pc.machine.cpu.bx, before.bx);
    EXPECT_EQ(pc.machine.cpu.flags, before.flags);
    // An equal SP shows that the interrupt frame was taken off the stack exactly once, although
    // the tick went through two handlers.
    EXPECT_EQ(pc.machine.cpu.sp, before.sp);
}

INSTANTIATE_TEST_SUITE_P(States, TimerHook, ::testing::ValuesIn(timer_cases),
                         quorvel_test::CaseName());

TEST(TimerHookMouse, WithoutADriverNoReportIsAskedFor) {
    BlockMachine pc;
    pc.stand_handlers();
    ResidentBlock& b = pc.block();
    quorvel_test::set_previous(b, timer_hook_offset, pc.hook(0x1C, timer_hook_offset));
    b.run_flags = run_flag::watch_mouse.mask;
    b.mouse_driver = 0;
    for (int tick = 0; tick < 8; ++tick) {
        pc.tick();
        EXPECT_FALSE(any_flag(b, state_flag::mouse_due)) << "tick " << tick;
    }
}

TEST(TimerHookSequence, FirstMoveIsDueMoveIntervalTicksAfterTheBlankRequest) {
    BlockMachine pc;
    pc.stand_handlers();
    ResidentBlock& b = pc.block();
    quorvel_test::set_previous(b, timer_hook_offset, pc.hook(0x1C, timer_hook_offset));
    b.ticks_to_minute = 1000;
    b.idle_countdown = 1;
    b.move_interval = 3;
    b.move_countdown = 1;  // stale: restarted with the request
    pc.tick();
    ASSERT_TRUE(any_flag(b, run_flag::blank_request));
    // The keyboard hook blanks the screen at its next call.
    clear_flag(b, run_flag::blank_request);
    set_flag(b, state_flag::blanked);
    pc.tick();
    pc.tick();
    EXPECT_FALSE(any_flag(b, state_flag::move_due));
    pc.tick();
    EXPECT_TRUE(any_flag(b, state_flag::move_due));
    EXPECT_EQ(pc.bios.user_ticks_seen, 4);
}

}  // namespace
