// move_message: the alternation of draw and erase, the four directions and
// "none" at and between the edges, and the colour steps of the option bits.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "message/move_message.h"
#include "resident/resident_block.h"
#include "tests/message/message_pc.h"
#include "tests/support/case_name.h"

namespace {

using quorvel_test::CellWrite;
using quorvel_test::MessagePc;
namespace q = quorvel;

// Stands for two calls of move_message: the draw and the erase after it. The row, column and
// offset must hold after both, because an erase leaves the position alone.
struct Step {
    std::uint8_t draw_row, draw_column;  // on the screen, origin added
    std::string drawn;                   // what the draw shows; "" for nothing
    std::uint8_t row, column;            // msg_row and msg_column after the draw
    std::uint16_t offset;                // scroll_offset after the draw
    // An int and not a byte, so that -1 lies outside the attribute range 00h to FFh.
    int shown_attribute = -1;            // attribute of the draw; -1 not checked
    int attribute_after = -1;            // text_attr after the draw; -1 not checked
};

// The table fills this with designated initialisers, which must follow the order of declaration,
// so moving a field here means reordering it in the cases as well.
struct MovementCase {
    std::string name;
    std::uint8_t direction;
    std::uint8_t options;
    std::uint8_t row, column;
    std::uint16_t offset;
    std::uint8_t max_row, max_column;
    std::string message;
    std::vector<Step> steps;
    // Comes last and has a default, so that cases without a shifted screen can leave it out.
    std::uint8_t row_origin = 0;
};

// A screen of 3 rows by 5 columns (2 rows for the up sweep) keeps every edge
// a few steps away; "ABC" expands to 3 characters, expanded_last 3. The tick
// count's high word and the clock are 0, so every random_upto gives 0 and
// random_colour, refused 00h every time, settles on 01h: where a random
// place or colour is taken, and in which order, shows in the result.
std::vector<MovementCase> movement_cases() {
    using namespace quorvel;
    using namespace quorvel::move_option;
    // A step draws at the row and column the step before it left, with row_origin added to the
    // row. A draw shows the text from scroll_offset on, cut after max_column: at column 3 with
    // max_column 4 there are 4 - 3 + 1 = 2 cells, so "ABC" shows as "AB", and with offset 2 at
    // column 0 only "C" is left. Leaving the right edge re-enters at column 0 with offset 3 - 1 =
    // 2, so the last character shows first and the text grows as the offset falls to 0.
    return {
        {.name = "DownWithoutPlaceBits",
         .direction = direction_down,
         .options = 0,
         .row = 0,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 1, "ABC", 1, 1, 0},
                   {1, 1, "ABC", 2, 1, 0},
                   {2, 1, "ABC", 0, 1, 0},
                   {0, 1, "ABC", 1, 1, 0}}},
        {.name = "DownSequentialColumnIsCutNeverScrolledAndWraps",
         .direction = direction_down,
         .options = place_seq_on_edge.mask,
         .row = 1,
         .column = 3,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 3, "AB", 2, 3, 0},
                   {2, 3, "AB", 0, 4, 0},
                   {0, 4, "A", 1, 4, 0},
                   {1, 4, "A", 2, 4, 0},
                   {2, 4, "A", 0, 0, 0},
                   {0, 0, "ABC", 1, 0, 0}}},
        {.name = "DownFromBelowTheLastRowRestartsAtTheTop",
         .direction = direction_down,
         .options = 0,
         .row = 7,
         .column = 2,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{7, 2, "ABC", 0, 2, 0}, {0, 2, "ABC", 1, 2, 0}}},
        {.name = "UpWithoutPlaceBits",
         .direction = direction_up,
         .options = 0,
         .row = 1,
         .column = 2,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 2, "ABC", 0, 2, 0}, {0, 2, "ABC", 2, 2, 0}, {2, 2, "ABC", 1, 2, 0}}},
        {.name = "UpSequentialSlidesOffAtColumnZeroThenRestartsBottomRight",
         .direction = direction_up,
         .options = place_seq_on_edge.mask,
         .row = 0,
         .column = 1,
         .offset = 0,
         .max_row = 1,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 1, "ABC", 1, 0, 0},
                   {1, 0, "ABC", 0, 0, 0},
                   {0, 0, "ABC", 1, 0, 1},
                   {1, 0, "BC", 0, 0, 1},
                   {0, 0, "BC", 1, 0, 2},
                   {1, 0, "C", 0, 0, 2},
                   {0, 0, "C", 1, 4, 0},
                   {1, 4, "A", 0, 4, 0},
                   {0, 4, "A", 1, 3, 0}}},
        {.name = "LeftSlidesOffThenReentersAtTheRightShowingTheFirstCharacter",
         .direction = direction_left,
         .options = 0,
         .row = 0,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 1, "ABC", 0, 0, 0},
                   {0, 0, "ABC", 0, 0, 1},
                   {0, 0, "BC", 0, 0, 2},
                   {0, 0, "C", 0, 4, 0},
                   {0, 4, "A", 0, 3, 0},
                   {0, 3, "AB", 0, 2, 0}}},
        {.name = "LeftSequentialRowGoesUpAndWraps",
         .direction = direction_left,
         .options = place_seq_on_edge.mask,
         .row = 0,
         .column = 0,
         .offset = 2,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 0, "C", 2, 4, 0}, {2, 4, "A", 2, 3, 0}}},
        {.name = "LeftSequentialRowGoesUp",
         .direction = direction_left,
         .options = place_seq_on_edge.mask,
         .row = 2,
         .column = 0,
         .offset = 2,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{2, 0, "C", 1, 4, 0}}},
        {.name = "RightIsCutThenReentersShowingTheLastCharacterAndGrows",
         .direction = direction_right,
         .options = 0,
         .row = 0,
         .column = 3,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 3, "AB", 0, 4, 0},
                   {0, 4, "A", 0, 0, 2},
                   {0, 0, "C", 0, 0, 1},
                   {0, 0, "BC", 0, 0, 0},
                   {0, 0, "ABC", 0, 1, 0}}},
        {.name = "RightSequentialRowGoesDownAndWraps",
         .direction = direction_right,
         .options = place_seq_on_edge.mask,
         .row = 2,
         .column = 4,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{2, 4, "A", 0, 0, 2}, {0, 0, "C", 0, 0, 1}}},
        {.name = "NoneDrawsInPlace",
         .direction = direction_none,
         .options = place_seq_on_edge.mask,
         .row = 1,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 1, "ABC", 1, 1, 0}, {1, 1, "ABC", 1, 1, 0}}},
        {.name = "NoneKeepsAHiddenPart",
         .direction = direction_none,
         .options = 0,
         .row = 1,
         .column = 1,
         .offset = 1,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 1, "BC", 1, 1, 1}}},
        {.name = "FirstDirectionBitWinsUpOverDown",
         .direction = direction_up | direction_down,
         .options = 0,
         .row = 1,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 1, "ABC", 0, 1, 0}}},
        {.name = "FirstDirectionBitWinsLeftOverRight",
         .direction = direction_left | direction_right,
         .options = 0,
         .row = 1,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 1, "ABC", 1, 0, 0}}},
        {.name = "UnknownDirectionBitsMeanNone",
         .direction = 0x30,
         .options = 0,
         .row = 1,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 1, "ABC", 1, 1, 0}}},
        {.name = "DownKeepsWhatLeftHid",
         .direction = direction_down,
         .options = 0,
         .row = 0,
         .column = 0,
         .offset = 2,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 0, "C", 1, 0, 2}, {1, 0, "C", 2, 0, 2}}},
        {.name = "EmptyMessageDrawsNothingButMoves",
         .direction = direction_down,
         .options = 0,
         .row = 1,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "",
         .steps = {{1, 1, "", 2, 1, 0}, {2, 1, "", 0, 1, 0}}},
        {.name = "EmptyMessageLeftReachesTheEdgeAtOnce",
         .direction = direction_left,
         .options = 0,
         .row = 0,
         .column = 0,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "",
         .steps = {{0, 0, "", 0, 4, 0}}},
        // An empty message re-enters with nothing hidden, so that a message set
        // later shows at once instead of after 65535 draws.
        {.name = "EmptyMessageRightReentersWithNothingHidden",
         .direction = direction_right,
         .options = 0,
         .row = 0,
         .column = 4,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "",
         .steps = {{0, 4, "", 0, 0, 0}, {0, 0, "", 0, 1, 0}}},
        // Both place bits: the random place follows the sequential step (0 after
        // it, not the step's value); in the up branch only after a restart.
        {.name = "DownBothPlaceBitsRandomAfterSequential",
         .direction = direction_down,
         .options = (place_seq_on_edge | place_var_on_edge).mask,
         .row = 2,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{2, 1, "ABC", 0, 0, 0}}},
        {.name = "UpBothPlaceBitsNoRandomBeforeTheRestart",
         .direction = direction_up,
         .options = (place_seq_on_edge | place_var_on_edge).mask,
         .row = 0,
         .column = 3,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 3, "AB", 2, 2, 0}}},
        {.name = "UpBothPlaceBitsRandomAfterTheRestart",
         .direction = direction_up,
         .options = (place_seq_on_edge | place_var_on_edge).mask,
         .row = 0,
         .column = 0,
         .offset = 2,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 0, "C", 2, 0, 0}}},
        {.name = "UpRandomColumnAlone",
         .direction = direction_up,
         .options = place_var_on_edge.mask,
         .row = 0,
         .column = 3,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 3, "AB", 2, 0, 0}}},
        {.name = "LeftBothPlaceBitsRandomAfterSequential",
         .direction = direction_left,
         .options = (place_seq_on_edge | place_var_on_edge).mask,
         .row = 2,
         .column = 0,
         .offset = 2,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{2, 0, "C", 0, 4, 0}}},
        {.name = "RightBothPlaceBitsRandomAfterSequential",
         .direction = direction_right,
         .options = (place_seq_on_edge | place_var_on_edge).mask,
         .row = 1,
         .column = 4,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 4, "A", 0, 0, 2}}},
        // Colour steps: random before increment at every draw; at an edge the
        // random colour wins over the sequential one and shows from the next
        // draw; a slide or a grow step inside the screen is no edge.
        {.name = "RandomColourThenIncrementBeforeTheDraw",
         .direction = direction_none,
         .options = (colour_every_time | colour_increment).mask,
         .row = 1,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 1, "ABC", 1, 1, 0, 0x02, 0x02}}},
        {.name = "EdgeColourRandomWinsOverSequential",
         .direction = direction_down,
         .options = (colour_var_on_edge | colour_seq_on_edge).mask,
         .row = 1,
         .column = 1,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{1, 1, "ABC", 2, 1, 0, 0x70, 0x70},
                   {2, 1, "ABC", 0, 1, 0, 0x70, 0x01},
                   {0, 1, "ABC", 1, 1, 0, 0x01, 0x01}}},
        {.name = "EdgeColourSequentialAtTheTopBeforeAndAtTheSlide",
         .direction = direction_up,
         .options = (place_seq_on_edge | colour_seq_on_edge).mask,
         .row = 0,
         .column = 1,
         .offset = 0,
         .max_row = 1,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 1, "ABC", 1, 0, 0, 0x70, 0x71},
                   {1, 0, "ABC", 0, 0, 0, 0x71, 0x71},
                   {0, 0, "ABC", 1, 0, 1, 0x71, 0x72}}},
        {.name = "LeftSlideIsNoEdgeForTheColour",
         .direction = direction_left,
         .options = colour_seq_on_edge.mask,
         .row = 0,
         .column = 0,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 0, "ABC", 0, 0, 1, 0x70, 0x70},
                   {0, 0, "BC", 0, 0, 2, 0x70, 0x70},
                   {0, 0, "C", 0, 4, 0, 0x70, 0x71}}},
        {.name = "RightGrowIsNoEdgeForTheColour",
         .direction = direction_right,
         .options = colour_seq_on_edge.mask,
         .row = 0,
         .column = 4,
         .offset = 0,
         .max_row = 2,
         .max_column = 4,
         .message = "ABC",
         .steps = {{0, 4, "A", 0, 0, 2, 0x70, 0x71}, {0, 0, "C", 0, 0, 1, 0x71, 0x71}}},
        {.name = "RowOriginMovesTheWholeSweepDown",
         .direction = direction_down,
         .options = 0,
         .row = 1,
         .column = 0,
         .offset = 0,
         .max_row = 24,
         .max_column = 79,
         .message = "ABC",
         .steps = {{21, 0, "ABC", 2, 0, 0}, {22, 0, "ABC", 3, 0, 0}},
         .row_origin = 20},
    };
}

