/*
 * Exercises the INT 10h services and compares what they leave in video memory, the BIOS data area
 * and the returned registers. The text tests run against a table of adapters through a fixture
 * that owns the machine and turns an offset into a cell of that adapter's text window; the font
 * and mode tests bring tables of their own. Within a test the machine keeps its cursors, pages and
 * mode from call to call, so the calls build on one another and their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bios_fixture.h"

namespace {

using pc::Adapter;
using quorvel_test::BiosMachine;

// What differs between the adapters. The number of text pages is the window divided by 0x1000
// bytes a page: 0x4000 gives 4 on the CGA, 0x8000 gives 8 on the EGA and VGA.
struct AdapterCase {
    const char* name;
    Adapter adapter;
    std::uint8_t text_mode;  // the mode the BIOS starts in
    std::uint16_t segment;
    std::uint32_t window_bytes;
    std::uint8_t text_pages;
    std::uint8_t rows_minus_one;  // 0040:0084
    // 0x10 is the BL passed in, so it means the adapter did not answer.
    std::uint8_t ega_answer_bl;   // BL after 12h/BL=10h
};

// The paged tests pick entries by index, so a change of order here must be matched there.
const AdapterCase adapters[] = {
    {"cga", Adapter::cga, 3, 0xB800, 0x4000, 4, 0, 0x10},
    {"mda", Adapter::mda, 7, 0xB000, 0x1000, 1, 0, 0x10},
    {"ega", Adapter::ega, 3, 0xB800, 0x8000, 8, 24, 0x03},
    {"vga", Adapter::vga, 3, 0xB800, 0x8000, 8, 24, 0x03},
};

class VideoOnAdapter : public ::testing::TestWithParam<AdapterCase> {
  protected:
    VideoOnAdapter() : pc(GetParam().adapter) {}
    std::uint32_t base() const { return static_cast<std::uint32_t>(GetParam().segment) << 4; }
    // A cell is a little-endian word with the attribute in the high byte: 0x1F41 is "A" in 1Fh.
    std::uint16_t cell_at(std::uint32_t offset) const {
        return pc.machine.memory.read16(base() + offset);
    }
    BiosMachine pc;
};

TEST_P(VideoOnAdapter, StartsInTextModeWithTheDataAreaFilledIn) {
    const AdapterCase& a = GetParam();
    const auto r = pc.call(0x10, 0x0F00);
    EXPECT_EQ(r.al(), a.text_mode);
    EXPECT_EQ(r.ah(), 80);
    EXPECT_EQ(r.bh(), 0);
    EXPECT_EQ(pc.bda8(platform::bda::video_mode), a.text_mode);
    EXPECT_EQ(pc.bda16(platform::bda::video_columns), 80);
    EXPECT_EQ(pc.bda16(platform::bda::video_page_size), 0x1000);
    EXPECT_EQ(pc.bda16(platform::bda::video_page_start), 0);
    EXPECT_EQ(pc.bda8(platform::bda::rows_minus_one), a.rows_minus_one);
    EXPECT_EQ(pc.bda8(platform::bda::mode_control), 0x29);
    EXPECT_EQ(cell_at(0), 0x0720) << "the screen starts blank";
    const auto view = pc.bios->video_view();
    EXPECT_TRUE(view.text);
    EXPECT_EQ(view.segment, a.segment);
    EXPECT_EQ(view.rows, 25);
    EXPECT_TRUE(view.cursor_visible);
}

TEST_P(VideoOnAdapter, EgaInformationAnswersOnlyOnEgaAndVga) {
    const auto r = pc.call(0x10, 0x1200, 0x0010);
    EXPECT_EQ(r.bl(), GetParam().ega_answer_bl);
}

TEST_P(VideoOnAdapter, CursorIsKeptPerPage) {
    const AdapterCase& a = GetParam();
    for (std::uint8_t page = 0; page < a.text_pages; ++page) {
        // The cursors are set on every page before the first is read back, so a cursor shared
        // between pages would be caught. Page 2, for example, gets row 3, column 6, or 0x0306.
        pc.call(0x10, 0x0200, static_cast<std::uint16_t>(page << 8), 0,
                static_cast<std::uint16_t>(((page + 1) << 8) | (page * 3)));
    }
    for (std::uint8_t page = 0; page < a.text_pages; ++page) {
        const auto r = pc.call(0x10, 0x0300, static_cast<std::uint16_t>(page << 8));
        EXPECT_EQ(r.dx, ((page + 1) << 8) | (page * 3));
        EXPECT_EQ(pc.bda16(static_cast<std::uint16_t>(platform::bda::cursor_positions + page * 2)),
                  r.dx);
    }
}

TEST_P(VideoOnAdapter, PageSelectMovesThePageStartAndStopsAtTheLastPage) {
    const AdapterCase& a = GetParam();
    const auto last = static_cast<std::uint8_t>(a.text_pages - 1);
    pc.call(0x10, static_cast<std::uint16_t>(0x0500 | last));
    EXPECT_EQ(pc.bda8(platform::bda::active_page), last);
    EXPECT_EQ(pc.bda16(platform::bda::video_page_start), last * 0x1000);
    EXPECT_EQ(pc.call(0x10, 0x0F00).bh(), last);
    // Pages count from 0, so the page count itself is the first number out of range.
    pc.call(0x10, static_cast<std::uint16_t>(0x0500 | a.text_pages));
    EXPECT_EQ(pc.bda8(platform::bda::active_page), last) << "a page the mode lacks is refused";
}

TEST_P(VideoOnAdapter, WriteCellsFromTheCursorOnTheGivenPageAndReadBack) {
    const AdapterCase& a = GetParam();
    // Page 1 is not on show, which proves the service goes by BH and not by the active page; the
    // MDA has just page 0.
    const std::uint8_t page = a.text_pages > 1 ? 1 : 0;
    const auto bh = static_cast<std::uint16_t>(page << 8);
    pc.call(0x10, 0x0200, bh, 0, 0x024E);  // row 2, column 78
    pc.call(0x10, 0x0941, static_cast<std::uint16_t>(bh | 0x1F), 3);
    EXPECT_EQ(pc.call(0x10, 0x0300, bh).dx, 0x024E) << "the cursor does not move";
    const std::uint32_t page_offset = page * 0x1000u;
    // A cell lies at (row * 80 + column) * 2 from the page start. Cells 238 and 239 finish row 2,
    // and the third write, cell 240, is row 3, column 0.
    EXPECT_EQ(cell_at(page_offset + (2 * 80 + 78) * 2), 0x1F41);
    EXPECT_EQ(cell_at(page_offset + (2 * 80 + 79) * 2), 0x1F41);
    EXPECT_EQ(cell_at(page_offset + (3 * 80 + 0) * 2), 0x1F41) << "the count runs on past the line";
    EXPECT_EQ(cell_at(page_offset + (3 * 80 + 1) * 2), 0x0720);
    EXPECT_EQ(pc.call(0x10, 0x0800, bh).ax, 0x1F41);
    pc.call(0x10, 0x0A42, static_cast<std::uint16_t>(bh | 0x70), 1);
    EXPECT_EQ(pc.call(0x10, 0x0800, bh).ax, 0x1F42) << "0Ah keeps the attribute";
}

TEST_P(VideoOnAdapter, ClearWindowAndScroll) {
    // Rows 0-4 hold "0".."4" in attribute 07h.
    for (std::uint8_t row = 0; row < 5; ++row) {
        pc.call(0x10, 0x0200, 0, 0, static_cast<std::uint16_t>(row << 8));
        pc.call(0x10, static_cast<std::uint16_t>(0x0930 + row), 0x0007, 80);
    }
    // CX and DX hold the top left and bottom right corners, row in the high byte, and BH the
    // attribute of the line that opens up. Row 0 then shows "1", row 3 "4", and row 4 is blank in
    // 1Eh.
    pc.call(0x10, 0x0601, 0x1E00, 0x0000, 0x044F);  // scroll rows 0-4 up by one
    EXPECT_EQ(cell_at(0), 0x0731);
    EXPECT_EQ(cell_at((3 * 80) * 2), 0x0734);
    EXPECT_EQ(cell_at((4 * 80) * 2), 0x1E20);
    pc.call(0x10, 0x0701, 0x1E00, 0x0000, 0x044F);  // and down again
    EXPECT_EQ(cell_at(0), 0x1E20);
    EXPECT_EQ(cell_at((1 * 80) * 2), 0x0731);
    // A line count of 0 blanks the rectangle. The cells checked at columns 1 and 4 lie just
    // outside it and must keep their digits.
    pc.call(0x10, 0x0600, 0x4F00, 0x0102, 0x0203);  // clear rows 1-2, columns 2-3
    EXPECT_EQ(cell_at((1 * 80 + 1) * 2), 0x0731);
    EXPECT_EQ(cell_at((1 * 80 + 2) * 2), 0x4F20);
    EXPECT_EQ(cell_at((2 * 80 + 3) * 2), 0x4F20);
    EXPECT_EQ(cell_at((2 * 80 + 4) * 2), 0x0732);
    pc.call(0x10, 0x0600, 0x0700, 0x0000, 0xFFFF);  // a rectangle past the edge is clipped
    EXPECT_EQ(cell_at((24 * 80 + 79) * 2), 0x0720);
    EXPECT_EQ(cell_at(25 * 80 * 2), 0x0720);
}

TEST_P(VideoOnAdapter, TeletypeHandlesControlsAndScrollsAtTheBottom) {
    pc.call(0x10, 0x0200, 0, 0, 0x0000);
    // "A" and "B" fill columns 0 and 1, backspace returns to column 1 where "C" replaces "B", and
    // carriage return lets "D" replace "A". Line feed moves down without touching the column, so
    // the cursor ends at row 1, column 1.
    for (const char c : {'A', 'B', '\b', 'C', '\r', 'D', '\n', '\a'}) {
        pc.call(0x10, static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(c)));
    }
    EXPECT_EQ(cell_at(0), 0x0744);
    EXPECT_EQ(cell_at(2), 0x0743);
    EXPECT_EQ(pc.call(0x10, 0x0300).dx, 0x0101);
    const auto sounds = pc.bios->take_sound_events();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].kind, pc::SoundEvent::bell);
    EXPECT_EQ(cell_at((1 * 80 + 1) * 2), 0x0720) << "BEL writes nothing";

    pc.call(0x10, 0x0200, 0, 0, 0x184F);  // last cell of the screen
    // "Z" goes into the last cell before the wrap forces the scroll, so it ends up one row higher,
    // in row 23.
    pc.call(0x10, 0x0E5A);
    EXPECT_EQ(pc.call(0x10, 0x0300).dx, 0x1800);
    EXPECT_EQ(cell_at((23 * 80 + 79) * 2), 0x075A) << "the screen scrolled up a line";
    EXPECT_EQ(cell_at(0), 0x0720) << "the top line left the screen";
}

TEST_P(VideoOnAdapter, ModeSetClearsMemoryUnlessBit80hIsGiven) {
    const AdapterCase& a = GetParam();
    pc.call(0x10, 0x0941, 0x001F, 1);
    // Bit 80h asks for memory to be kept; it must not show up in the mode byte of the data area.
    pc.call(0x10, static_cast<std::uint16_t>(0x0080 | a.text_mode));
    EXPECT_EQ(cell_at(0), 0x1F41);
    EXPECT_EQ(pc.bda8(platform::bda::video_mode), a.text_mode);
    pc.call(0x10, a.text_mode);
    EXPECT_EQ(cell_at(0), 0x0720);
}

TEST_P(VideoOnAdapter, WritesBeyondTheScreenStayInsideVideoMemory) {
    const AdapterCase& a = GetParam();
    std::vector<std::uint8_t> before(pc::Memory::size);
    pc.machine.memory.copy_out(0, before.data(), pc::Memory::size);
    // At 80 columns this cell is 32480 bytes into the page, past the end of the CGA's 0x4000 and
    // the MDA's 0x1000 windows.
    pc.call(0x10, 0x0200, 0, 0, 0xC8F0);  // row 200, column 240
    pc.call(0x10, 0x0958, 0x0070, 0xFFFF);
    pc.call(0x10, 0x0E59);
    std::vector<std::uint8_t> after(pc::Memory::size);
    pc.machine.memory.copy_out(0, after.data(), pc::Memory::size);
    // Guards against a pass that comes from the services having written nothing.
    bool wrote_video = false;
    for (std::uint32_t i = 0; i < pc::Memory::size; ++i) {
        if (before[i] == after[i]) {
            continue;
        }
        const bool in_video = i >= base() && i < base() + a.window_bytes;
        const bool in_data_area = i >= platform::bda::base && i < platform::bda::base + 0x100;
        const bool on_stack = i >= 0x7000 + 0xFF00;
        EXPECT_TRUE(in_video || in_data_area || on_stack) << std::hex << i;
        wrote_video = wrote_video || in_video;
        if (!(in_video || in_data_area || on_stack)) {
            break;
        }
    }
    EXPECT_TRUE(wrote_video);
}

TEST_P(VideoOnAdapter, WriteStringWithOneOrInlineAttributes) {
    // The buffer is read in two ways: the first call takes "H" and 1Eh as two characters, the
    // second takes two pairs, "H" in 1Eh and "i" in 4Fh. CX counts characters without their
    // attributes, so it is 2 both times.
    const char text[] = {'H', 0x1E, 'i', 0x4F};
    pc.machine.memory.copy_in(0x20000, text, sizeof text);
    pc.machine.cpu.es = 0x2000;
    pc.machine.cpu.bp = 0x0000;
    pc.call(0x10, 0x1300, 0x0007, 2, 0x0304);  // "H\x1E" in 07h, cursor stays
    EXPECT_EQ(cell_at((3 * 80 + 4) * 2), 0x0748);
    EXPECT_EQ(cell_at((3 * 80 + 5) * 2), 0x071E);
    EXPECT_EQ(pc.call(0x10, 0x0300).dx, 0x0000);
    pc.machine.cpu.es = 0x2000;
    pc.machine.cpu.bp = 0x0000;
    // In AL, bit 0 moves the cursor past the text and bit 1 takes attributes from the string; 03h
    // asks for both, hence the cursor at row 5, column 2.
    pc.call(0x10, 0x1303, 0x0007, 2, 0x0500);  // pairs of character and attribute
    EXPECT_EQ(cell_at((5 * 80) * 2), 0x1E48);
    EXPECT_EQ(cell_at((5 * 80 + 1) * 2), 0x4F69);
    EXPECT_EQ(pc.call(0x10, 0x0300).dx, 0x0502);
}

// Only the adapters with more than one text page.
class VideoOnPagedAdapter : public VideoOnAdapter {};

TEST_P(VideoOnPagedAdapter, TeletypeOnAHiddenPageScrollsThatPage) {
    pc.call(0x10, 0x0941, 0x0007, 1);  // page 0 row 0 holds "A"
    pc.call(0x10, 0x0200, 0x0100, 0, 0x0000);
    pc.call(0x10, 0x0942, 0x0107, 1);  // page 1 row 0 holds "B"
    // The last row of page 1, so the line feed has to scroll; page 0 remains on show throughout.
    pc.call(0x10, 0x0200, 0x0100, 0, 0x1800);
    pc.call(0x10, 0x0E0A, 0x0100);
    EXPECT_EQ(cell_at(0), 0x0741) << "the shown page stays";
    EXPECT_EQ(cell_at(0x1000), 0x0720) << "page 1 scrolled";
    EXPECT_EQ(pc.call(0x10, 0x0300, 0x0100).dx, 0x1800);
}

TEST_P(VideoOnAdapter, UnknownFunctionChangesNothing) {
    const auto r = pc.call(0x10, 0x5500, 0x1234, 0x5678, 0x9ABC);
    EXPECT_EQ(r.ax, 0x5500);
    EXPECT_EQ(r.bx, 0x1234);
    EXPECT_EQ(r.cx, 0x5678);
    EXPECT_EQ(r.dx, 0x9ABC);
    EXPECT_FALSE(pc.machine.log_lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Video, VideoOnAdapter, ::testing::ValuesIn(adapters),
                         [](const auto& case_info) { return std::string(case_info.param.name); });
// Entry 1, the MDA, is left out because its single page leaves no hidden one to write to.
INSTANTIATE_TEST_SUITE_P(Video, VideoOnPagedAdapter,
                         ::testing::Values(adapters[0], adapters[2], adapters[3]),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The 8-line ROM font gives as many rows as the text mode's scan lines hold,
// with the page size and the data area fields to match; the next mode set
// is back at 25 rows.
TEST(VideoFonts, TheEightLineFontGives43Or50Rows) {
    // Rows are the scan lines divided by 8 and rounded down: 400 gives 50, 350 gives 43. The page
    // size is rows * 160 bytes rounded up to a multiple of 256: 43 rows take 6880, which becomes
    // 6912 or 0x1B00. The CGA lacks the font call and stays at 25 rows.
    const struct {
        Adapter adapter;
        std::uint16_t scan_lines_ax;  // 12h BL=30h before the mode set; 0: none
        int rows;
        std::uint16_t page_size;
    } cases[] = {{Adapter::vga, 0, 50, 0x2000},
                 {Adapter::vga, 0x1201, 43, 0x1B00},
                 {Adapter::ega, 0, 43, 0x1B00},
                 {Adapter::cga, 0, 25, 0x1000}};
    for (const auto& c : cases) {
        BiosMachine pc(c.adapter);
        if (c.scan_lines_ax != 0) {
            // The choice of scan lines takes effect at the next mode set, so it has to come before
            // mode 3. AL = 12h reports that the call was accepted.
            EXPECT_EQ(pc.call(0x10, c.scan_lines_ax, 0x0030).ax & 0xFF, 0x12);
        }
        pc.call(0x10, 0x0003);
        pc.call(0x10, 0x1112, 0x0000);
        const std::uint32_t bda = 0x400;
        EXPECT_EQ(pc.bios->video_view().rows, c.rows) << int(c.adapter);
        EXPECT_EQ(pc.machine.memory.read16(bda + 0x4C), c.page_size) << int(c.adapter);
        if (c.adapter != Adapter::cga) {
            EXPECT_EQ(pc.machine.memory.read8(bda + 0x84), c.rows - 1);
            EXPECT_EQ(pc.machine.memory.read8(bda + 0x85), 8);
        }
        // The teletype scrolls at the new last row.
        pc.call(0x10, 0x0200, 0x0000, 0, static_cast<std::uint16_t>((c.rows - 1) << 8));
        pc.call(0x10, 0x0E0A);
        EXPECT_EQ(pc.call(0x10, 0x0300).dx >> 8, c.rows - 1) << int(c.adapter);
        pc.call(0x10, 0x0003);
        EXPECT_EQ(pc.bios->video_view().rows, 25);
    }
}

// One mode on one adapter. Where the mode is not offered, the fields after that flag are zero and
// go unchecked.
struct ModeCase {
    Adapter adapter;
    std::uint8_t mode;
    bool offered;
    std::uint8_t columns;
    std::uint16_t page_size;
    std::uint8_t rows_minus_one;
    std::uint8_t mode_control;
};

class ModeSet : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeSet, KeepsTheDataAreaConsistent) {
    const ModeCase& c = GetParam();
    BiosMachine pc(c.adapter);
    const std::uint8_t before = pc.bda8(platform::bda::video_mode);
    // A cursor away from home tells the outcomes apart: an accepted mode set zeroes it, a refused
    // one leaves 0x0505.
    pc.call(0x10, 0x0200, 0, 0, 0x0505);
    pc.call(0x10, c.mode);
    const auto r = pc.call(0x10, 0x0F00);
    if (!c.offered) {
        EXPECT_EQ(r.al(), before);
        EXPECT_EQ(pc.bda16(platform::bda::cursor_positions), 0x0505);
        return;
    }
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.ah(), c.columns);
    EXPECT_EQ(r.bh(), 0);
    EXPECT_EQ(pc.bda8(platform::bda::video_mode), c.mode);
    EXPECT_EQ(pc.bda16(platform::bda::video_columns), c.columns);
    EXPECT_EQ(pc.bda16(platform::bda::video_page_size), c.page_size);
    EXPECT_EQ(pc.bda16(platform::bda::video_page_start), 0);
    EXPECT_EQ(pc.bda16(platform::bda::cursor_positions), 0) << "a mode set homes the cursors";
    EXPECT_EQ(pc.bda8(platform::bda::rows_minus_one), c.rows_minus_one);
    EXPECT_EQ(pc.bda8(platform::bda::mode_control), c.mode_control);
    EXPECT_EQ(pc.bios->video_view().mode, c.mode);
}

// On the CGA and MDA the rows byte is expected to stay 0. Mode 13h has 320 * 200 = 64000 = 0xFA00
// bytes in its page, and mode 12h has 480 / 16 = 30 rows, stored as 29.
INSTANTIATE_TEST_SUITE_P(Video, ModeSet,
                         ::testing::Values(ModeCase{Adapter::cga, 0x00, true, 40, 0x0800, 0, 0x2C},
                                           ModeCase{Adapter::cga, 0x01, true, 40, 0x0800, 0, 0x28},
                                           ModeCase{Adapter::cga, 0x02, true, 80, 0x1000, 0, 0x2D},
                                           ModeCase{Adapter::cga, 0x04, true, 40, 0x4000, 0, 0x2A},
                                           ModeCase{Adapter::cga, 0x06, true, 80, 0x4000, 0, 0x1E},
                                           ModeCase{Adapter::cga, 0x07, false, 0, 0, 0, 0},
                                           ModeCase{Adapter::cga, 0x0D, false, 0, 0, 0, 0},
                                           ModeCase{Adapter::mda, 0x03, false, 0, 0, 0, 0},
                                           ModeCase{Adapter::mda, 0x07, true, 80, 0x1000, 0, 0x29},
                                           ModeCase{Adapter::ega, 0x01, true, 40, 0x0800, 24, 0x28},
                                           ModeCase{Adapter::ega, 0x0D, true, 40, 0x2000, 24, 0x29},
                                           ModeCase{Adapter::ega, 0x10, true, 80, 0x8000, 24, 0x29},
                                           ModeCase{Adapter::ega, 0x12, false, 0, 0, 0, 0},
                                           ModeCase{Adapter::vga, 0x07, true, 80, 0x1000, 24, 0x29},
                                           ModeCase{Adapter::vga, 0x0E, true, 80, 0x4000, 24, 0x29},
                                           ModeCase{Adapter::vga, 0x12, true, 80, 0xA000, 29, 0x29},
                                           ModeCase{Adapter::vga, 0x13, true, 40, 0xFA00, 24,
                                                    0x29}));

}  // namespace
