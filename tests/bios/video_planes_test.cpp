// The EGA's and VGA's planes as the CPU reaches them in each kind of mode.
#include <gtest/gtest.h>

#include "bios_fixture.h"
#include "tests/support/case_name.h"

namespace {

using pc::Adapter;
using quorvel_test::BiosMachine;

// One byte written by the CPU at segment:offset, and the plane or planes that must then hold it at
// plane_offset; the two offsets differ where a mode spreads neighbouring addresses over planes.
struct WriteCase {
    const char* name;
    Adapter adapter;
    std::uint8_t mode;
    std::uint16_t segment;
    std::uint16_t offset;
    std::uint8_t planes;  // the planes the byte lands in
    std::uint16_t plane_offset;
};

class PlaneWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PlaneWrite, LandsInTheModesPlanesAndReadsBack) {
    const WriteCase& c = GetParam();
    BiosMachine pc(c.adapter);
    pc.call(0x10, c.mode);
    const platform::FarPointer at = platform::FarPointer::at(c.segment, c.offset);
    // Copied after the mode set, which may itself write display memory, so that planes outside the
    // mask can be checked as unchanged. The copy holds the planes one after another, 10000h bytes
    // each.
    const std::vector<std::uint8_t> before = pc.bios->video().display_memory();
    pc.machine.memory.write8(at, 0xA5);
    EXPECT_EQ(pc.machine.memory.read8(at), 0xA5);
    const pc::VideoPlanes& planes = pc.bios->video().planes();
    for (int plane = 0; plane < 4; ++plane) {
        const bool written = ((c.planes >> plane) & 1) != 0;
        EXPECT_EQ(planes.at(plane, c.plane_offset),
                  written ? 0xA5 : before[plane * 0x10000u + c.plane_offset])
            << "plane " << plane;
    }
}

// In text modes and mode 04h the lowest address bit picks plane 0 or 1 and is cleared in the
// plane's offset: 0Bh lands in plane 1 at 0Ah. Mode 06h keeps odd addresses in plane 0. Mode 13h
// uses the low two bits: 0106h gives plane 2, mask 04h, at 0104h.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlaneWrite,
    ::testing::Values(
        WriteCase{"TextEvenByteCharacter", Adapter::vga, 0x03, 0xB800, 0x0A, 0x01, 0x0A},
        WriteCase{"TextOddByteAttribute", Adapter::vga, 0x03, 0xB800, 0x0B, 0x02, 0x0A},
        WriteCase{"MonochromeText", Adapter::vga, 0x07, 0xB000, 0x11, 0x02, 0x10},
        WriteCase{"CgaFourColours", Adapter::ega, 0x04, 0xB800, 0x2001, 0x02, 0x2000},
        WriteCase{"CgaTwoColours", Adapter::vga, 0x06, 0xB800, 0x2001, 0x01, 0x2001},
        WriteCase{"SixteenColoursEveryPlane", Adapter::ega, 0x10, 0xA000, 0x1234, 0x0F, 0x1234},
        WriteCase{"Chained256Colours", Adapter::vga, 0x13, 0xA000, 0x0106, 0x04, 0x0104}),
    quorvel_test::CaseName());

TEST(Planes, MapMaskAndReadMapChooseThePlanes) {
    BiosMachine pc(Adapter::vga);
    pc.call(0x10, 0x0012);
    pc.machine.port_out(0x3C4, 0x02);
    pc.machine.port_out(0x3C5, 0x04);
    pc.machine.memory.write8(0xA0010, 0x3C);
    EXPECT_EQ(pc.bios->video().planes().at(2, 0x10), 0x3C);
    EXPECT_EQ(pc.bios->video().planes().at(1, 0x10), 0x00);
    EXPECT_EQ(pc.machine.memory.read8(0xA0010), 0x00);  // read map 0
    // The read map takes a plane number, the map mask one bit per plane: plane 2 is 02h here but
    // 04h there.
    pc.machine.port_out(0x3CE, 0x04);
    pc.machine.port_out(0x3CF, 0x02);
    EXPECT_EQ(pc.machine.memory.read8(0xA0010), 0x3C);
    EXPECT_EQ(pc.machine.port_in(0x3CF), 0x02);  // the VGA reads its registers back
}