// gtest builds a new fixture for every case, so the block and the recorded writes of one case
// cannot reach the next.
class Movement : public ::testing::TestWithParam<MovementCase> {
  protected:
    MessagePc pc;
    // Declared after pc because members are initialised in order of declaration and this reference
    // is taken from pc.
    q::ResidentBlock& b = pc.block();
};

// Loads the case into the block once and then lets move_message carry the state from step to step.
// A wrong position in one step therefore tends to show up in the steps after it too.
TEST_P(Movement, DrawsAndAdvancesThenErases) {
    const MovementCase& c = GetParam();
    pc.set_template(c.message.c_str());
    b.move_direction = c.direction;
    b.move_options = c.options;
    b.msg_row = c.row;
    b.msg_column = c.column;
    b.scroll_offset = c.offset;
    b.max_row = c.max_row;
    b.max_column = c.max_column;
    b.row_origin = c.row_origin;
    // The high byte 17h is the attribute expected of erased cells. The low byte is 00h, yet the
    // erase below must write spaces, so the character does not come from here.
    b.fill_cell = 0x1700;
    // With bit 0 clear the next call draws; the loop relies on this to pair its two calls as draw
    // and erase.
    b.move_phase = 0;
    b.text_attr = 0x70;
    // The random multiplier comes from the high word and the clock. Ticks that fall during the
    // steps raise the low word alone, so the products stay 0.
    pc.set_ticks(0);
    pc.set_clock(0, 0);
    b.dos_seconds = 0;

    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        q::move_message();
        // Taking the writes here leaves the recorder empty, so the second take below holds the
        // erase and nothing of the draw.
        const std::vector<CellWrite> drawn = pc.take_writes();
        std::string text;
        for (const CellWrite& w : drawn) {
            text.push_back(static_cast<char>(w.character));
        }
        EXPECT_EQ(text, s.drawn);
        // front() needs at least one write, so a step that draws nothing has its place and shown
        // attribute skipped; its text was already compared with "".
        if (!drawn.empty()) {
            EXPECT_EQ(drawn.front().row, s.draw_row);
            EXPECT_EQ(drawn.front().column, s.draw_column);
            if (s.shown_attribute >= 0) {
                EXPECT_EQ(drawn.front().attribute, s.shown_attribute);
            }
        }
        // Stands outside the check for an empty draw because text_attr can be read whether or not
        // anything was written. It may differ from the shown attribute: an edge draw still in 70h
        // can leave 01h for the next one.
        if (s.attribute_after >= 0) {
            EXPECT_EQ(b.text_attr, s.attribute_after);
        }
        // msg_row does not include the origin: with row_origin 20 and msg_row 1 the draw lands on
        // row 21, and msg_row then holds 2, not 22.
        EXPECT_EQ(b.msg_row, s.row);
        EXPECT_EQ(b.msg_column, s.column);
        // The braces make a temporary copy, so EXPECT_EQ binds its reference to that copy and not
        // to the field inside the block.
        EXPECT_EQ(std::uint16_t{b.scroll_offset}, s.offset);

        q::move_message();  // the erase: blanks in the fill attribute over the draw
        const std::vector<CellWrite> erased = pc.take_writes();
        if (!drawn.empty()) {
            // Must be an ASSERT: the loop below indexes drawn by the size of erased, so with
            // unequal sizes it could read past the end.
            ASSERT_EQ(erased.size(), drawn.size());
            for (std::size_t k = 0; k < erased.size(); ++k) {
                EXPECT_EQ(erased[k].row, drawn[k].row);
                EXPECT_EQ(erased[k].column, drawn[k].column);
                EXPECT_EQ(erased[k].character, ' ');
                EXPECT_EQ(erased[k].attribute, 0x17);
            }
        }
        // The position has already moved on at the draw, so the erase must find the old cells
        // without msg_row and msg_column and must not advance them a second time.
        EXPECT_EQ(b.msg_row, s.row);
        EXPECT_EQ(b.msg_column, s.column);
        EXPECT_EQ(std::uint16_t{b.scroll_offset}, s.offset);
    }
}

