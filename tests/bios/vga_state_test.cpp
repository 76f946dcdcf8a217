// The VGA BIOS's video state (INT 10h AH=1Ch): its size, and a save and
// restore around the mode sets of a blank, with or without the VBE BIOS.
#include <gtest/gtest.h>

#include "bios_fixture.h"
#include "pc/bios/dac.h"
#include "pc/bios/video.h"

namespace {

using pc::Adapter;
using quorvel_test::BiosMachine;

constexpr std::uint16_t buffer_segment = 0x2000;
constexpr std::uint8_t answered = 0x1C;

struct VgaMachine : BiosMachine {
    explicit VgaMachine(Adapter adapter = Adapter::vga) : BiosMachine(adapter) {}
    platform::Registers state(std::uint8_t step, std::uint16_t parts) {
        machine.cpu.es = buffer_segment;
        return call(0x10, static_cast<std::uint16_t>(0x1C00 | step), 0, parts);
    }
    void set_register(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
        machine.port_out(port, index);
        machine.port_out(static_cast<std::uint16_t>(port + 1), value);
    }
    std::uint8_t read_register(std::uint16_t port, std::uint8_t index) {
        machine.port_out(port, index);
        return machine.port_in(static_cast<std::uint16_t>(port + 1));
    }
};

// The VGA's three parts as 4F04h counts them; the VBE mode's part is 4F04h's
// alone, and a call that names none, or another step, is no such function.
TEST(VgaState, SizeCountsTheVgaPartsAndRefusesOthers) {
    const struct {
        std::uint16_t ax;
        std::uint16_t cx;
        std::uint8_t al;   // as the call leaves it
        std::uint16_t bx;  // blocks, where answered
    } cases[] = {
        {0x1C00, 0x0001, answered, 1},  {0x1C00, 0x0002, answered, 1},
        {0x1C00, 0x0004, answered, 13}, {0x1C00, 0x0007, answered, 13},
        {0x1C00, 0x0000, 0x00, 0},      {0x1C00, 0x0008, 0x00, 0},
        {0x1C00, 0x000F, 0x00, 0},      {0x1C03, 0x0007, 0x03, 0},
    };
    for (const auto& c : cases) {
        VgaMachine pc;
        const platform::Registers r = pc.call(0x10, c.ax, 0, c.cx);
        EXPECT_EQ(r.al(), c.al) << std::hex << c.ax << " " << c.cx;
        EXPECT_EQ(r.bx, c.bx) << std::hex << c.ax << " " << c.cx;
    }
}

TEST(VgaState, OnlyAVgaHasIt) {
    for (const Adapter adapter : {Adapter::ega, Adapter::cga, Adapter::mda}) {
        VgaMachine pc(adapter);
        EXPECT_EQ(pc.state(0x00, 0x0007).al(), 0x00);
    }
}

// A program's colours and registers in mode 12h, then the text mode a blank
// sets and the graphics mode set again with memory kept, which load the
// defaults: the restore gives back the program's, also where the VBE BIOS
// was taken away.
TEST(VgaState, ARoundTripGivesBackTheColoursAndRegistersTheModeSetsReset) {
    for (const bool with_vbe : {true, false}) {
        SCOPED_TRACE(with_vbe ? "with VBE" : "without VBE");
        VgaMachine pc;
        if (!with_vbe) {
            pc.bios->video().remove_extended_bios();
        }
        pc.call(0x10, 0x0012);
        pc.machine.port_out(0x3C8, 0x05);
        for (const int part : {0x01, 0x02, 0x03}) {
            pc.machine.port_out(0x3C9, static_cast<std::uint8_t>(part));
        }
        pc.set_register(0x3C4, 0x02, 0x05);  // map mask
        pc.set_register(0x3CE, 0x05, 0x02);  // write mode 2
        pc.set_register(0x3CE, 0x04, 0x03);  // read map
        ASSERT_EQ(pc.state(0x01, 0x0007).al(), answered);
        pc.call(0x10, 0x0083);
        pc.call(0x10, 0x0092);
        ASSERT_EQ(pc.bios->video().dac().colour(0x05), pc::default_dac_colour(0x05));
        ASSERT_EQ(pc.read_register(0x3C4, 0x02), 0x0F);
        ASSERT_EQ(pc.state(0x02, 0x0007).al(), answered);
        EXPECT_EQ(pc.bios->video().dac().colour(0x05), (pc::DacColour{0x01, 0x02, 0x03}));
        EXPECT_EQ(pc.read_register(0x3C4, 0x02), 0x05);
        EXPECT_EQ(pc.read_register(0x3CE, 0x05), 0x02);
        EXPECT_EQ(pc.read_register(0x3CE, 0x04), 0x03);
        EXPECT_EQ(pc.call(0x10, 0x0F00).al() & 0x7F, 0x12);
    }
}

}  // namespace
