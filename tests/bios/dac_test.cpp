// The VGA's DAC: its ports, its default colours and what a mode set does.
#include "pc/bios/dac.h"

#include <gtest/gtest.h>

#include "bios_fixture.h"

namespace {

using quorvel_test::BiosMachine;

TEST(Dac, PortsWriteAndReadColoursAndMoveOnAfterBlue) {
    BiosMachine pc(pc::Adapter::vga);
    // The index is set once. Six bytes then fill colours 5 and 6, as each third byte moves on to
    // the next colour, and the index ends at 7.
    pc.machine.port_out(0x3C8, 0x05);
    for (const int part : {0x01, 0x02, 0x03, 0x3F, 0x7E, 0x00}) {
        pc.machine.port_out(0x3C9, static_cast<std::uint8_t>(part));
    }
    EXPECT_EQ(pc.machine.port_in(0x3C8), 0x07);
    EXPECT_EQ(pc.machine.port_in(0x3C7), 0x00);  // a write index was set last
    EXPECT_EQ(pc.bios->video().dac().colour(5), (pc::DacColour{1, 2, 3}));
    EXPECT_EQ(pc.bios->video().dac().colour(6), (pc::DacColour{0x3F, 0x3E, 0}));  // six bits
    // Setting the read index makes port 3C7h answer 03h instead of 00h. Three reads give colour 6,
    // and the fourth is already the red of colour 7.
    pc.machine.port_out(0x3C7, 0x06);
    EXPECT_EQ(pc.machine.port_in(0x3C7), 0x03);
    EXPECT_EQ(pc.machine.port_in(0x3C9), 0x3F);
    EXPECT_EQ(pc.machine.port_in(0x3C9), 0x3E);
    EXPECT_EQ(pc.machine.port_in(0x3C9), 0x00);
    EXPECT_EQ(pc.machine.port_in(0x3C9), pc::default_dac_colour(7).red);
}

TEST(Dac, AModeSetLoadsTheDefaultColours) {
    BiosMachine pc(pc::Adapter::vga);
    pc.call(0x10, 0x0013);
    pc.machine.port_out(0x3C8, 0x01);
    pc.machine.port_out(0x3C9, 0x30);
    pc.machine.port_out(0x3C6, 0x0F);
    // Mode 13h with bit 7 set keeps the display memory, but the changed colour 1 and the mask 0Fh
    // are replaced all the same.
    pc.call(0x10, 0x0093);
    EXPECT_EQ(pc.bios->video().dac().colour(1), (pc::DacColour{0, 0, 42}));
    EXPECT_EQ(pc.bios->video().dac().mask(), 0xFF);
}

TEST(Dac, DefaultColoursAreTheVgasRamps) {
    // Colour 6 has half the green that colour 4's brightness would suggest: 21 instead of 42 makes
    // it brown, not dark yellow.
    EXPECT_EQ(pc::default_dac_colour(6), (pc::DacColour{42, 21, 0}));
    EXPECT_EQ(pc::default_dac_colour(16), (pc::DacColour{0, 0, 0}));
    EXPECT_EQ(pc::default_dac_colour(31), (pc::DacColour{63, 63, 63}));
    EXPECT_EQ(pc::default_dac_colour(32), (pc::DacColour{0, 0, 63}));  // blue
    EXPECT_EQ(pc::default_dac_colour(40), (pc::DacColour{63, 0, 0}));  // red
    EXPECT_EQ(pc::default_dac_colour(248), (pc::DacColour{0, 0, 0}));  // black to the end
}

}  // namespace