// The third argument names the cases. gtest accepts only unique names made of letters, digits and
// underscores, so a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Cases, Movement, ::testing::ValuesIn(movement_cases()),
                         quorvel_test::CaseName{});

// The counterpart to the table: here the random steps give varying results, so the tests check
// ranges and that values differ, and give exact places only where nothing random has a part.
class MovementRandom : public ::testing::Test {
  protected:
    MessagePc pc;
    q::ResidentBlock& b = pc.block();

    void SetUp() override {
        // The high word 0005h and the clock are not zero, so the random products are not held at 0
        // as in the table cases. The start values are fixed, which gives each test the same
        // beginning on every run.
        pc.set_ticks(0x00051234);
        pc.set_clock(14, 37);
        b.dos_seconds = 0x1E32;
    }
    // One draw, then its erase; time moves on to the next tick as between two moves.
    std::vector<CellWrite> draw_step() {
        // Expects to be entered with the draw due. It makes two calls and so leaves the phase as
        // it found it; a single move_message between two uses would turn the next draw into an
        // erase.
        q::move_message();
        std::vector<CellWrite> drawn = pc.take_writes();
        q::move_message();
        // The erase is taken and dropped, or its blanks would come back mixed with the next draw.
        pc.take_writes();
        // The timer routine adds one to the tick count, so the next random choice starts from
        // another low word even if the position is the same.
        pc.machine.advance_to_next_tick();
        return drawn;
    }
};

