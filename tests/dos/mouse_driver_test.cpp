// The virtual PC's mouse driver through interrupt 33h, as a program calls
// it: its answers, and the text cursor it draws into video memory.
#include "pc/dos/mouse_driver.h"

#include <gtest/gtest.h>

#include "tests/bios/bios_fixture.h"

namespace {

class MouseDriverTest : public ::testing::Test {
  protected:
    MouseDriverTest() : pc(pc::Adapter::vga), mouse(pc.machine, pc.bios->video()) {}

    platform::Registers call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                             std::uint16_t dx = 0) {
        return pc.call(0x33, ax, bx, cx, dx);
    }
    std::uint16_t cell(std::uint8_t row, std::uint8_t column) const {
        return pc.bios->cell(row, column);
    }
    void put_cell(std::uint8_t row, std::uint8_t column, std::uint16_t value) {
        pc.machine.memory.write16(0xB8000u + (row * 80u + column) * 2u, value);
    }

    quorvel_test::BiosMachine pc;
    pc::MouseDriver mouse;
};

TEST_F(MouseDriverTest, ResetsAnswerAsADriverAndPutTheMouseInTheMiddle) {
    for (const std::uint16_t function : {std::uint16_t{0x0000}, std::uint16_t{0x0021}}) {
        call(0x0004, 0, 8, 8);
        const platform::Registers r = call(function);
        EXPECT_EQ(r.ax, 0xFFFF) << function;
        EXPECT_EQ(r.bx, 2) << "two buttons";
        const platform::Registers at = call(0x0003);
        EXPECT_EQ(at.cx, 320);
        EXPECT_EQ(at.dx, 100);
        EXPECT_EQ(at.bx, 0);
        EXPECT_FALSE(mouse.cursor_shown()) << "the cursor starts hidden";
    }
}

TEST_F(MouseDriverTest, TellsItsVersionAndTypeAndLeavesUnknownFunctionsAlone) {
    const platform::Registers version = call(0x0024);
    EXPECT_EQ(version.bx, 0x0705);
    EXPECT_EQ(version.ch(), 4) << "a PS/2 mouse";
    const platform::Registers unknown = call(0x0042, 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(unknown.ax, 0x0042);
    EXPECT_EQ(unknown.bx, 0x1111);
    EXPECT_EQ(unknown.cx, 0x2222);
    EXPECT_EQ(unknown.dx, 0x3333);
}

TEST_F(MouseDriverTest, PositionIsSetWithinTheRangeAndButtonsAreReported) {
    call(0x0004, 0, 1000, 5000);
    platform::Registers r = call(0x0003);
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 199);
    call(0x0007, 0, 400, 16);  // the range given high first
    call(0x0008, 0, 8, 40);
    r = call(0x0003);
    EXPECT_EQ(r.cx, 400);
    EXPECT_EQ(r.dx, 40);
    mouse.set_buttons(0x0005);
    EXPECT_EQ(call(0x0003).bx, 5);
}

TEST_F(MouseDriverTest, MotionIsCountedInMickeysUntilItIsRead) {
    mouse.move_to_cell(41, 13);  // from 320, 100 to 328, 104
    mouse.move_to_cell(43, 13);
    platform::Registers r = call(0x000B);
    EXPECT_EQ(r.cx, 24);
    EXPECT_EQ(r.dx, 8) << "two mickeys a pixel up and down";
    r = call(0x000B);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    mouse.move_to_cell(40, 13);
    EXPECT_EQ(static_cast<std::int16_t>(call(0x000B).cx), -24);
}

// The cursor is the cell ANDed with the screen mask and XORed with the cursor
// mask; the driver keeps the cell under it and puts it back when it moves or
// hides. Shows and hides count: two hides take two shows.
TEST_F(MouseDriverTest, TheTextCursorInvertsTheCellAndKeepsWhatWasUnderIt) {
    put_cell(12, 40, 0x1F41);
    put_cell(3, 7, 0x0742);
    call(0x0001);
    EXPECT_TRUE(mouse.cursor_shown());
    EXPECT_EQ(cell(12, 40), 0x6041);
    call(0x0004, 0, 7 * 8, 3 * 8);
    EXPECT_EQ(cell(12, 40), 0x1F41);
    EXPECT_EQ(cell(3, 7), 0x7042);
    call(0x0002);
    call(0x0002);
    EXPECT_EQ(cell(3, 7), 0x0742);
    call(0x0001);
    EXPECT_FALSE(mouse.cursor_shown());
    EXPECT_EQ(cell(3, 7), 0x0742);
    call(0x0001);
    call(0x0001);
    EXPECT_TRUE(mouse.cursor_shown()) << "a show at zero stays at zero";
    call(0x0002);
    EXPECT_FALSE(mouse.cursor_shown());
}

TEST_F(MouseDriverTest, AnotherModeDropsTheKeptCell) {
    call(0x0001);
    pc.call(0x10, 0x0001);  // 40 columns: the screen cleared under the cursor
    pc.machine.memory.write16(0xB8000u + (12u * 40u + 20u) * 2u, 0x0758);
    const std::uint32_t kept_at = 0xB8000u + (12u * 80u + 40u) * 2u;
    const std::uint16_t there = pc.machine.memory.read16(kept_at);
    call(0x0004, 0, 0, 0);
    EXPECT_EQ(pc.machine.memory.read16(kept_at), there)
        << "the cell kept in the mode before is not put back";
}

}  // namespace
