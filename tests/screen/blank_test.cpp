// Blanking and restoring on the BIOS of the virtual PC: the mode switch per
// adapter, the display switch, the blank time, the area in memory.
#include "screen/blank.h"

#include "platform/bios.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "message/text_output.h"
#include "screen/key_read.h"
#include "screen/save_area.h"
#include "tests/screen/keys.h"
#include "tests/screen/screen_machine.h"
#include "tests/support/case_name.h"

namespace {

namespace k = quorvel_test::keys;
using quorvel_test::ScreenMachine;

// adapter is the card the virtual PC emulates, while adapter_kind is the value the test writes
// into the block by hand. The rows pair 0 with the CGA, 1 with the MDA and 2 with the EGA and VGA.
// switched says whether text mode 3 is expected while blank.
struct ModeCase {
    const char* name;
    pc::Adapter adapter;
    std::uint8_t adapter_kind;
    std::uint8_t mode;
    std::uint8_t page;
    bool keep_video_mode;
    bool switched;
};

class ModeSwitch : public ::testing::TestWithParam<ModeCase> {};

// The steps run in the order a blanking has in use: mode and page are set up, the screen is
// blanked, the mode comes back, then the contents. The BIOS is asked for its view in between, so
// the hardware state is checked and not just the block's flags.
TEST_P(ModeSwitch, GraphicsOnEgaVgaBecomeTextUnlessKeptAndComeBackWithTheirPage) {
    const ModeCase& c = GetParam();
    ScreenMachine sm(c.adapter);
    quorvel::ResidentBlock& b = sm.block();
    sm.set_mode(c.mode);
    // A BIOS mode set puts page 0 on show, so another page has to be selected after it; selected
    // before, it would be lost.
    if (c.page != 0) {
        platform::bios_select_page(c.page);
    }
    b.adapter_kind = c.adapter_kind;
    if (c.keep_video_mode) {
        quorvel::set_flag(b, quorvel::run_flag::keep_video_mode);
    }
    quorvel::blank_screen();
    // Without the blanked flag the checks below would say nothing: a blanking that never took
    // place also leaves mode and page unchanged, which is what the rows that are not switched
    // expect.
    ASSERT_NE(b.state_flags & quorvel::state_flag::blanked.mask, 0);
    const pc::VideoView blank_view = sm.bios.video_view();
    if (c.switched) {
        EXPECT_EQ(blank_view.mode, 3);
        EXPECT_EQ(blank_view.page, 0);
        EXPECT_NE(b.run_flags & quorvel::run_flag::mode_switched.mask, 0);
    } else {
        EXPECT_EQ(blank_view.mode, c.mode);
        EXPECT_EQ(blank_view.page, c.page);
        EXPECT_EQ(b.run_flags & quorvel::run_flag::mode_switched.mask, 0);
    }
    // The block holds the program's own mode and page whether or not a switch took place. For the
    // row with mode 10h on page 1 the BIOS shows mode 3, page 0, while the block still says 0x10
    // and 1.
    EXPECT_EQ(b.video_mode, c.mode);
    EXPECT_EQ(b.video_page, c.page);

    // The mode comes back before the contents, because a BIOS mode set normally clears video
    // memory and would wipe an area copied back earlier.
    quorvel::restore_video_mode();
    quorvel::restore_screen();
    EXPECT_EQ(sm.bios.video_view().mode, c.mode);
    EXPECT_EQ(sm.bios.video_view().page, c.page);
    EXPECT_EQ(b.run_flags & quorvel::run_flag::mode_switched.mask, 0);
}

// A switch needs adapter kind 2, a graphics mode and no keep flag. Mode 4 on the VGA is therefore
// switched, mode 6 on the CGA is not because its kind is 0, and mode 7 counts as text although its
// number is above 3.
INSTANTIATE_TEST_SUITE_P(
    Adapters, ModeSwitch,
    ::testing::Values(ModeCase{"vga_mode_12h", pc::Adapter::vga, 2, 0x12, 0, false, true},
                      ModeCase{"vga_mode_13h", pc::Adapter::vga, 2, 0x13, 0, false, true},
                      ModeCase{"ega_mode_10h_page_1", pc::Adapter::ega, 2, 0x10, 1, false, true},
                      ModeCase{"ega_mode_0dh_page_2", pc::Adapter::ega, 2, 0x0D, 2, false, true},
                      ModeCase{"vga_cga_graphics_mode_4", pc::Adapter::vga, 2, 0x04, 0, false,
                               true},
                      ModeCase{"vga_kept_with_plus_v", pc::Adapter::vga, 2, 0x12, 0, true, false},
                      ModeCase{"vga_text_mode_3", pc::Adapter::vga, 2, 0x03, 0, false, false},
                      ModeCase{"vga_text_page_2", pc::Adapter::vga, 2, 0x03, 2, false, false},
                      ModeCase{"vga_mode_7_is_text", pc::Adapter::vga, 2, 0x07, 0, false, false},
                      ModeCase{"cga_graphics_stays", pc::Adapter::cga, 0, 0x06, 0, false, false},
                      ModeCase{"mda_text", pc::Adapter::mda, 1, 0x07, 0, false, false}),
    quorvel_test::CaseName{});

// Mode 0Dh has 40 columns, so the last column is 39. Text mode 3 then shows 80, yet max_column
// must still be 39: the limits belong to the program's screen, to which the restore returns.
TEST(ModeSwitchGeometry, LimitsReadBeforeTheSwitchStayInForce) {
    ScreenMachine sm(pc::Adapter::vga);
    sm.set_mode(0x0D);  // 40 columns
    sm.block().adapter_kind = 2;
    quorvel::blank_screen();
    EXPECT_EQ(sm.bios.video_view().columns, 80);
    EXPECT_EQ(sm.block().max_column, 39);
}

// The graphics page is kept to go back to, but the text page shown while
// blank is 0: the message must be written there to be seen.
TEST(ModeSwitchGeometry, OutputWhileSwitchedGoesToThePageShown) {
    ScreenMachine sm(pc::Adapter::ega);
    sm.set_mode(0x10);
    platform::bios_select_page(1);
    quorvel::ResidentBlock& b = sm.block();
    b.adapter_kind = 2;
    quorvel::blank_screen();
    ASSERT_EQ(sm.bios.video_view().page, 0);
    // The position packs the row in the high byte and the column in the low byte: 0x050A is row 5,
    // column 10. Two characters later the cursor stands at column 12, hence 0x050C on page 0.
    quorvel::put_text_at(reinterpret_cast<const std::uint8_t*>("Hi"), 0x050A);
    EXPECT_EQ(sm.bios.cell(5, 10) & 0xFF, 'H');
    EXPECT_EQ(sm.bios.video().cursor(0), 0x050C);
    // Writing to page 0 while switched must not have overwritten the remembered page, or the
    // picture would come back on the wrong one.
    quorvel::restore_video_mode();
    EXPECT_EQ(sm.bios.video_view().page, 1);
    EXPECT_EQ(b.video_page, 1);
}

// The row limit is taken from the BIOS data area byte at 40:84, which holds the number of the last
// row. 42 is planted there because a monochrome text screen would not give it by itself, so the
// value can have come from nowhere else.
TEST(ReadVideoState, MonochromeTextSetsTheCursorShapeAndRowsComeFromTheDataArea) {
    ScreenMachine sm(pc::Adapter::mda);
    sm.set_mode(7);
    sm.machine.memory.write8(platform::FarPointer::at(0x40, 0x84), 42);
    quorvel::read_video_state();
    EXPECT_EQ(sm.block().video_mode, 7);
    EXPECT_EQ(sm.block().max_column, 79);
    EXPECT_EQ(sm.block().max_row, 42);
    EXPECT_EQ(sm.machine.memory.read16(platform::FarPointer::at(0x40, 0x60)), 0x0C0D);
    sm.machine.memory.write8(platform::FarPointer::at(0x40, 0x84), 0);
    quorvel::read_video_state();
    EXPECT_EQ(sm.block().max_row, 42) << "a zero byte leaves the rows as they were";
}

// save_words is the size of the saved area in cells. It is a field of its own because a large area
// calls for the switch even where adapter kind and mode do not.
struct DisplayCase {
    const char* name;
    std::uint8_t adapter_kind;
    std::uint8_t mode;
    std::uint16_t save_words;
    bool switched;
};

// Records what is written to the CGA mode control port.
class ModeControlRecorder : public pc::PortDevice {
  public:
    std::uint8_t port_in(std::uint16_t) override { return 0xFF; }
    void port_out(std::uint16_t, std::uint8_t value) override { written.push_back(value); }
    std::vector<std::uint8_t> written;
};

// The block's fields are set directly, without a mode set, so that rows can combine kind, mode and
// area size freely on one emulated CGA.
class DisplaySwitch : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplaySwitch, SwitchesTheColourDisplayOnlyWhereItFlickers) {
    const DisplayCase& c = GetParam();
    ScreenMachine sm(pc::Adapter::cga);
    ModeControlRecorder recorder;
    sm.machine.attach_port(0x3D8, &recorder);
    quorvel::ResidentBlock& b = sm.block();
    b.adapter_kind = c.adapter_kind;
    b.video_mode = c.mode;
    b.save_words = c.save_words;
    // The BIOS keeps its copy of the CGA mode control register at 40:65. 0x29 has bit 3 set, which
    // enables the picture; the 0x25 expected from display_off has it clear, and display_on must
    // write the 0x29 back.
    sm.machine.memory.write8(platform::FarPointer::at(0x40, 0x65), 0x29);
    const platform::Registers registers_before = sm.machine.cpu;