// The defaults: down, random column at each bottom edge.
TEST_F(MovementRandom, DefaultsSweepDownAndComeBackAtARandomColumn) {
    // The test sets no options itself, so it first makes sure that the block's initial values are
    // the ones it is about. A changed default stops it here and not with a puzzling row or column.
    ASSERT_EQ(b.move_direction, q::direction_down);
    ASSERT_EQ(b.move_options, q::move_option::place_var_on_edge.mask);
    std::vector<int> columns;
    for (int sweep = 0; sweep < 6; ++sweep) {
        // Read before the sweep, because the draw at row 24 replaces msg_column while this sweep's
        // draws must all stay in the old column.
        const std::uint8_t column = b.msg_column;
        for (int row = 0; row <= 24; ++row) {
            // The initial text "Quorvel ON!" has 11 characters. From column 75 only 80 - 75 = 5 of
            // them fit, from column 69 or less all 11.
            const auto drawn = draw_step();
            // Cut at the right edge when the column leaves less room.
            ASSERT_EQ(drawn.size(), std::min<std::size_t>(11u, 80u - column));
            EXPECT_EQ(drawn.front().row, row);
            EXPECT_EQ(drawn.front().column, column);
        }
        // The last of the 25 draws was at the bottom edge, so the row has wrapped and the random
        // column for the next sweep is already stored.
        EXPECT_EQ(b.msg_row, 0);
        EXPECT_LE(b.msg_column, 79);
        columns.push_back(b.msg_column);
    }
    // The right-hand vector repeats the first column six times, so the check fails only if all
    // sweeps came back to one column. Single repeats are allowed.
    EXPECT_NE(columns, std::vector<int>(columns.size(), columns.front()));
}

