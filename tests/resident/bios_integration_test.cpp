// The resident core over the virtual PC's own BIOS: the adapter it finds,
// and the timer chain as the hardware tick drives it.
#include <gtest/gtest.h>

#include "tests/support/bios_block_machine.h"
#include "tests/support/case_name.h"

namespace {

using namespace quorvel;
using quorvel_test::BiosBlockMachine;
using quorvel_test::ProgramEnd;

// The last three members are what the start must have written to the block for this adapter.
struct AdapterCase {
    const char* name;
    pc::Adapter adapter;
    std::uint8_t adapter_kind;
    std::uint16_t save_words;
    std::uint16_t video_segment;
};

// EGA and VGA share kind 2, so the block does not tell them apart by it. The monochrome adapter
// has its own segment and a quarter of the others' words to save.
const AdapterCase adapter_cases[] = {
    {"Cga", pc::Adapter::cga, 0, 8000, 0xB800},
    {"Mda", pc::Adapter::mda, 1, 2000, 0xB000},
    {"Ega", pc::Adapter::ega, 2, 8000, 0xB800},
    {"Vga", pc::Adapter::vga, 2, 8000, 0xB800},
};

class StartOnBios : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(StartOnBios, FindsTheAdapterAndItsDefaults) {
    const AdapterCase& c = GetParam();
    BiosBlockMachine pc(c.adapter);
    pc.stand_handlers();
    pc.set_tail("RUN");
    // An ASSERT, because the block's fields mean nothing if the start did not end by staying
    // resident.
    ASSERT_EQ(pc.run_start().kind, ProgramEnd::Kind::stay_resident);
    EXPECT_EQ(pc.block().adapter_kind, c.adapter_kind);
    EXPECT_EQ(+pc.block().save_words, c.save_words);
    EXPECT_EQ(+pc.block().video_segment, c.video_segment);
    EXPECT_EQ(pc.transient().first_copy_segment, 0) << "the BIOS alone leaves CX 0";
}

INSTANTIATE_TEST_SUITE_P(Adapters, StartOnBios, ::testing::ValuesIn(adapter_cases),
                         quorvel_test::CaseName());

// The third tick ends 23:59, turns the clock to 0:00 and reloads the minute's count, from which
// the last two ticks take 2. The idle countdown of 5 runs out on the fifth tick, which asks for
// blanking and reloads it.
TEST(TimerOnBios, HardwareTicksReachTheTimerHookAndGoOnToTheBios) {
    BiosBlockMachine pc;
    pc.stand_handlers();
    ResidentBlock& b = pc.block();
    b.ticks_to_minute = 3;
    b.clock_minute = 59;
    b.clock_hour = 23;
    b.idle_countdown = 5;
    quorvel_test::set_previous(b, timer_hook_offset, pc.hook(0x1C, timer_hook_offset));
    const std::uint32_t bda_ticks = pc.machine.memory.read16(platform::FarPointer::at(0x40, 0x6C));
    // Sets the interrupt flag, without which the processor would not take the hardware tick.
    pc.machine.cpu.flags = 0x0202;
    for (int i = 0; i < 5; ++i) {
        pc.machine.advance_to_next_tick();
    }
    EXPECT_EQ(pc.machine.memory.read16(platform::FarPointer::at(0x40, 0x6C)), bda_ticks + 5);
    EXPECT_EQ(b.clock_hour, 0);
    EXPECT_EQ(b.clock_minute, 0);
    EXPECT_EQ(+b.ticks_to_minute, ticks_per_minute - 2);
    EXPECT_TRUE(any_flag(b, run_flag::blank_request));
    EXPECT_EQ(+b.idle_countdown, +b.idle_reload);
    EXPECT_FALSE(any_flag(b, state_flag::in_tick));
}

}  // namespace
