/*
 * Checks how a screen that may be larger than the terminal is cut down to a part that fits. A
 * ViewFollower turns a frame, a terminal size and a wish for a status line into a ViewPlace, and
 * cut_view then copies that part into a smaller frame. The follower keeps its last position
 * between calls, so the tests that reuse one follower depend on the order of their calls, while
 * the table test takes a new follower for each row.
 */
#include "app/terminal_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::TerminalFrame;
using app::ViewFollower;
using app::ViewPlace;

// The glyph depends on the row alone, so a cell read back tells which row it came from: row 0
// holds A and row 24 holds Y. The letters repeat from row 26 on, beyond the 25 rows used here.
// Columns can't be told apart by glyph.
TerminalFrame frame(int columns, int rows, int cursor_row, int cursor_column = 0) {
    TerminalFrame f;
    f.columns = columns;
    f.rows = rows;
    // The cells must exist before the loop, which writes them by index, row after row.
    f.cells.resize(static_cast<std::size_t>(columns * rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            f.cells[static_cast<std::size_t>(row * columns + column)].glyph =
                static_cast<char32_t>('A' + row % 26);
        }
    }
    f.cursor_row = cursor_row;
    f.cursor_column = cursor_column;
    // The cursor shows by default; tests of a hidden one clear this afterwards.
    f.cursor_visible = true;
    return f;
}

// One terminal size and cursor position with the place they should give. An expected status_row of
// -1 means that no status line is drawn.
struct PlaceCase {
    const char* name;
    int terminal_columns, terminal_rows;
    int cursor_row, cursor_column;
    // False still gives a status line when a row is left over, as with 26 terminal rows for 25
    // screen rows. True takes a row from the view even if the screen then no longer fits: 25
    // terminal rows show 24 of the screen.
    bool status_wanted;
    ViewPlace expected;
};

class ViewPlaces : public testing::TestWithParam<PlaceCase> {};

// An 80×25 screen on terminals of several sizes, the cursor on a given row.
TEST_P(ViewPlaces, KeepTheCursorInViewAndTheStatusLineWhereItFits) {
    const PlaceCase& c = GetParam();
    // A new follower starts at the top left, so the expected offsets are the smallest shift that
    // brings the cursor into view.
    ViewFollower follower;
    const ViewPlace p = follower.place(frame(80, 25, c.cursor_row, c.cursor_column),
                                       c.terminal_columns, c.terminal_rows, c.status_wanted);
    EXPECT_EQ(p.top, c.expected.top);
    EXPECT_EQ(p.left, c.expected.left);
    EXPECT_EQ(p.rows, c.expected.rows);
    EXPECT_EQ(p.columns, c.expected.columns);
    EXPECT_EQ(p.status_row, c.expected.status_row);
}

// Where the view must move, its offset is the cursor's position minus the view's size plus 1.
// Cursor row 24 in 24 rows gives top 1, and in the 23 rows left above a status line it gives 2.
// Cursor column 70 in 60 columns gives left 11. The status row equals the number of view rows, as
// it lies directly below them.
INSTANTIATE_TEST_SUITE_P(
    Terminals, ViewPlaces,
    testing::Values(
        PlaceCase{.name = "tall_terminal_shows_all_and_the_status_below",
                  .terminal_columns = 100,
                  .terminal_rows = 30,
                  .cursor_row = 24,
                  .cursor_column = 0,
                  .status_wanted = false,
                  .expected = {.top = 0, .left = 0, .rows = 25, .columns = 80, .status_row = 25}},
        PlaceCase{.name = "just_room_for_the_status_below",
                  .terminal_columns = 80,
                  .terminal_rows = 26,
                  .cursor_row = 24,
                  .cursor_column = 0,
                  .status_wanted = false,
                  .expected = {.top = 0, .left = 0, .rows = 25, .columns = 80, .status_row = 25}},
        PlaceCase{.name = "equal_size_gives_the_status_line_way",
                  .terminal_columns = 80,
                  .terminal_rows = 25,
                  .cursor_row = 24,
                  .cursor_column = 0,
                  .status_wanted = false,
                  .expected = {.top = 0, .left = 0, .rows = 25, .columns = 80, .status_row = -1}},
        PlaceCase{.name = "equal_size_with_the_status_asked_for_follows_the_cursor",
                  .terminal_columns = 80,
                  .terminal_rows = 25,
                  .cursor_row = 24,
                  .cursor_column = 0,
                  .status_wanted = true,
                  .expected = {.top = 1, .left = 0, .rows = 24, .columns = 80, .status_row = 24}},
        PlaceCase{.name = "a_row_short_shows_the_cursor_row_at_the_bottom",
                  .terminal_columns = 80,
                  .terminal_rows = 24,
                  .cursor_row = 24,
                  .cursor_column = 0,
                  .status_wanted = false,
                  .expected = {.top = 1, .left = 0, .rows = 24, .columns = 80, .status_row = -1}},
        PlaceCase{.name = "a_row_short_with_the_cursor_high_stays_at_the_top",
                  .terminal_columns = 80,
                  .terminal_rows = 24,
                  .cursor_row = 3,
                  .cursor_column = 0,
                  .status_wanted = false,
                  .expected = {.top = 0, .left = 0, .rows = 24, .columns = 80, .status_row = -1}},
        PlaceCase{.name = "a_row_short_with_the_status",
                  .terminal_columns = 80,
                  .terminal_rows = 24,
                  .cursor_row = 24,
                  .cursor_column = 0,
                  .status_wanted = true,
                  .expected = {.top = 2, .left = 0, .rows = 23, .columns = 80, .status_row = 23}},
        PlaceCase{.name = "narrow_terminal_follows_the_cursor_sideways",
                  .terminal_columns = 60,
                  .terminal_rows = 30,
                  .cursor_row = 10,
                  .cursor_column = 70,
                  .status_wanted = false,
                  .expected = {.top = 0, .left = 11, .rows = 25, .columns = 60, .status_row = 25}},
        PlaceCase{.name = "small_both_ways",
                  .terminal_columns = 60,
                  .terminal_rows = 15,
                  .cursor_row = 20,
                  .cursor_column = 5,
                  .status_wanted = true,
                  .expected = {.top = 7, .left = 0, .rows = 14, .columns = 60, .status_row = 14}}),
    [](const testing::TestParamInfo<PlaceCase>& row) { return std::string(row.param.name); });