TEST_F(MovementRandom, UpWithRandomColumnAtTheTopEdge) {
    b.move_direction = q::direction_up;
    q::set_only(b, q::move_option::place_var_on_edge);
    // Row 0 is the edge for the upward sweep, so a single draw is enough to reach the wrap to row
    // 24.
    b.msg_row = 0;
    b.msg_column = 7;
    draw_step();
    EXPECT_EQ(b.msg_row, 24);
    EXPECT_LE(b.msg_column, 79);
    // Without the sequential bit the column is replaced but no part of the text is slid off, so
    // nothing becomes hidden.
    EXPECT_EQ(std::uint16_t{b.scroll_offset}, 0);
}

// Up with both place bits: the random column applies only when the
// sequential step has just restarted the sweep.
TEST_F(MovementRandom, UpWithBothPlaceBitsRandomOnlyAfterTheRestart) {
    pc.set_template("ABC");
    b.move_direction = q::direction_up;
    q::set_only(b, q::move_option::place_var_on_edge | q::move_option::place_seq_on_edge);
    // Column 5 still has room to the left, so the sequential step gives 5 - 1 = 4 and the random
    // column must not overwrite it.
    b.msg_row = 0;
    b.msg_column = 5;
    draw_step();
    EXPECT_EQ(b.msg_column, 4);

    // The draw before wrapped the row to 24, so the edge is set up again. At column 0 the step
    // hides one more character, offset 0 to 1, and this is not yet a restart.
    b.msg_row = 0;
    b.msg_column = 0;
    b.scroll_offset = 0;
    draw_step();
    EXPECT_EQ(b.msg_column, 0);
    EXPECT_EQ(std::uint16_t{b.scroll_offset}, 1);

    std::vector<int> columns;
    for (int i = 0; i < 8; ++i) {
        b.msg_row = 0;
        b.msg_column = 0;
        // Only "C" is still visible. Hiding it as well ends the slide, which restarts the sweep
        // with offset 0, and this is the one state where the random column applies.
        b.scroll_offset = 2;
        draw_step();
        EXPECT_EQ(b.msg_row, 24);
        EXPECT_EQ(std::uint16_t{b.scroll_offset}, 0);
        EXPECT_LE(b.msg_column, 79);
        columns.push_back(b.msg_column);
    }
    // Compared with 79 and not with the first value, because 79 is where the sequential restart
    // alone would put the column. If the random step were missing, all eight would be 79.
    EXPECT_NE(columns, std::vector<int>(columns.size(), 79));
}

