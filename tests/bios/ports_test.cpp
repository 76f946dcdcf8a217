/*
 * Checks the hardware ports that programs use past the BIOS: the display status port, the display
 * mode port, and the timer and gate ports of the speaker. Time is the machine's cycle count. Port
 * reads move it forward, and both the retrace signal and the recorded tones are measured by it.
 * Taking the sound events also empties their list.
 */
#include <gtest/gtest.h>

#include "bios_fixture.h"

namespace {

using pc::Adapter;
using pc::DisplayPorts;
using quorvel_test::BiosMachine;

// Samples one emulated second and counts the changes from no retrace to retrace, as well as the
// share of samples inside it. The window is 16 of 262 lines, about 6.1 % of a frame.
TEST(StatusPort, RetraceComesSixtyTimesASecondForItsWindow) {
    int rising_edges = 0;
    std::uint64_t in_retrace = 0;
    bool was = false;
    const std::uint64_t step = 50;
    for (std::uint64_t cycle = 0; cycle < pc::Machine::cpu_hz; cycle += step) {
        const bool now = (DisplayPorts::status_at(cycle) & DisplayPorts::retrace_bit) != 0;
        rising_edges += now && !was;
        in_retrace += now;
        was = now;
    }
    // One more or less is allowed, since the second may begin or end inside a retrace.
    EXPECT_NEAR(rising_edges, 60, 1);
    const double share = static_cast<double>(in_retrace) * step / pc::Machine::cpu_hz;
    EXPECT_NEAR(share, 16.0 / 262.0, 0.01);
}

// Goes through a frame cycle by cycle. Retrace implies an inactive display, but not the reverse:
// the display must also be inactive at some cycles outside retrace.
TEST(StatusPort, DisplayEnableIsOffDuringRetraceAndBetweenLines) {
    int off_in_visible_lines = 0;
    for (std::uint64_t cycle = 0; cycle < DisplayPorts::cycles_per_frame; ++cycle) {
        const std::uint8_t s = DisplayPorts::status_at(cycle);
        if (s & DisplayPorts::retrace_bit) {
            EXPECT_TRUE(s & DisplayPorts::display_inactive_bit);
        } else if (s & DisplayPorts::display_inactive_bit) {
            ++off_in_visible_lines;
        }
    }
    EXPECT_GT(off_in_visible_lines, 0) << "horizontal blanking shows too";
}

TEST(StatusPort, AProgramWaitingForRetraceSeesItWithinAFrame) {
    BiosMachine pc;
    const std::uint64_t start = pc.machine.cycles();
    // Nothing else in the loop moves the clock, so the port read itself must, or the bit would
    // never change. The extra 100 cycles leave room for the cost of the reads.
    while ((pc.machine.port_in(0x3DA) & 0x08) == 0) {
        ASSERT_LT(pc.machine.cycles() - start, DisplayPorts::cycles_per_frame + 100);
    }
    while ((pc.machine.port_in(0x3DA) & 0x08) != 0) {
        // Counted from the same start, so both waits together must end within two frames.
        ASSERT_LT(pc.machine.cycles() - start, 2 * DisplayPorts::cycles_per_frame);
    }
}

TEST(ModePort, WritingTwentyFiveHexSwitchesTheCgaDisplayOff) {
    BiosMachine pc(Adapter::cga);
    EXPECT_TRUE(pc.bios->display_enabled());
    // 25h has bit 3 clear, the bit that enables the picture.
    pc.machine.port_out(0x3D8, 0x25);
    EXPECT_FALSE(pc.bios->display_enabled());
    // The data area still holds the value of the mode set, as the port write doesn't reach it.
    // Programs use this copy to switch the picture on again.
    pc.machine.port_out(0x3D8, pc.bda8(platform::bda::mode_control));
    EXPECT_TRUE(pc.bios->display_enabled());
    pc.machine.port_out(0x3D8, 0x25);
    pc.call(0x10, 0x0003);
    EXPECT_TRUE(pc.bios->display_enabled()) << "a mode set programs the register again";
}

TEST(ModePort, OtherAdaptersHaveNoCgaModeRegister) {
    for (const Adapter adapter : {Adapter::mda, Adapter::ega, Adapter::vga}) {
        BiosMachine pc(adapter);
        pc.machine.port_out(0x3D8, 0x25);
        EXPECT_TRUE(pc.bios->display_enabled());
    }
    BiosMachine mono(Adapter::mda);
    EXPECT_EQ(mono.machine.port_in(0x3DA), 0xFF) << "no colour status port: open bus";
    // The monochrome adapter has its own mode register at 3B8h; 21h has bit 3 clear too.
    mono.machine.port_out(0x3B8, 0x21);
    EXPECT_FALSE(mono.bios->display_enabled());
}

// The short beep as a program makes it: channel 2 square wave, divisor
// 0533h, gate on until the next tick, previous gate value back.
TEST(Speaker, RecordsTheToneWithItsFrequencyAndTimes) {
    BiosMachine pc;
    pc.machine.port_out(0x43, 0xB6);
    // The control byte asks for the low byte first, then the high one: 33h and 05h make 0533h, or
    // 1331, which gives about 896.5 Hz.
    pc.machine.port_out(0x42, 0x33);
    pc.machine.port_out(0x42, 0x05);
    const std::uint8_t kept = pc.machine.port_in(0x61);
    pc.machine.port_out(0x61, static_cast<std::uint8_t>(kept | 0x03));
    // Read with no port access in between, so it must match the recorded start exactly.
    const std::uint64_t on = pc.machine.cycles();
    pc.machine.advance_to_next_tick();
    pc.machine.port_out(0x61, kept);
    const auto events = pc.bios->take_sound_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, pc::SoundEvent::tone);
    EXPECT_NEAR(events[0].frequency_hz, 1193182.0 / 0x0533, 0.01);
    EXPECT_EQ(events[0].start_cycle, on);
    EXPECT_EQ(events[0].start_tick, 0u);
    EXPECT_EQ(events[0].end_tick, 1u);
    EXPECT_TRUE(pc.bios->take_sound_events().empty());
}

