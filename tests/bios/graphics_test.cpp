#include <gtest/gtest.h>

#include "bios_fixture.h"

namespace {

using pc::Adapter;
using quorvel_test::BiosMachine;

// Where a pixel lands in machine memory, and which bits it takes there.
struct PixelCase {
    const char* name;
    Adapter adapter;
    std::uint8_t mode;
    std::uint16_t x, y;
    std::uint8_t colour;
    std::uint32_t linear;  // the byte that holds the pixel (plane 0 in planar modes)
    std::uint8_t byte;     // its value afterwards
};

class PixelInMemory : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelInMemory, WriteReadAndFrontEndAgree) {
    const PixelCase& c = GetParam();
    BiosMachine pc(c.adapter);
    pc.call(0x10, c.mode);
    pc.call(0x10, static_cast<std::uint16_t>(0x0C00 | c.colour), 0, c.x, c.y);
    EXPECT_EQ(pc.machine.memory.read8(c.linear), c.byte);
    EXPECT_EQ(pc.call(0x10, 0x0D00, 0, c.x, c.y).al(), c.colour);
    EXPECT_EQ(pc.bios->pixel_colour(c.x, c.y), c.colour);
    EXPECT_EQ(pc.bios->pixel_colour(static_cast<std::uint16_t>(c.x + 1), c.y), 0);
    const auto view = pc.bios->video_view();
    EXPECT_FALSE(view.text);
    EXPECT_FALSE(view.cursor_visible);
}