    quorvel::display_off();
    if (c.switched) {
        ASSERT_EQ(recorder.written.size(), 1u);
        EXPECT_EQ(recorder.written[0], 0x25);
        // Bit 3 of the CGA status port is set during the vertical retrace. It is evaluated at the
        // present cycle count, so this has to come straight after display_off, before more
        // emulated time passes.
        EXPECT_NE(pc::DisplayPorts::status_at(sm.machine.cycles()) & 0x08, 0)
            << "switched off in the vertical retrace";
    } else {
        EXPECT_TRUE(recorder.written.empty());
    }
    quorvel::display_on();
    if (c.switched) {
        ASSERT_EQ(recorder.written.size(), 2u);
        EXPECT_EQ(recorder.written[1], 0x29);
    } else {
        EXPECT_TRUE(recorder.written.empty());
    }
    // AX and DX are what port access uses, so a switch that did not preserve them would show here.
    // This holds for the rows without a switch too.
    EXPECT_EQ(sm.machine.cpu.ax, registers_before.ax);
    EXPECT_EQ(sm.machine.cpu.dx, registers_before.dx);
}

// With kind 0 the switch happens in modes 2 and 3 but not in 1 or 4. The area size decides
// otherwise: 16000 cells leave the display on, while 16500 and 24500 turn it off even for kinds 2
// and 1.
INSTANTIATE_TEST_SUITE_P(Cases, DisplaySwitch,
                         ::testing::Values(DisplayCase{"colour_mode_2", 0, 2, 8000, true},
                                           DisplayCase{"colour_mode_3", 0, 3, 8000, true},
                                           DisplayCase{"colour_40_columns", 0, 1, 8000, false},
                                           DisplayCase{"colour_graphics", 0, 4, 8000, false},
                                           DisplayCase{"monochrome", 1, 7, 2000, false},
                                           DisplayCase{"ega_vga_text", 2, 3, 8000, false},
                                           DisplayCase{"exactly_16000_cells", 2, 3, 16000, false},
                                           DisplayCase{"both_adapters_area", 1, 7, 24500, true},
                                           DisplayCase{"large_area_on_ega_vga", 2, 0x12, 16500,
                                                       true}),
                         quorvel_test::CaseName{});