// Bit 0 of port 61h is the timer gate and bit 1 the speaker data; a tone needs both.
TEST(Speaker, GateAloneOrDataAloneIsSilentAndANewDivisorIsANewTone) {
    BiosMachine pc;
    pc.machine.port_out(0x43, 0xB6);
    pc.machine.port_out(0x42, 0x00);
    pc.machine.port_out(0x42, 0x10);  // 1000h
    pc.machine.port_out(0x61, 0x01);
    pc.machine.port_out(0x61, 0x02);
    pc.machine.port_out(0x61, 0x00);
    EXPECT_TRUE(pc.bios->take_sound_events().empty());
    EXPECT_EQ(pc.bios->speaker().sounds_started(), 0u);
    pc.machine.port_out(0x61, 0x03);
    pc.machine.port_out(0x42, 0x00);
    // The high byte completes the new divisor while the gate is open. The first tone, about 291
    // Hz, ends on the cycle where the second, about 583 Hz, starts.
    pc.machine.port_out(0x42, 0x08);  // 0800h: an octave up
    pc.machine.port_out(0x61, 0x00);
    EXPECT_EQ(pc.bios->speaker().sounds_started(), 2u);
    const auto events = pc.bios->take_sound_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[0].frequency_hz, 1193182.0 / 0x1000, 0.01);
    EXPECT_NEAR(events[1].frequency_hz, 1193182.0 / 0x0800, 0.01);
    EXPECT_EQ(events[0].end_cycle, events[1].start_cycle);
}

TEST(Speaker, GatePortReadsBackItsLowBitsWithRefreshToggling) {
    BiosMachine pc;
    // Sets two of the low four bits but neither speaker bit. Bit 4 is not stored: it changes with
    // time, so repeated reads must see it both ways.
    pc.machine.port_out(0x61, 0x0C);
    bool saw_refresh_high = false;
    bool saw_refresh_low = false;
    for (int i = 0; i < 50; ++i) {
        const std::uint8_t value = pc.machine.port_in(0x61);
        EXPECT_EQ(value & 0x0F, 0x0C);
        saw_refresh_high = saw_refresh_high || (value & 0x10) != 0;
        saw_refresh_low = saw_refresh_low || (value & 0x10) == 0;
    }
    EXPECT_TRUE(saw_refresh_high && saw_refresh_low);
}

TEST(Speaker, OtherTimerChannelsAreNotTheSpeakers) {
    BiosMachine pc;
    pc.machine.port_out(0x43, 0xB6);
    pc.machine.port_out(0x42, 0x33);
    // The top two bits of a control byte select the channel. If this one reset channel 2, the 05h
    // below would be taken as a low byte and the divisor would not become 0533h.
    pc.machine.port_out(0x43, 0x36);  // channel 0: leaves channel 2 half-loaded
    pc.machine.port_out(0x42, 0x05);
    EXPECT_EQ(pc.bios->speaker().divisor(), 0x0533);
}

}  // namespace
