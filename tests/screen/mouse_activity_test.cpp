// The mouse report the timer asks for, served at the next keyboard call: a
// change reloads the idle countdown or wakes the blank screen (with no key
// for the program), and the driver's cursor is hidden around the blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos/mouse_driver.h"
#include "screen/password.h"
#include "tests/screen/keys.h"
#include "tests/screen/screen_machine.h"
#include "tests/support/case_name.h"
#include "tests/support/packed_word.h"

namespace {

using quorvel_test::word;
namespace k = quorvel_test::keys;

// Words compared from B800:0000 on, 16,000 bytes in all.
constexpr std::uint16_t colour_cells = 8000;

// Each test starts with a patterned screen, watching switched on, and the block's kept report
// equal to the mouse, so that an untouched mouse reads as unchanged. No timer hook is installed:
// the tests raise mouse_due themselves and a status poll serves it.
class MouseActivity : public ::testing::Test {
  protected:
    void SetUp() override {
        sm.set_mode(3);
        // Cell i gets 1234h + 7i. That differs for each of the 8000 cells, as 7 * 7999 stays below
        // 65536, so a cell restored to the wrong place shows up. The copy in before has to be
        // taken after this fill.
        sm.fill_video(0xB800, colour_cells, 0x1234);
        before = video();
        b().fill_cell = 0x0700;
        b().idle_reload = 1000;
        b().mouse_driver = 1;
        quorvel::set_flag(b(), quorvel::run_flag::watch_mouse);
        // The report installation took: where the driver's reset put the mouse.
        b().mouse_column = mouse.x();
        b().mouse_row = mouse.y();
        b().mouse_buttons = static_cast<std::uint8_t>(mouse.pressed());
    }
    quorvel::ResidentBlock& b() { return sm.block(); }
    std::vector<std::uint16_t> video() const {
        std::vector<std::uint16_t> v;
        for (std::uint16_t i = 0; i < colour_cells; ++i) {
            v.push_back(sm.video_word(0xB800, i));
        }
        return v;
    }
    bool blank() { return quorvel::any_flag(b(), quorvel::state_flag::blanked); }
    bool report_due() { return quorvel::any_flag(b(), quorvel::state_flag::mouse_due); }
    // A status poll with a mouse report asked for, as after the timer's tick.
    platform::Registers poll_with_report_due() {
        quorvel::set_flag(b(), quorvel::state_flag::mouse_due);
        return sm.keyboard_call(0x0100);
    }
    void blank_by_status_poll() {
        quorvel::set_flag(b(), quorvel::run_flag::blank_request);
        sm.keyboard_call(0x0100);
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(blank());
    }

    // Has to be declared before mouse, which is built from its machine and video and is destroyed
    // ahead of them.
    quorvel_test::ScreenMachine sm;
    pc::MouseDriver mouse{sm.machine, sm.bios.video()};
    std::vector<std::uint16_t> before;
};

struct ActivityCase {
    const char* name;
    bool moved;
    std::uint16_t buttons;
    bool counts;
};

// The parameter comes through WithParamInterface because MouseActivity already derives from Test;
// TestWithParam would bring in a second Test base.
class MouseChange : public MouseActivity, public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(MouseChange, ReloadsTheIdleCountdownOnlyWhenSomethingChanged) {
    const ActivityCase& c = GetParam();
    // A value unlike idle_reload, so that 1000 afterwards can only come from a reload and 7 means
    // the countdown was left alone.
    b().idle_countdown = 7;
    if (c.moved) {
        mouse.move_to_cell(3, 4);
    }
    mouse.set_buttons(c.buttons);
    const platform::Registers r = poll_with_report_due();
    EXPECT_EQ(word(b().idle_countdown), c.counts ? 1000 : 7);
    EXPECT_FALSE(report_due());
    EXPECT_TRUE(r.zero()) << "the poll is answered as the BIOS answers it: no key";
    EXPECT_EQ(word(b().mouse_column), mouse.x());
    EXPECT_EQ(+b().mouse_buttons, c.buttons);
}

TEST_P(MouseChange, WakesTheBlankScreenWithoutAKeyForTheProgram) {
    const ActivityCase& c = GetParam();
    blank_by_status_poll();
    // The change is made only after the screen is blank, so the poll finds it while there is
    // something to wake.
    if (c.moved) {
        mouse.move_to_cell(3, 4);
    }
    mouse.set_buttons(c.buttons);
    const platform::Registers r = poll_with_report_due();
    EXPECT_EQ(blank(), !c.counts);
    EXPECT_TRUE(r.zero()) << "no key comes of the mouse";
    if (c.counts) {
        EXPECT_EQ(video(), before);
    }
    // Two keys tell the states apart. After a wake, a goes straight to the program; on a screen
    // still blank, a is used up by the wake and the read returns n.
    sm.type({k::a, k::n});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, c.counts ? k::a : k::n)
        << "after a wake the next key is the program's; while blank it wakes the screen";
}