// On a blank screen the cursor is hidden and the moving message is what
// there is to see: the view follows it, down to the bottom row.
TEST(ViewFollower, FollowsTheFocusInsteadOfTheCursorWhenGiven) {
    ViewFollower follower;
    // Cursor row 3 is in view from the top, so a top of 1 can only come from the focus.
    TerminalFrame blank = frame(80, 25, 3);
    blank.cursor_visible = false;
    // Focus row 24 in 24 rows needs top 1. The next focus, row 10, lies within rows 1 to 24 and
    // moves nothing; row 0 lies above them and pulls the view back to 0.
    EXPECT_EQ(follower.place(blank, 80, 24, false, app::ViewFocus{24, 70}).top, 1);
    EXPECT_EQ(follower.place(blank, 80, 24, false, app::ViewFocus{10, 0}).top, 1);
    EXPECT_EQ(follower.place(blank, 80, 24, false, app::ViewFocus{0, 0}).top, 0);
    // The focus decides over a cursor that is shown, too.
    EXPECT_EQ(follower.place(frame(80, 25, 0), 80, 24, false, app::ViewFocus{24, 0}).top, 1);
}

// One follower serves all the steps, and each expected top builds on the one before.
TEST(ViewFollower, MovesOnlyAsFarAsTheCursorNeeds) {
    ViewFollower follower;
    // 24 - 20 + 1 = 5, so rows 5 to 24 are in view.
    EXPECT_EQ(follower.place(frame(80, 25, 24), 80, 20, false).top, 5);
    // The cursor goes up within the view: the view stays.
    EXPECT_EQ(follower.place(frame(80, 25, 10), 80, 20, false).top, 5);
    // Above it: the view moves up to the cursor's row.
    EXPECT_EQ(follower.place(frame(80, 25, 2), 80, 20, false).top, 2);
    // A hidden cursor leaves the view where it was.
    TerminalFrame hidden = frame(80, 25, 24);
    hidden.cursor_visible = false;
    // Were the hidden cursor followed, row 24 would bring the top back to 5.
    EXPECT_EQ(follower.place(hidden, 80, 20, false).top, 2);
    // A terminal as large as the screen again shows it all.
    EXPECT_EQ(follower.place(frame(80, 25, 24), 80, 26, false).top, 0);
}

TEST(CutView, TakesThePlacesCellsAndMovesTheCursorWithThem) {
    // In order: top, left, rows, columns and status row. The view covers screen rows 2 to 21 and
    // columns 10 to 69.
    const ViewPlace place{2, 10, 20, 60, -1};
    const TerminalFrame view = app::cut_view(frame(80, 25, 21, 15), place);
    // The sizes are asserted first because the cells read below must lie inside them.
    ASSERT_EQ(view.rows, 20);
    ASSERT_EQ(view.columns, 60);
    EXPECT_EQ(view.at(0, 0).glyph, U'C');
    // View row 19 is screen row 2 + 19 = 21, which holds V.
    EXPECT_EQ(view.at(19, 59).glyph, U'V');
    // The cursor moves by the same offsets: row 21 - 2 = 19, column 15 - 10 = 5.
    EXPECT_EQ(view.cursor_row, 19);
    EXPECT_EQ(view.cursor_column, 5);
    EXPECT_TRUE(view.cursor_visible);
    // Row 24 is below the view and column 5 is left of it, so the cursor has no cell to stand on
    // and is hidden.
    const TerminalFrame outside = app::cut_view(frame(80, 25, 24, 5), place);
    EXPECT_FALSE(outside.cursor_visible);
}

// An equal size is not smaller. One short dimension is enough, even when the other has room to
// spare, as with 79 columns and 40 rows.
TEST(TerminalSmaller, ByRowsOrColumns) {
    EXPECT_FALSE(app::terminal_smaller_than(frame(80, 25, 0), 80, 25));
    EXPECT_TRUE(app::terminal_smaller_than(frame(80, 25, 0), 80, 24));
    EXPECT_TRUE(app::terminal_smaller_than(frame(80, 25, 0), 79, 40));
}

}  // namespace