TEST(DisplaySwitchAround, TheColourCopiesRunWithTheDisplayOff) {
    ScreenMachine sm(pc::Adapter::cga);
    sm.set_mode(3);
    quorvel::ResidentBlock& b = sm.block();
    b.adapter_kind = 0;
    bool dark_during_fill = false;
    // The watched word is cell 4000, in the midst of the 8000-cell area, so the display is sampled
    // while the fill is under way. If the cell were never written, the flag would stay false and
    // the test would fail.
    sm.machine.watch_write(platform::FarPointer::at(0xB800, 2 * 4000).linear(),
                           [&] { dark_during_fill = !sm.bios.display_enabled(); });
    quorvel::blank_screen();
    EXPECT_TRUE(dark_during_fill);
    EXPECT_TRUE(sm.bios.display_enabled());
}

struct BookingCase {
    const char* name;
    std::uint8_t total_minutes, total_hours, blank_minutes, blank_hours;
    std::uint8_t expected_minutes, expected_hours;
};

class BlankTimeBooking : public ::testing::TestWithParam<BookingCase> {};

// No blanking comes first: restore_screen alone adds the planted blank time to the total and then
// zeroes it, so that a later restore cannot count the same time twice.
TEST_P(BlankTimeBooking, AddsTheBlankingToTheTotal) {
    const BookingCase& c = GetParam();
    ScreenMachine sm;
    quorvel::ResidentBlock& b = sm.block();
    b.total_minutes = c.total_minutes;
    b.total_hours = c.total_hours;
    b.blank_minutes = c.blank_minutes;
    b.blank_hours = c.blank_hours;
    quorvel::restore_screen();
    EXPECT_EQ(b.total_minutes, c.expected_minutes);
    EXPECT_EQ(b.total_hours, c.expected_hours);
    EXPECT_EQ(b.blank_minutes, 0);
    EXPECT_EQ(b.blank_hours, 0);
}

