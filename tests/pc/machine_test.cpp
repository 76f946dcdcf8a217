/*
 * Drives the emulated PC from the host side and checks how it handles interrupts, the timer,
 * faults and addresses. The interrupt tests share one pattern: a host function is registered at a
 * far address, a vector is pointed at that address, and the interrupt is raised or a tick is let
 * through. The function then has to pop the frame the interrupt pushed, through
 * return_from_interrupt, or leave by an exception. Registers, memory and the cycle count in the
 * machine are the shared state that the checks read afterwards. The later tables and memory tests
 * build their own Machine or Memory rather than use the fixture.
 */
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pc/hook_routine.h"
#include "platform/cpu.h"
#include "tests/support/case_name.h"

namespace {

using pc::Machine;
using platform::FarPointer;

// Gives each test a fresh machine with a known stack top at 0700:FFFE and a known place to return
// to, 0800:0100. The first test looks for these very values in the interrupt frame, so changing
// them here means changing them there.
struct MachineFixture : ::testing::Test {
    Machine machine;
    void SetUp() override {
        machine.cpu.ss = 0x0700;
        machine.cpu.sp = 0xFFFE;
        machine.cpu.cs = 0x0800;
        machine.cpu.ip = 0x0100;
        // Bit 9 (0200h) is the interrupt flag, so tests start with interrupts enabled; bit 1
        // (0002h) reads as one on an 8086.
        machine.cpu.flags = 0x0202;
    }
};

// The handler can only record what it sees while it runs, so flags and SP are copied out there and
// compared after the interrupt has returned.
TEST_F(MachineFixture, InterruptPushesFrameClearsIfAndReturnPopsIt) {
    std::uint16_t seen_flags = 0;
    std::uint16_t seen_sp = 0;
    machine.register_routine(
        platform::FarPointer::at(0xF000, 0x1000),
        [&] {
            seen_flags = machine.cpu.flags;
            seen_sp = machine.cpu.sp;
            machine.return_from_interrupt();
        },
        "test handler");
    machine.set_vector(0x60, platform::FarPointer::at(0xF000, 0x1000));
    machine.software_interrupt(0x60);
    EXPECT_EQ(seen_flags & platform::interrupt_flag, 0);
    // Three words are pushed, flags, CS and IP, so SP goes from FFFEh to FFF8h.
    EXPECT_EQ(seen_sp, 0xFFFE - 6);
    // Popping moves SP but leaves the words in memory, so the frame can still be read after the
    // return. The saved flags have the interrupt flag set, which is why the return enables
    // interrupts again.
    EXPECT_EQ(machine.memory.read16(platform::FarPointer::at(0x0700, 0xFFFE - 2)),
              0x0202);  // flags
    EXPECT_EQ(machine.memory.read16(platform::FarPointer::at(0x0700, 0xFFFE - 4)), 0x0800);  // CS
    EXPECT_EQ(machine.memory.read16(platform::FarPointer::at(0x0700, 0xFFFE - 6)), 0x0100);  // IP
    EXPECT_EQ(machine.cpu.sp, 0xFFFE);
    EXPECT_TRUE(machine.interrupts_enabled());
}

TEST_F(MachineFixture, JumpToNowhereIsAFault) {
    machine.set_vector(0x61, platform::FarPointer::at(0x1234, 0x5678));
    EXPECT_THROW(machine.software_interrupt(0x61), pc::MachineFault);
}

TEST_F(MachineFixture, HandlerThatForgetsItsFrameIsAFault) {
    // An empty function comes back to the host without return_from_interrupt, so the three words
    // are still on the stack; the machine must report that instead of running on with a shifted
    // stack.
    machine.register_routine(
        platform::FarPointer::at(0xF000, 0x2000), [] {}, "forgetful");
    machine.set_vector(0x62, platform::FarPointer::at(0xF000, 0x2000));
    EXPECT_THROW(machine.software_interrupt(0x62), pc::MachineFault);
}

TEST_F(MachineFixture, TickIsDeliveredOnlyWithInterruptsEnabled) {
    int ticks = 0;
    machine.register_routine(
        platform::FarPointer::at(0xF000, 0x3000),
        [&] {
            ++ticks;
            // Writing 20h to port 20h is the end-of-interrupt command to the interrupt controller.
            // It comes before the return so that the timer is no longer in service when the next
            // tick falls due.
            machine.port_out(0x20, 0x20);
            machine.return_from_interrupt();
        },
        "tick");
    machine.set_vector(0x08, platform::FarPointer::at(0xF000, 0x3000));
    machine.disable_interrupts();
    machine.make_tick_due_now();
    // Spending a cycle gives the machine the occasion to deliver the due tick; with interrupts
    // disabled it has to stay pending.
    machine.spend(1);
    EXPECT_EQ(ticks, 0);
    // No time is spent between this call and the check, so enabling interrupts must itself deliver
    // the pending tick, and just once.
    machine.enable_interrupts();
    EXPECT_EQ(ticks, 1);
    machine.advance_to_next_tick();
    EXPECT_EQ(ticks, 2);
}

TEST_F(MachineFixture, HookPassingOnKeepsCallerRegisters) {
    machine.register_routine(
        platform::FarPointer::at(0xF000, 0x4000),
        [&] {
            // The result depends on the BX this handler receives: 41 gives 42, while the hook's
            // DEADh would give DEAEh.
            machine.cpu.ax = static_cast<std::uint16_t>(machine.cpu.bx + 1);
            machine.return_from_interrupt();
        },
        "previous");
    // Static storage lets the lambda below name this variable without a capture.
    static platform::FarPointer previous = platform::FarPointer::at(0xF000, 0x4000);
    machine.register_routine(
        platform::FarPointer::at(0x0900, 0x0010),
        pc::make_hook_routine(machine,
                              [](platform::Registers& caller) {
                                  caller.bx = 0xDEAD;  // must not reach the previous handler
                                  platform::Registers r;
                                  r.ax = 0x0F00;
                                  return platform::pass_on_to(previous);
                              }),
        "hook");
    machine.set_vector(0x63, platform::FarPointer::at(0x0900, 0x0010));
    machine.cpu.bx = 41;
    machine.software_interrupt(0x63);
    EXPECT_EQ(machine.cpu.ax, 42);
    EXPECT_EQ(machine.cpu.bx, 41);
}

// No routine is registered at 2000:0100, so the jump has to act on the bytes in memory: CDh is the
// INT opcode and 27h the interrupt number.
TEST_F(MachineFixture, InstructionIntInMemoryRuns) {
    bool ran = false;
    machine.register_routine(
        platform::FarPointer::at(0xF000, 0x5000),
        [&] {
            ran = true;
            // The routine leaves by an exception, which must travel through the machine and out of
            // jump unchanged; the flag set before it proves that the routine was reached.
            throw std::runtime_error("ended");
        },
        "ender");
    machine.set_vector(0x27, platform::FarPointer::at(0xF000, 0x5000));
    machine.memory.write8(platform::FarPointer::at(0x2000, 0x0100), 0xCD);
    machine.memory.write8(platform::FarPointer::at(0x2000, 0x0101), 0x27);
    EXPECT_THROW(machine.jump(platform::FarPointer::at(0x2000, 0x0100)), std::runtime_error);
    EXPECT_TRUE(ran);
}

TEST_F(MachineFixture, AddressesWrapAtOneMebibyte) {
    // FFFF:0010 is FFFF0h + 10h = 100000h, one past the last of the 20 address bits, so the byte
    // lands at linear 0.
    machine.memory.write8(platform::FarPointer::at(0xFFFF, 0x0010), 0xAB);
    EXPECT_EQ(machine.memory.read8(0u), 0xAB);
}

}  // namespace

