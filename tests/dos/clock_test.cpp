// The DOS clock: the date it was started with, the time from the BIOS tick
// count, and the date moving on at midnight.

#include <gtest/gtest.h>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

struct ClockReading {
    platform::Registers date;
    platform::Registers time;
    std::uint32_t ticks;
};

// The same register block serves both calls, as the results come back as a value of their own: AX
// 2A00h asks for the date and 2C00h for the time. The tick count is read last, so the time can be
// checked against it.
ClockReading read_clock(ProgramContext& context) {
    ClockReading r;
    platform::Registers call;
    call.ax = 0x2A00;
    r.date = context.dos(call);
    call.ax = 0x2C00;
    r.time = context.dos(call);
    // The low word lies at 046Ch and the high word at 046Eh. The high word is widened before the
    // shift, so 000Dh and C288h give 901768.
    r.ticks = context.machine().memory.read16(0x046C) |
              static_cast<std::uint32_t>(context.machine().memory.read16(0x046E)) << 16;
    return r;
}

TEST(Clock, StartsAtTheGivenDateAndTime) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c, {1993, 6, 15, 13, 45, 30}));
    ClockReading r;
    run_in_program(pc, [&](ProgramContext& context) { r = read_clock(context); });
    EXPECT_EQ(r.date.cx, 1993);
    EXPECT_EQ(r.date.dh(), 6);
    EXPECT_EQ(r.date.dl(), 15);
    EXPECT_EQ(r.date.al(), 2);  // a Tuesday
    EXPECT_EQ(r.time.ch(), 13);
    EXPECT_EQ(r.time.cl(), 45);
    EXPECT_EQ(r.time.dh(), 30);
    // Hundredths follow the ticks: 8640000 hundredths in 1800B0h ticks.
    const std::uint64_t hundredths = static_cast<std::uint64_t>(r.ticks) * 8640000 / 0x1800B0;
    // A count of 901768 makes 4953005 hundredths, so DL is 5 and DH is 49530 % 60 = 30. The
    // product passes 32 bits, hence the 64-bit cast.
    EXPECT_EQ(r.time.dl(), hundredths % 100);
    EXPECT_EQ(r.time.dh(), hundredths / 100 % 60);
}

TEST(Clock, DateMovesOnAcrossMidnightAndTheYearEnd) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c, {1999, 12, 31, 23, 59, 58}));
    ClockReading before, after;
    run_in_program(pc, [&](ProgramContext& context) {
        before = read_clock(context);
        // At about 18.2 ticks a second, 90 ticks are some 4.9 seconds, which takes 23:59:58 to
        // just short of 00:00:03. The seconds are therefore checked with a lower bound.
        for (int i = 0; i < 5 * 18; ++i) {
            context.machine().advance_to_next_tick();
        }
        after = read_clock(context);
    });
    EXPECT_EQ(before.date.cx, 1999);
    EXPECT_EQ(before.time.ch(), 23);
    EXPECT_EQ(after.date.cx, 2000);
    EXPECT_EQ(after.date.dh(), 1);
    EXPECT_EQ(after.date.dl(), 1);
    EXPECT_EQ(after.date.al(), 6);  // a Saturday
    EXPECT_EQ(after.time.ch(), 0);
    EXPECT_EQ(after.time.cl(), 0);
    EXPECT_GE(after.time.dh(), 2);
}

TEST(Clock, LeapDayFollowsFebruary28) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c, {1996, 2, 28, 23, 59, 59}));
    ClockReading after;
    run_in_program(pc, [&](ProgramContext& context) {
        // These 54 ticks last almost 3 seconds, enough to pass midnight from 23:59:59.
        for (int i = 0; i < 3 * 18; ++i) {
            context.machine().advance_to_next_tick();
        }
        after = read_clock(context);
    });
    EXPECT_EQ(after.date.dh(), 2);
    EXPECT_EQ(after.date.dl(), 29);
}

TEST(Clock, SetTimeReadsBack) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    platform::Registers set, bad, back;
    run_in_program(pc, [&](ProgramContext& context) {
        platform::Registers r;
        r.ax = 0x2D00;
        r.cx = 0x0A1E;  // 10:30
        r.dx = 0x0F32;  // 15.50
        set = context.dos(r);
        // AX still holds 2D00h here. The read that follows shows that the refused call left
        // 10:30:15 in place.
        r.cx = 0x1900;  // hour 25
        bad = context.dos(r);
        r.ax = 0x2C00;
        back = context.dos(r);
    });
    EXPECT_EQ(set.al(), 0);
    EXPECT_EQ(bad.al(), 0xFF);
    EXPECT_EQ(back.ch(), 10);
    EXPECT_EQ(back.cl(), 30);
    EXPECT_EQ(back.dh(), 15);
    // One tick covers about 5.5 hundredths, so the time read back may lie a little past the 50
    // that was set.
    EXPECT_GE(back.dl(), 50);
}

TEST(DosVersion, IsAMachineSetting) {
    TemporaryFolder c;
    VirtualPcConfig config = config_on(c);
    config.dos_major = 3;
    config.dos_minor = 30;
    VirtualPc pc(config);
    platform::Registers r;
    r.ax = 0x3000;
    const platform::Registers v = dos_in_program(pc, r);
    // DOS gives the major version in AL and the minor in AH, as plain binary numbers.
    EXPECT_EQ(v.al(), 3);
    EXPECT_EQ(v.ah(), 30);
}

}  // namespace
}  // namespace quorvel_test