INSTANTIATE_TEST_SUITE_P(
    Graphics, PixelInMemory,
    ::testing::Values(
        // CGA 320x200x4: even rows from B800:0000, odd rows from B800:2000.
        PixelCase{"cga_mode4_even_row", Adapter::cga, 0x04, 5, 2, 3, 0xB8000 + 80 + 1, 0x30},
        PixelCase{"cga_mode4_odd_row", Adapter::cga, 0x04, 0, 1, 2, 0xBA000, 0x80},
        PixelCase{"cga_mode5", Adapter::ega, 0x05, 3, 0, 1, 0xB8000, 0x01},
        PixelCase{"cga_mode6", Adapter::cga, 0x06, 9, 3, 1, 0xBA000 + 80 + 1, 0x40},
        // Planar modes: plane 0 at A000h, eight pixels a byte.
        PixelCase{"ega_mode0D", Adapter::ega, 0x0D, 10, 1, 0x0B, 0xA0000 + 40 + 1, 0x20},
        PixelCase{"ega_mode10", Adapter::ega, 0x10, 639, 349, 0x0F, 0xA0000 + 349 * 80 + 79, 0x01},
        PixelCase{"vga_mode12_even_colour", Adapter::vga, 0x12, 0, 0, 0x0E, 0xA0000, 0x00},
        PixelCase{"vga_mode11", Adapter::vga, 0x11, 7, 479, 1, 0xA0000 + 479 * 80, 0x01},
        // Mode 13h: one byte a pixel.
        PixelCase{"vga_mode13", Adapter::vga, 0x13, 319, 199, 0xC5, 0xA0000 + 199 * 320 + 319,
                  0xC5}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Graphics, XorBitFlipsPixels) {
    BiosMachine pc(Adapter::vga);
    pc.call(0x10, 0x0012);
    pc.call(0x10, 0x0C05, 0, 4, 4);
    pc.call(0x10, 0x0C83, 0, 4, 4);
    EXPECT_EQ(pc.bios->pixel_colour(4, 4), 0x06);
}

TEST(Graphics, PagesOfAPlanarModeLieApart) {
    BiosMachine pc(Adapter::ega);
    pc.call(0x10, 0x000D);
    pc.call(0x10, 0x0C01, 0x0300, 0, 0);  // page 3
    EXPECT_EQ(pc.machine.memory.read8(0xA0000 + 3 * 0x2000), 0x80);
    EXPECT_EQ(pc.bios->pixel_colour(0, 0), 0) << "page 0 is shown";
    pc.call(0x10, 0x0503);
    EXPECT_EQ(pc.bios->pixel_colour(0, 0), 1);
    EXPECT_EQ(pc.bios->video_view().page_start, 3 * 0x2000);
    pc.call(0x10, 0x0508);
    EXPECT_EQ(pc.bios->video_view().page, 3) << "mode 0Dh has eight pages";
}

struct TeletypeCase {
    Adapter adapter;
    std::uint8_t mode;
    std::uint8_t ink;  // colour 3 as the mode can show it
};

class GraphicsTeletype : public ::testing::TestWithParam<TeletypeCase> {};

TEST_P(GraphicsTeletype, DrawsACharacterThatReadsBack) {
    BiosMachine pc(GetParam().adapter);
    pc.call(0x10, GetParam().mode);
    pc.call(0x10, 0x0200, 0, 0, 0x0102);
    pc.call(0x10, 0x0E41, 0x0003);
    EXPECT_EQ(pc.call(0x10, 0x0300).dx, 0x0103);
    const int height = pc.bios->video().mode().character_height;
    int lit = 0;
    for (auto y = static_cast<std::uint16_t>(height); y < 2 * height; ++y) {
        for (std::uint16_t x = 16; x < 24; ++x) {
            const std::uint8_t colour = pc.bios->pixel_colour(x, y);
            EXPECT_TRUE(colour == 0 || colour == GetParam().ink);
            lit += colour != 0;
        }
    }
    EXPECT_GT(lit, 8);
    pc.call(0x10, 0x0200, 0, 0, 0x0102);
    EXPECT_EQ(pc.call(0x10, 0x0800).al(), 0x41);
    pc.call(0x10, 0x0E07);  // BEL draws nothing
    EXPECT_EQ(pc.bios->take_sound_events().size(), 1u);
    EXPECT_EQ(pc.call(0x10, 0x0300).dx, 0x0102);
}

INSTANTIATE_TEST_SUITE_P(
    Graphics, GraphicsTeletype,
    ::testing::Values(TeletypeCase{Adapter::cga, 0x04, 3}, TeletypeCase{Adapter::cga, 0x06, 1},
                      TeletypeCase{Adapter::ega, 0x0E, 3}, TeletypeCase{Adapter::ega, 0x0F, 1},
                      TeletypeCase{Adapter::vga, 0x12, 3}, TeletypeCase{Adapter::vga, 0x13, 3}));

TEST(Graphics, ClearWindowFillsWithTheColourAndScrollMovesPixels) {
    BiosMachine pc(Adapter::vga);
    pc.call(0x10, 0x0013);
    pc.call(0x10, 0x0C09, 0, 0, 8);  // a pixel on character row 1
    pc.call(0x10, 0x0601, 0, 0x0000, 0x184F);
    EXPECT_EQ(pc.bios->pixel_colour(0, 0), 9);
    EXPECT_EQ(pc.bios->pixel_colour(0, 8), 0);
    pc.call(0x10, 0x0600, 0x2A00, 0x0000, 0x0000);
    EXPECT_EQ(pc.bios->pixel_colour(7, 7), 0x2A);
    EXPECT_EQ(pc.bios->pixel_colour(8, 0), 0);
}

TEST(Graphics, TextAndGraphicsModesShareThePlanes) {
    // The way the blanker leaves a graphics mode: mode 83h keeps the planes,
    // whose bytes the text mode shows as cells, and loads its font into
    // plane 2 over the picture.
    BiosMachine pc(Adapter::ega);
    pc.call(0x10, 0x0010);
    pc.call(0x10, 0x0C0F, 0, 0, 0);
    pc.call(0x10, 0x0083);
    EXPECT_EQ(pc.bios->cell(0, 0), 0x8080);
    pc.call(0x10, 0x0090);
    EXPECT_EQ(pc.bios->pixel_colour(0, 0), 0x0F);
    EXPECT_EQ(pc.bios->pixel_colour(7, 0), 0x04);  // the font's first byte, 81h, in plane 2
}

}  // namespace