// Left and right with 01h: a random row at each edge; down with both bits:
// the random column follows the sequential one.
TEST_F(MovementRandom, SideEdgesTakeARandomRow) {
    std::vector<int> rows;
    // Both directions feed the same list of rows, with the start state chosen so that one draw
    // crosses the edge.
    for (std::uint8_t direction : {q::direction_left, q::direction_right}) {
        for (int i = 0; i < 8; ++i) {
            pc.set_template("ABC");
            b.move_direction = direction;
            q::set_only(b, q::move_option::place_var_on_edge);
            b.msg_row = 3;
            // Moving left the edge comes when the last character stands alone at column 0, hence
            // offset 2 for "ABC". Moving right it comes at column 79 with nothing hidden.
            b.msg_column = direction == q::direction_left ? 0 : 79;
            b.scroll_offset = direction == q::direction_left ? 2 : 0;
            draw_step();
            EXPECT_LE(b.msg_row, 24);
            EXPECT_EQ(b.msg_column, direction == q::direction_left ? 79 : 0);
            // Re-entering at the right starts with the first character, offset 0. Re-entering at
            // the left starts with the last one, offset 3 - 1 = 2.
            EXPECT_EQ(std::uint16_t{b.scroll_offset}, direction == q::direction_left ? 0 : 2);
            rows.push_back(b.msg_row);
        }
    }
    // The start row is 3 each time, so differing results can only come from the edge step. One row
    // that differs from the first is enough.
    EXPECT_NE(rows, std::vector<int>(rows.size(), rows.front()));
}

// Direction 0 with 10h and 20h: every draw at a random place, the stored
// position untouched.
TEST_F(MovementRandom, RandomPlaceEveryDrawLeavesThePositionAlone) {
    b.move_direction = q::direction_none;
    q::set_only(b, q::move_option::column_every_time | q::move_option::row_every_time);
    b.msg_row = 4;
    b.msg_column = 9;
    std::vector<std::pair<int, int>> places;
    for (int i = 0; i < 12; ++i) {
        const auto drawn = draw_step();
        // Guards the calls of front() below. Even at column 79 one character fits, so a random
        // place gives no reason for an empty draw.
        ASSERT_FALSE(drawn.empty());
        EXPECT_LE(drawn.front().row, 24);
        EXPECT_LE(drawn.front().column, 79);
        places.emplace_back(drawn.front().row, drawn.front().column);
        // The random place is for the draw alone. If it were stored, this would differ from 4 as
        // soon as a random row other than 4 came up.
        EXPECT_EQ(b.msg_row, 4);
        EXPECT_EQ(b.msg_column, 9);
    }
    // The extra parentheses are needed because the comma in pair<int, int> would otherwise split
    // the macro's arguments.
    EXPECT_NE(places, (std::vector<std::pair<int, int>>(places.size(), places.front())));
}