INSTANTIATE_TEST_SUITE_P(Reports, MouseChange,
                         ::testing::Values(ActivityCase{"Moved", true, 0, true},
                                           ActivityCase{"ButtonPressed", false, 1, true},
                                           ActivityCase{"Unchanged", false, 0, false}),
                         quorvel_test::CaseName());

TEST_F(MouseActivity, WithMinusMTheDriverIsNotAskedAndNothingCounts) {
    quorvel::clear_flag(b(), quorvel::run_flag::watch_mouse);
    b().idle_countdown = 7;
    mouse.move_to_cell(3, 4);
    poll_with_report_due();
    EXPECT_EQ(word(b().idle_countdown), 7);
    // 320 is where the driver's reset put the mouse, as SetUp copied it. The move to cell 3 must
    // not reach the block, yet the request itself is still cleared.
    EXPECT_EQ(word(b().mouse_column), 320) << "the report kept is the one before";
    EXPECT_FALSE(report_due());
}

TEST_F(MouseActivity, AMoveOpensThePasswordEntryAndTheKeysAreItsOwn) {
    quorvel::store_password(b().password, reinterpret_cast<const std::uint8_t*>("ab"), 2,
                            0x5A5A1234);
    blank_by_status_poll();
    mouse.move_to_cell(1, 1);
    // Queued before the poll because the entry runs inside that call and reads its keys there; the
    // poll returns only when the entry is over.
    sm.type({k::a, k::b, k::enter});
    const platform::Registers r = poll_with_report_due();
    EXPECT_FALSE(blank());
    EXPECT_EQ(video(), before);
    EXPECT_TRUE(r.zero()) << "the password's keys went to the entry, none to the program";
    EXPECT_TRUE(sm.bios.key_buffer_empty());
}

TEST_F(MouseActivity, ADialogueLeavesTheReportForLater) {
    quorvel::set_flag(b(), quorvel::state_flag::busy);
    b().idle_countdown = 7;
    mouse.move_to_cell(3, 4);
    poll_with_report_due();
    EXPECT_TRUE(report_due());
    EXPECT_EQ(word(b().idle_countdown), 7);
    quorvel::clear_flag(b(), quorvel::state_flag::busy);
    // A plain poll, without raising mouse_due again: the reload below can only come from the
    // request that was kept while busy was set.
    sm.keyboard_call(0x0100);
    EXPECT_FALSE(report_due());
    EXPECT_EQ(word(b().idle_countdown), 1000);
}

// The driver keeps the cell under its cursor itself: the cursor is hidden
// before the area is saved, so that neither the save nor the blank screen
// holds it, and shown again after the restore, one call each.
TEST_F(MouseActivity, TheCursorIsHiddenWhileBlankAndShownAfterTheRestore) {
    mouse.move_to_cell(5, 2);
    mouse.show_cursor();
    // Row 2, column 5 is cell 165, filled with 1234h + 7 * 165 = 16B7h. The cursor masks with
    // 77FFh and flips 7700h, giving 61B7h: the colours are inverted and the character B7h stays.
    const std::uint16_t cell = sm.video_word(0xB800, 2 * 80 + 5);
    ASSERT_EQ(cell, static_cast<std::uint16_t>((before[2 * 80 + 5] & 0x77FF) ^ 0x7700));
    // The kept report is brought up to cell 5, so that the later move to cell 6 is the change that
    // wakes the screen, not this first one.
    b().mouse_column = mouse.x();
    b().mouse_row = mouse.y();

    blank_by_status_poll();
    EXPECT_FALSE(mouse.cursor_shown());
    for (std::uint16_t i = 0; i < colour_cells; ++i) {
        ASSERT_EQ(sm.video_word(0xB800, i), 0x0700) << i;
    }
    mouse.move_to_cell(6, 2);
    EXPECT_EQ(sm.video_word(0xB800, 2 * 80 + 6), 0x0700) << "nothing drawn on the blank screen";

    poll_with_report_due();
    EXPECT_FALSE(blank());
    EXPECT_TRUE(mouse.cursor_shown());
    EXPECT_EQ(sm.video_word(0xB800, 2 * 80 + 5), before[2 * 80 + 5]);
    // The cursor now stands on cell 6 and alters it, so it has to go before the whole screen is
    // compared.
    mouse.hide_cursor();
    EXPECT_EQ(video(), before) << "byte for byte once the cursor is gone";
}

}  // namespace
