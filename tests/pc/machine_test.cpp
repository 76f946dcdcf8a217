#include "pc/machine.h"

#include <gtest/gtest.h>

#include "pc/hook_routine.h"
#include "platform/cpu.h"

namespace {

using pc::Machine;
using pc::RealAddress;

struct MachineFixture : ::testing::Test {
    Machine machine;
    void SetUp() override {
        machine.cpu.ss = 0x0700;
        machine.cpu.sp = 0xFFFE;
        machine.cpu.cs = 0x0800;
        machine.cpu.ip = 0x0100;
        machine.cpu.flags = 0x0202;
    }
};

TEST_F(MachineFixture, InterruptPushesFrameClearsIfAndReturnPopsIt) {
    std::uint16_t seen_flags = 0;
    std::uint16_t seen_sp = 0;
    machine.register_routine(
        {0xF000, 0x1000},
        [&] {
            seen_flags = machine.cpu.flags;
            seen_sp = machine.cpu.sp;
            machine.return_from_interrupt();
        },
        "test handler");
    machine.set_vector(0x60, {0xF000, 0x1000});
    machine.software_interrupt(0x60);
    EXPECT_EQ(seen_flags & platform::interrupt_flag, 0);
    EXPECT_EQ(seen_sp, 0xFFFE - 6);
    EXPECT_EQ(machine.memory.read16(RealAddress{0x0700, 0xFFFE - 2}), 0x0202);  // flags
    EXPECT_EQ(machine.memory.read16(RealAddress{0x0700, 0xFFFE - 4}), 0x0800);  // CS
    EXPECT_EQ(machine.memory.read16(RealAddress{0x0700, 0xFFFE - 6}), 0x0100);  // IP
    EXPECT_EQ(machine.cpu.sp, 0xFFFE);
    EXPECT_TRUE(machine.interrupts_enabled());
}

TEST_F(MachineFixture, JumpToNowhereIsAFault) {
    machine.set_vector(0x61, {0x1234, 0x5678});
    EXPECT_THROW(machine.software_interrupt(0x61), pc::MachineFault);
}

TEST_F(MachineFixture, HandlerThatForgetsItsFrameIsAFault) {
    machine.register_routine(
        {0xF000, 0x2000}, [] {}, "forgetful");
    machine.set_vector(0x62, {0xF000, 0x2000});
    EXPECT_THROW(machine.software_interrupt(0x62), pc::MachineFault);
}

TEST_F(MachineFixture, TickIsDeliveredOnlyWithInterruptsEnabled) {
    int ticks = 0;
    machine.register_routine(
        {0xF000, 0x3000},
        [&] {
            ++ticks;
            machine.port_out(0x20, 0x20);
            machine.return_from_interrupt();
        },
        "tick");
    machine.set_vector(0x08, {0xF000, 0x3000});
    machine.disable_interrupts();
    machine.make_tick_due_now();
    machine.spend(1);
    EXPECT_EQ(ticks, 0);
    machine.enable_interrupts();
    EXPECT_EQ(ticks, 1);
    machine.advance_to_next_tick();
    EXPECT_EQ(ticks, 2);
}

TEST_F(MachineFixture, HookPassingOnKeepsCallerRegisters) {
    machine.register_routine(
        {0xF000, 0x4000},
        [&] {
            machine.cpu.ax = static_cast<std::uint16_t>(machine.cpu.bx + 1);
            machine.return_from_interrupt();
        },
        "previous");
    static pc::RealAddress previous{0xF000, 0x4000};
    machine.register_routine(
        {0x0900, 0x0010},
        pc::make_hook_routine(machine,
                              [](platform::Registers& caller) {
                                  caller.bx = 0xDEAD;  // must not reach the previous handler
                                  platform::Registers r;
                                  r.ax = 0x0F00;
                                  return platform::pass_on_to(previous.far_pointer());
                              }),
        "hook");
    machine.set_vector(0x63, {0x0900, 0x0010});
    machine.cpu.bx = 41;
    machine.software_interrupt(0x63);
    EXPECT_EQ(machine.cpu.ax, 42);
    EXPECT_EQ(machine.cpu.bx, 41);
}

TEST_F(MachineFixture, InstructionIntInMemoryRuns) {
    bool ran = false;
    machine.register_routine(
        {0xF000, 0x5000},
        [&] {
            ran = true;
            throw std::runtime_error("ended");
        },
        "ender");
    machine.set_vector(0x27, {0xF000, 0x5000});
    machine.memory.write8(RealAddress{0x2000, 0x0100}, 0xCD);
    machine.memory.write8(RealAddress{0x2000, 0x0101}, 0x27);
    EXPECT_THROW(machine.jump({0x2000, 0x0100}), std::runtime_error);
    EXPECT_TRUE(ran);
}

TEST_F(MachineFixture, AddressesWrapAtOneMebibyte) {
    machine.memory.write8(RealAddress{0xFFFF, 0x0010}, 0xAB);
    EXPECT_EQ(machine.memory.read8(0u), 0xAB);
}

}  // namespace

namespace {

TEST_F(MachineFixture, WaitingWhileTheTimerIsInServiceStillLetsTimePass) {
    machine.register_routine(
        {0xF000, 0x6000}, [&] { machine.return_from_interrupt(); },
        "tick without end of interrupt");
    machine.set_vector(0x08, {0xF000, 0x6000});
    machine.advance_to_next_tick();  // delivered, but never acknowledged
    ASSERT_TRUE(machine.timer_in_service());
    const std::uint64_t before = machine.cycles();
    machine.wait_for_input([] { return false; });
    machine.wait_for_input([] { return false; });
    EXPECT_GT(machine.cycles() - before, Machine::cycles_per_tick);
}

}  // namespace