// The random row of a draw mixes in the stored position, not the column just
// chosen for the draw. With the multiplier 1 (high word 0, clock 00:01) each
// product is the mixed low word: 0005h + 0203h gives column 8 and row 8; the
// drawn column 8 in place of the stored 3 would have given row 13.
TEST(MovementRandomPlace, EveryDrawPlaceMixesTheStoredPosition) {
    // Uses a machine of its own and not the fixture, whose start values would give a multiplier
    // other than 1.
    MessagePc pc;
    auto& b = pc.block();
    pc.set_template("ABC");
    b.move_direction = q::direction_none;
    q::set_only(b, q::move_option::column_every_time | q::move_option::row_every_time);
    b.msg_row = 2;
    b.msg_column = 3;
    b.dos_seconds = 0;
    pc.set_clock(0, 1);
    // Has to come before set_ticks, since the timer routine adds one to the count. In the other
    // order the low word would be 0006h, and 0006h + 0203h = 0209h would give 9 in place of 8.
    pc.machine.advance_to_next_tick();  // no tick falls within the draw
    pc.set_ticks(0x0005);
    q::move_message();
    const auto drawn = pc.take_writes();
    // Also guards front(). From column 8 all three characters of "ABC" fit, so a cut or empty draw
    // means a wrong column.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn.front().row, 8);
    EXPECT_EQ(drawn.front().column, 8);
    EXPECT_EQ(b.msg_row, 2);
    EXPECT_EQ(b.msg_column, 3);
}

// 10h alone with down: the row sweeps as usual, the column is new at every draw.
TEST_F(MovementRandom, RandomColumnEveryDrawWithDown) {
    b.move_direction = q::direction_down;
    q::set_only(b, q::move_option::column_every_time);
    b.msg_column = 9;
    // Five draws cover rows 0 to 4 and stay clear of the bottom edge at 24, so no wrap comes into
    // play.
    for (int row = 0; row < 5; ++row) {
        const auto drawn = draw_step();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front().row, row);
    }
    EXPECT_EQ(b.msg_row, 5);
    // The sweep goes on from the stored column, so the random column of a draw must not replace
    // the 9.
    EXPECT_EQ(b.msg_column, 9);
}

// The attribute of each draw under the colour bits.
std::vector<std::uint8_t> draw_attributes(MessagePc& pc, int draws) {
    // Like draw_step, each pass makes a draw and an erase and so needs the draw to be due on
    // entry. It leaves the phase unchanged, so calls can follow one another.
    std::vector<std::uint8_t> out;
    for (int i = 0; i < draws; ++i) {
        q::move_message();
        const auto drawn = pc.take_writes();
        // An empty draw is recorded as 00h, which random_colour refuses, so it stands out in the
        // tests that check for refused attributes.
        out.push_back(drawn.empty() ? 0 : drawn.front().attribute);
        q::move_message();
        pc.take_writes();
        // Without a new tick, random colours chosen at the same position would start from the same
        // low word.
        pc.machine.advance_to_next_tick();
    }
    return out;
}

// Shortens the screen so that colour steps at the edge come quickly: with two rows, every second
// draw of the downward sweep is an edge draw.
class MovementColour : public MovementRandom {
  protected:
    void SetUp() override {
        // The override replaces the base version, so it has to be called for the clock and tick
        // values that the random colours depend on.
        MovementRandom::SetUp();
        pc.set_template("ABC");
        b.move_direction = q::direction_down;
        b.max_row = 1;
        b.text_attr = 0x70;
    }
};

TEST_F(MovementColour, IncrementStepsBeforeEveryDraw) {
    q::set_only(b, q::move_option::colour_increment);
    // The step comes before the draw, so the first attribute is 70h + 1 = 71h and the starting 70h
    // is never shown. The parentheses keep the commas of the list inside one macro argument.
    EXPECT_EQ(draw_attributes(pc, 4), (std::vector<std::uint8_t>{0x71, 0x72, 0x73, 0x74}));
}

TEST_F(MovementColour, SequentialColourOnEdgeShowsFromTheNextDraw) {
    q::set_only(b, q::move_option::colour_seq_on_edge);
    // Draws fall on rows 0, 1, 0, 1, 0. The edge at the second draw steps 70h to 71h and the one
    // at the fourth steps it to 72h, each visible from the draw after.
    EXPECT_EQ(draw_attributes(pc, 5), (std::vector<std::uint8_t>{0x70, 0x70, 0x71, 0x71, 0x72}));
}