namespace {

TEST_F(MachineFixture, WaitingWhileTheTimerIsInServiceStillLetsTimePass) {
    machine.register_routine(
        platform::FarPointer::at(0xF000, 0x6000), [&] { machine.return_from_interrupt(); },
        "tick without end of interrupt");
    machine.set_vector(0x08, platform::FarPointer::at(0xF000, 0x6000));
    machine.advance_to_next_tick();  // delivered, but never acknowledged
    ASSERT_TRUE(machine.timer_in_service());
    const std::uint64_t before = machine.cycles();
    // The condition never holds, so neither wait can end on input. Together they must take more
    // than one tick's cycles, although the unacknowledged timer cannot interrupt; otherwise a
    // program polling in this state would stand still.
    machine.wait_for_input([] { return false; });
    machine.wait_for_input([] { return false; });
    EXPECT_GT(machine.cycles() - before, Machine::cycles_per_tick);
}

// The sleep between two polls: it lets time run to the next tick, or ends
// as soon as the input source gives a key; a tick or a key that has come
// since the last sleep ended (the poll of an empty buffer lets a tick pass)
// ends it at once, so a poll loop takes one tick a turn.
class PressesOnce : public pc::InputSource {
  public:
    bool press = false;
    // Counts the calls to on_idle, so a test can tell a sleep that really idled from one that
    // ended at once.
    int asked = 0;
    void on_idle(Machine& machine) override {
        ++asked;
        if (press) {
            // Cleared before the machine is told, so one press stands for one key and later sleeps
            // find nothing.
            press = false;
            machine.note_input_arrived();
        }
    }
};

TEST_F(MachineFixture, SleepLastsToTheNextTickOrKeyAndEndsAtOnceAfterOne) {
    machine.register_routine(
        platform::FarPointer::at(0xF000, 0x6100),
        [&] {
            machine.port_out(0x20, 0x20);
            machine.return_from_interrupt();
        },
        "tick");
    machine.set_vector(0x08, platform::FarPointer::at(0xF000, 0x6100));
    PressesOnce input;
    machine.set_input_source(&input);
    // Disabled on purpose: the check after the second sleep shows that wait_for_interrupt enables
    // interrupts itself, as a sleep with them off could not be ended by a tick.
    machine.disable_interrupts();

    machine.wait_for_interrupt();  // the first sleep: ticks have never been looked at
    // Taken after the first sleep, so the later checks count ticks relative to it and don't depend
    // on how that sleep ended.
    const std::uint64_t tick = machine.ticks_fallen_due();
    machine.wait_for_interrupt();
    EXPECT_EQ(machine.ticks_fallen_due(), tick + 1) << "nothing came: it sleeps a tick";
    EXPECT_TRUE(machine.interrupts_enabled());

    machine.advance_to_next_tick();  // a poll that let a tick pass
    const int asked = input.asked;
    machine.wait_for_interrupt();
    EXPECT_EQ(machine.ticks_fallen_due(), tick + 2) << "the tick since the last sleep ends it";
    // An unchanged count shows that the sleep ended before the input source was asked at all.
    EXPECT_EQ(input.asked, asked);

    input.press = true;
    machine.wait_for_interrupt();
    EXPECT_EQ(machine.ticks_fallen_due(), tick + 2) << "a key ends it before the next tick";
}
}  // namespace