TEST(Planes, EgaRegistersAreWriteOnly) {
    BiosMachine pc(Adapter::ega);
    pc.machine.port_out(0x3CE, 0x04);
    pc.machine.port_out(0x3CF, 0x02);
    EXPECT_EQ(pc.machine.port_in(0x3CF), 0xFF);
}

// The sequencer's screen-off bit darkens the screen and keeps it so until a
// mode set, which turns the screen on again; memory stays as it is.
TEST(Planes, TheScreenOffBitStaysUntilAModeSet) {
    BiosMachine pc(Adapter::vga);
    pc.call(0x10, 0x0012);
    pc.machine.memory.write8(0xA0000, 0x81);
    pc.machine.port_out(0x3C4, 0x01);
    // Bit 5 is screen off; bit 0 keeps the eight-dot characters.
    pc.machine.port_out(0x3C5, 0x21);
    EXPECT_TRUE(pc.bios->video().planes().screen_off());
    EXPECT_EQ(pc.machine.port_in(0x3C5), 0x21);
    EXPECT_EQ(pc.bios->video().planes().at(0, 0), 0x81);
    // Mode 12h with bit 7 set, which keeps memory, so the 81h must survive.
    pc.call(0x10, 0x0092);
    EXPECT_FALSE(pc.bios->video().planes().screen_off());
    EXPECT_EQ(pc.bios->video().planes().at(0, 0), 0x81);
}

TEST(Planes, TheWindowAGraphicsModeDoesNotMapIsMachineMemory) {
    BiosMachine pc(Adapter::vga);
    pc.call(0x10, 0x0013);
    // Mode 13h answers only at A0000h, so this word must leave the planes alone.
    pc.machine.memory.write16(0xB8000, 0x0741);
    EXPECT_EQ(pc.bios->video().planes().at(0, 0), 0x00);
    EXPECT_EQ(pc.machine.memory.read16(0xB8000), 0x0741);
}

struct FontCase {
    const char* name;
    Adapter adapter;
    std::uint8_t lines;  // of each character slot the text mode set writes
};

class FontLoad : public ::testing::TestWithParam<FontCase> {};

// Only the font's lines at the start of each 32-byte slot of plane 2, with
// memory kept or not.
TEST_P(FontLoad, TextModeSetWritesTheFontIntoPlaneTwo) {
    const FontCase& c = GetParam();
    BiosMachine pc(c.adapter);
    pc.call(0x10, 0x0010);
    // With all four planes in the map mask, each write of the fill reaches every plane.
    pc.machine.port_out(0x3C4, 0x02);
    pc.machine.port_out(0x3C5, 0x0F);
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        pc.machine.memory.write8(0xA0000 + i, 0x5A);
    }
    // Mode 03h with memory kept: a byte that is no longer 5Ah was written by the font load, not by
    // a clear.
    pc.call(0x10, 0x0083);
    const pc::VideoPlanes& planes = pc.bios->video().planes();
    int written = 0;
    for (std::uint32_t offset = 0; offset < 0x10000; ++offset) {
        for (int plane = 0; plane < 4; ++plane) {
            if (planes.at(plane, offset) != 0x5A) {
                ++written;
                EXPECT_EQ(plane, 2);
                EXPECT_LT(offset % 32, c.lines);
                // 256 characters of 32 bytes end at 2000h.
                EXPECT_LT(offset, 0x2000u);
            }
        }
    }
    // Font bytes that happen to equal 5Ah go uncounted, so a tenth may be missing: for 14 lines,
    // more than 3225 of 3584 must differ.
    EXPECT_GT(written, 256 * c.lines * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Adapters, FontLoad,
                         ::testing::Values(FontCase{"Ega", Adapter::ega, 14},
                                           FontCase{"Vga", Adapter::vga, 16}),
                         quorvel_test::CaseName());

}  // namespace
