// The message on the virtual PC's own BIOS: what the video memory holds
// after each draw and erase, at the edges that a user sees.

#include <gtest/gtest.h>

#include <string>

#include "message/move_message.h"
#include "tests/support/bios_block_machine.h"

namespace {

namespace q = quorvel;

class MessageOnBios : public ::testing::Test {
  protected:
    quorvel_test::BiosBlockMachine block_pc;
    pc::Bios& bios = block_pc.bios;
    q::ResidentBlock& b = block_pc.block();

    void SetUp() override {
        // The blanked screen: every cell the fill cell.
        b.fill_cell = 0x0100;
        for (std::uint16_t i = 0; i < 80 * 25; ++i) {
            block_pc.machine.memory.write16(
                platform::FarPointer::at(0xB800, static_cast<std::uint16_t>(i * 2)), b.fill_cell);
        }
    }

    // The characters of a row, with "." for a cell still the fill cell.
    std::string row_text(std::uint8_t row) const {
        std::string text;
        for (std::uint8_t column = 0; column < 80; ++column) {
            const std::uint16_t cell = bios.cell(row, column);
            text.push_back(cell == 0x0100 ? '.' : static_cast<char>(cell & 0xFF));
        }
        return text;
    }
    std::string dots(std::size_t n) const { return std::string(n, '.'); }
    int cells_not_fill() const {
        int count = 0;
        for (std::uint16_t cell : bios.visible_cells()) {
            count += cell != 0x0100;
        }
        return count;
    }
};

TEST_F(MessageOnBios, DefaultMessageDrawnErasedAndDrawnOneRowLower) {
    q::move_message();
    EXPECT_EQ(row_text(0), "Quorvel ON!" + dots(69));
    EXPECT_EQ(bios.cell(0, 0) >> 8, 0x70);
    EXPECT_EQ(cells_not_fill(), 11);

    q::move_message();
    // Erased cells are blanks in the fill attribute, not the fill character.
    EXPECT_EQ(row_text(0), std::string(11, ' ') + dots(69));
    EXPECT_EQ(bios.cell(0, 0), 0x0120);

    q::move_message();
    EXPECT_EQ(row_text(1), "Quorvel ON!" + dots(69));
    EXPECT_EQ(cells_not_fill(), 22);
}

TEST_F(MessageOnBios, MessageNearTheRightEdgeIsCutNotWrapped) {
    b.msg_column = 75;
    q::move_message();
    EXPECT_EQ(row_text(0), dots(75) + "Quorv");
    EXPECT_EQ(row_text(1), dots(80));
    q::move_message();
    EXPECT_EQ(row_text(0), dots(75) + "     ");
}

TEST_F(MessageOnBios, RowsBelowTheOriginShiftedSweepAreNotVisible) {
    b.row_origin = 5;
    b.msg_row = 22;  // screen row 27, below the 25 visible rows
    q::move_message();
    EXPECT_EQ(cells_not_fill(), 0);
    EXPECT_EQ(b.msg_row, 23);
}

TEST_F(MessageOnBios, LeftSlidOffShowsTheTailAtColumnZero) {
    b.move_direction = q::direction_left;
    b.move_options = 0;
    b.scroll_offset = 8;
    q::move_message();
    EXPECT_EQ(row_text(0), "ON!" + dots(77));
}

}  // namespace