namespace {

// Every way a program can lose control ends in a MachineFault that says what
// happened, never in undefined behaviour on the host.
struct LostControlCase {
    const char* name;
    // Gets a machine with only stack and flags set, and must make it throw.
    std::function<void(Machine&)> act;
    // Looked for anywhere in the fault's text, so a case may leave out what varies, such as the
    // offset after "0700:".
    const char* message;
};

class MachineLosesControl : public ::testing::TestWithParam<LostControlCase> {};

TEST_P(MachineLosesControl, IsAFaultWithAClearMessage) {
    Machine machine;
    machine.cpu.ss = 0x0700;
    machine.cpu.sp = 0xFFFE;
    machine.cpu.flags = 0x0202;
    try {
        GetParam().act(machine);
        // Reached only if the act came back without throwing. FAIL also returns from the test, and
        // an exception of another type passes the catch and fails the test in googletest.
        FAIL() << "no fault";
    } catch (const pc::MachineFault& fault) {
        EXPECT_NE(std::string(fault.what()).find(GetParam().message), std::string::npos)
            << fault.what();
    }
}

const LostControlCase lost_control_cases[] = {
    {"JumpToNowhere",
     [](Machine& m) {
         m.set_vector(0x61, platform::FarPointer::at(0x1234, 0x5678));
         m.software_interrupt(0x61);
     },
     "jump to 1234:5678 where no routine stands"},
    {"StackRunsOut",
     [](Machine& m) {
         m.register_routine(
             platform::FarPointer::at(0xF000, 0x1000), [&m] { m.return_from_interrupt(); },
             "returns");
         m.set_vector(0x60, platform::FarPointer::at(0xF000, 0x1000));
         m.cpu.sp = 0x0012;  // room for two of the frame's three words
         m.software_interrupt(0x60);
     },
     "stack ran out at 0700:"},
    {"RoutineThatCallsItselfForever",
     [](Machine& m) {
         // The routine raises its own interrupt before returning, so host calls nest too. At 6
         // bytes a frame the stack from FFFEh would hold some 10,900 levels; the nesting limit
         // must strike before that, or the message would be about the stack.
         m.register_routine(
             platform::FarPointer::at(0xF000, 0x2000), [&m] { m.software_interrupt(0x62); },
             "recurses");
         m.set_vector(0x62, platform::FarPointer::at(0xF000, 0x2000));
         m.software_interrupt(0x62);
     },
     "runaway nesting of routines at F000:2000"},
    {"LoopThatNeverWaits",
     [](Machine& m) {
         m.set_cycle_budget(Machine::cycles_per_tick);
         // The budget is one tick and each turn spends a tenth, so the fault is due after about
         // ten turns. The bound of 1000 makes a missing fault end in a failed test instead of a
         // hang.
         for (int i = 0; i < 1000; ++i) {
             m.spend(static_cast<std::uint32_t>(Machine::cycles_per_tick / 10));
         }
     },
     "runaway program"},
};

INSTANTIATE_TEST_SUITE_P(Faults, MachineLosesControl, ::testing::ValuesIn(lost_control_cases),
                         quorvel_test::CaseName());

// Out-of-range addresses wrap as on an 8086 and never reach host memory: a
// word at offset FFFFh wraps within its segment, FFFF:FFFF wraps to low memory,
// and the seam's far accesses do the same.
TEST(MachineMemory, OutOfRangeAccessWrapsInsideMachineMemory) {
    pc::Memory memory;
    // The low byte EFh goes to offset FFFFh, and the high byte BEh to offset 0000h of the same
    // segment, not on to linear 30000h.
    memory.write16(platform::FarPointer::at(0x2000, 0xFFFF), 0xBEEF);
    EXPECT_EQ(memory.read8(platform::FarPointer::at(0x2000, 0xFFFF)), 0xEF);
    EXPECT_EQ(memory.read8(platform::FarPointer::at(0x2000, 0x0000)), 0xBE);
    memory.write16(platform::FarPointer::at(0xFFFF, 0xFFFF), 0x1234);
    // FFFF:FFFF is FFFF0h + FFFFh = 10FFEFh, which wraps to 0FFEFh. The high byte's offset wraps
    // first, to FFFF:0000, which is linear FFFF0h.
    EXPECT_EQ(memory.read8(0x0FFEFu), 0x34);
    EXPECT_EQ(memory.read8(0xFFFF0u), 0x12);
    memory.write8(0xFFFFFFFFu, 0x77);  // any linear address at all
    EXPECT_EQ(memory.read8(0xFFFFFu), 0x77);

    Machine machine;
    // The far_ functions take no machine, so one has to be made active before they are called.
    machine.make_active();
    platform::far_write16(platform::FarPointer::at(0xFFFF, 0xFFFF), 0xCAFE);
    EXPECT_EQ(platform::far_read8(platform::FarPointer::at(0xFFFF, 0x0000)), 0xCA);
    EXPECT_EQ(platform::far_read16(platform::FarPointer::at(0xFFFF, 0xFFFF)), 0xCAFE);
}

}  // namespace