TEST_F(MovementColour, RandomColourOnEdgeChangesOnlyAtEdges) {
    q::set_only(b, q::move_option::colour_var_on_edge);
    // Six draws make three sweeps of two rows, so a colour taken at an edge has to last for
    // exactly one pair.
    const auto attrs = draw_attributes(pc, 6);
    EXPECT_EQ(attrs[0], 0x70);
    EXPECT_EQ(attrs[1], 0x70);  // the edge draw is still in the old colour
    EXPECT_EQ(attrs[2], attrs[3]);
    EXPECT_EQ(attrs[4], attrs[5]);
    // The loop includes the starting 70h, so that value has to be an accepted attribute too.
    for (std::uint8_t a : attrs) {
        EXPECT_FALSE(q::attribute_refused(a));
    }
}

TEST_F(MovementColour, RandomColourOnEdgeWinsOverSequential) {
    q::set_only(b, q::move_option::colour_var_on_edge | q::move_option::colour_seq_on_edge);
    bool differs_from_sequential = false;
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t before = b.text_attr;
        // Row 1 is the bottom row here, so each single draw is an edge draw and changes the
        // colour.
        b.msg_row = 1;
        draw_attributes(pc, 1);
        // The cast keeps the sum a byte, so that FFh is followed by 00h and not by 256.
        differs_from_sequential |= b.text_attr != static_cast<std::uint8_t>(before + 1);
    }
    EXPECT_TRUE(differs_from_sequential);
}

TEST_F(MovementColour, RandomColourEveryDrawThenIncrement) {
    q::set_only(b, q::move_option::colour_every_time | q::move_option::colour_increment);
    for (int i = 0; i < 10; ++i) {
        const std::uint8_t shown = draw_attributes(pc, 1).front();
        EXPECT_EQ(shown, b.text_attr);  // the increment came after the random colour
        // Looks at the value after the increment, so the step must not turn an accepted random
        // colour into a refused one.
        EXPECT_FALSE(q::attribute_refused(shown));
    }
}

// After a text with one swap marker the colour rules step what came from alt_attr.
TEST_F(MovementColour, IncrementWorksOnWhateverTextAttrHolds) {
    pc.set_template("x/a");
    b.alt_attr = 0x07;
    q::set_only(b, q::move_option::colour_increment);
    // The swap after "x" leaves the other attribute in text_attr, so the draws step two colours in
    // turn: 70h to 71h, then 07h to 09h, then 71h to 72h and 09h to 0Ah. The step from 07h passes
    // over 08h.
    EXPECT_EQ(draw_attributes(pc, 4), (std::vector<std::uint8_t>{0x71, 0x09, 0x72, 0x0A}));
}

// A blanking that ended after a draw: the next move erases that draw.
TEST(MovementPhase, AlternatesAndKeepsItsPhaseAcrossBlankings) {
    MessagePc pc;
    auto& b = pc.block();
    q::move_message();
    // Only bit 0 is looked at, so the test does not depend on how the other bits of move_phase are
    // used.
    EXPECT_EQ(b.move_phase & 1, 1);
    EXPECT_EQ(pc.take_written_text(), "Quorvel ON!");
    // Restore and the next blanking: only msg_row is reset.
    b.msg_row = 0;
    // The draw had moved msg_row to 1 and it is 0 again, but the phase still says that an erase is
    // due. Drawing here would leave the earlier text on the screen.
    q::move_message();
    EXPECT_EQ(b.move_phase & 1, 0);
    // "Quorvel ON!" has 11 characters, so the erase must write 11 blanks, one for each cell of the
    // draw.
    EXPECT_EQ(pc.take_written_text(), std::string(11, ' '));
    q::move_message();
    EXPECT_EQ(pc.take_written_text(), "Quorvel ON!");
}

TEST(MovementPhase, EraseAfterAnEmptyDrawErasesNothingNew) {
    MessagePc pc;
    auto& b = pc.block();
    pc.set_template("");
    // Values as if left by an earlier draw. If the empty draw kept them, the erase after it could
    // blank cells that this draw never wrote.
    b.out_start = 0x0203;
    b.out_end_column = 3;
    q::move_message();
    // The take also empties the recorder, so the last check sees the writes of the erase alone.
    EXPECT_TRUE(pc.take_writes().empty());
    q::move_message();
    EXPECT_TRUE(pc.take_writes().empty());
}

}  // namespace
