/*
 * Runs the emulated BIOS through timer ticks, INT 1Ah, INT 11h, INT 12h and a vector nobody has
 * hooked, and checks registers, the data area and the log. Every test builds its own machine, so
 * counts and flags start fresh. Two tick tests share a probe that samples the timer's in-service
 * state from inside INT 1Ch, because once the tick is over both acknowledge orders look the same.
 */
#include <gtest/gtest.h>

#include "bios_fixture.h"

namespace {

using quorvel_test::BiosMachine;

struct UserTickProbe {
    int calls = 0;
    bool timer_was_in_service = false;
};

// Puts a 1Ch handler in place that counts and returns.
void hook_user_tick(BiosMachine& pc, UserTickProbe& probe) {
    const platform::FarPointer where = platform::FarPointer::at(0x2000, 0x0000);
    // The routine keeps references to the machine and the probe, so both must outlive the last
    // tick.
    pc.machine.register_routine(
        where,
        [&pc, &probe] {
            ++probe.calls;
            probe.timer_was_in_service = pc.machine.timer_in_service();
            pc.machine.return_from_interrupt();
        },
        "test user tick");
    pc.machine.set_vector(0x1C, where);
}

TEST(TimerTick, CountsRaisesUserTickAndAcknowledges) {
    BiosMachine pc;
    UserTickProbe probe;
    hook_user_tick(pc, probe);
    for (int i = 0; i < 3; ++i) {
        pc.machine.advance_to_next_tick();
    }
    EXPECT_EQ(pc.bda16(platform::bda::tick_count_low), 3);
    EXPECT_EQ(probe.calls, 3);
    EXPECT_TRUE(probe.timer_was_in_service) << "EOI comes after INT 1Ch by default";
    EXPECT_FALSE(pc.machine.timer_in_service());
    // INT 1Ch nests inside the timer interrupt; a frame of FLAGS, CS and IP left behind by either
    // would lower SP by 6.
    EXPECT_EQ(pc.machine.cpu.sp, 0xFFFE);
}

TEST(TimerTick, EarlyAcknowledgeOptionSendsEoiBeforeUserTick) {
    BiosMachine pc;
    UserTickProbe probe;
    hook_user_tick(pc, probe);
    pc.bios->set_acknowledge_timer_before_user_tick(true);
    pc.machine.advance_to_next_tick();
    EXPECT_EQ(probe.calls, 1);
    // The probe starts out false, so the call count above is what proves the handler ran and
    // stored this.
    EXPECT_FALSE(probe.timer_was_in_service);
}

TEST(TimerTick, DefaultUserTickJustReturns) {
    BiosMachine pc;
    pc.machine.advance_to_next_tick();
    pc.machine.advance_to_next_tick();
    EXPECT_EQ(pc.bda16(platform::bda::tick_count_low), 2);
    // A vector without a service logs a line, so an empty log means INT 1Ch has a handler of its
    // own.
    EXPECT_TRUE(pc.machine.log_lines().empty());
}

TEST(TimerTick, CarriesIntoTheHighWordAndWrapsAtMidnight) {
    BiosMachine pc;
    pc.call(0x1A, 0x0100, 0, 0x0000, 0xFFFF);
    pc.machine.advance_to_next_tick();
    EXPECT_EQ(pc.bda16(platform::bda::tick_count_high), 1);
    EXPECT_EQ(pc.bda16(platform::bda::tick_count_low), 0);

    // A day has 0x1800B0 ticks, so the tick after 0018:00AF clears both words and raises the flag.
    pc.call(0x1A, 0x0100, 0, 0x0018, 0x00AF);  // one tick before midnight
    pc.machine.advance_to_next_tick();
    EXPECT_EQ(pc.bda16(platform::bda::tick_count_high), 0);
    EXPECT_EQ(pc.bda16(platform::bda::tick_count_low), 0);
    EXPECT_EQ(pc.bda8(platform::bda::midnight_flag), 1);

    auto r = pc.call(0x1A, 0x0000);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    EXPECT_NE(r.al(), 0) << "the first read after midnight reports it";
    r = pc.call(0x1A, 0x0000);
    EXPECT_EQ(r.al(), 0) << "and clears it";
}

TEST(TimerTick, TimeOfDayReadsTheCount) {
    BiosMachine pc;
    pc.call(0x1A, 0x0100, 0, 0x0012, 0x3456);
    const auto r = pc.call(0x1A, 0x0000);
    EXPECT_EQ(r.cx, 0x0012);
    EXPECT_EQ(r.dx, 0x3456);
    EXPECT_EQ(r.al(), 0);
}

TEST(TimeOfDay, UnknownFunctionSetsCarry) {
    BiosMachine pc;
    EXPECT_TRUE(pc.call(0x1A, 0x0200).carry());
    // Carry left by the refused call is cleared by hand, so the next check shows that function 00h
    // does not set it.
    pc.machine.cpu.set_flag(platform::carry_flag, false);
    EXPECT_FALSE(pc.call(0x1A, 0x0000).carry());
}

// Expected bits 4-5 of the INT 11h word, already in place for the 0x0030 mask: 0x20 is 80-column
// colour, 0x30 monochrome, 0x00 an adapter with its own BIOS.
struct EquipmentCase {
    pc::Adapter adapter;
    std::uint16_t video_bits;
};

class Equipment : public ::testing::TestWithParam<EquipmentCase> {};

TEST_P(Equipment, WordNamesTheAdapter) {
    BiosMachine pc(GetParam().adapter);
    const auto r = pc.call(0x11, 0);
    EXPECT_EQ(r.ax & 0x0030, GetParam().video_bits);
    EXPECT_EQ(r.ax & 0x0001, 1);
    EXPECT_EQ(r.ax, pc.bda16(platform::bda::equipment_word));
}

INSTANTIATE_TEST_SUITE_P(Bios, Equipment,
                         ::testing::Values(EquipmentCase{pc::Adapter::cga, 0x20},
                                           EquipmentCase{pc::Adapter::mda, 0x30},
                                           EquipmentCase{pc::Adapter::ega, 0x00},
                                           EquipmentCase{pc::Adapter::vga, 0x00}));

TEST(Bios, UnusedVectorLogsAndReturns) {
    BiosMachine pc;
    const auto r = pc.call(0x21, 0x4C00);
    EXPECT_EQ(r.ax, 0x4C00);
    EXPECT_EQ(r.sp, 0xFFFE);
    ASSERT_EQ(pc.machine.log_lines().size(), 1u);
    EXPECT_NE(pc.machine.log_lines()[0].find("INT 21h"), std::string::npos);
}

TEST(Bios, MemorySizeIs640K) {
    BiosMachine pc;
    EXPECT_EQ(pc.call(0x12, 0).ax, 640);
}

}  // namespace