// 30 and 40 minutes make 70, which is booked as 1 hour and 10 minutes. 1 and 59 make exactly 60,
// so the minutes go to 0 and the hours to 0 + 2 + 1 = 3. The hours are one byte: 255 + 1 becomes
// 0.
INSTANTIATE_TEST_SUITE_P(Cases, BlankTimeBooking,
                         ::testing::Values(BookingCase{"forty_and_thirty", 30, 0, 40, 0, 10, 1},
                                           BookingCase{"carry_into_an_hour", 1, 0, 59, 2, 0, 3},
                                           BookingCase{"hours_wrap", 0, 255, 0, 1, 0, 0},
                                           BookingCase{"nothing_to_book", 12, 3, 0, 0, 12, 3}),
                         quorvel_test::CaseName{});

TEST(MemoryArea, CoversSaveWordsCellsWhateverThePageAndTheMode) {
    ScreenMachine sm(pc::Adapter::cga);
    sm.set_mode(4);
    quorvel::ResidentBlock& b = sm.block();
    b.adapter_kind = 0;
    b.fill_cell = 0x5AA5;
    sm.fill_video(0xB800, 8000, 0x0101);
    std::vector<std::uint16_t> before;
    // One word more than the 8000-cell area is recorded. Index 8000 is the guard that shows
    // whether the fill or the restore runs past the end.
    for (std::uint16_t i = 0; i < 8001; ++i) {
        before.push_back(sm.video_word(0xB800, i));
    }
    quorvel::blank_screen();
    for (std::uint16_t i = 0; i < 8000; ++i) {
        ASSERT_EQ(sm.video_word(0xB800, i), 0x5AA5) << i;
    }
    EXPECT_EQ(sm.video_word(0xB800, 8000), before[8000]) << "nothing beyond the area";
    EXPECT_EQ(b.msg_row, 0);
    quorvel::restore_screen();
    for (std::uint16_t i = 0; i < 8001; ++i) {
        ASSERT_EQ(sm.video_word(0xB800, i), before[i]) << i;
    }
}

TEST(MemoryArea, TheLargestAreaFitsBehindTheBlockWithoutWrapping) {
    ScreenMachine sm(pc::Adapter::vga);
    quorvel::ResidentBlock& b = sm.block();
    b.video_segment = 0xB000;
    // 32767 words are 65534 bytes, the largest even byte count that a 16-bit register holds.
    b.save_words = 32767;
    sm.fill_video(0xB000, 32767, 0x0303);
    const quorvel::ResidentBlock copy = b;
    quorvel::copy_video_to_buffer();
    const platform::FarPointer buffer = quorvel::save_buffer_address();
    // The linear address is compared, as segment and offset may be split differently for the same
    // place. Starting at a nonzero offset, 65534 bytes could pass offset 0xFFFF and wrap to the
    // start of the segment; the last word and the unchanged block together show that they do not.
    const std::uint32_t start = static_cast<std::uint32_t>(buffer.segment) * 16 + buffer.offset;
    EXPECT_EQ(start, static_cast<std::uint32_t>(quorvel_test::block_segment) * 16 +
                         quorvel::save_area_offset);
    EXPECT_EQ(sm.machine.memory.read16(start + 2 * 32766), sm.video_word(0xB000, 32766));
    EXPECT_EQ(std::memcmp(&copy, &b, sizeof copy), 0) << "the block is not written over";
}

}  // namespace
