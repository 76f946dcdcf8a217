#include "app/terminal_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::TerminalFrame;
using app::ViewFollower;
using app::ViewPlace;

TerminalFrame frame(int columns, int rows, int cursor_row, int cursor_column = 0) {
    TerminalFrame f;
    f.columns = columns;
    f.rows = rows;
    f.cells.resize(static_cast<std::size_t>(columns * rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            f.cells[static_cast<std::size_t>(row * columns + column)].glyph =
                static_cast<char32_t>('A' + row % 26);
        }
    }
    f.cursor_row = cursor_row;
    f.cursor_column = cursor_column;
    f.cursor_visible = true;
    return f;
}

struct PlaceCase {
    const char* name;
    int terminal_columns, terminal_rows;
    int cursor_row, cursor_column;
    bool status_wanted;
    ViewPlace expected;
};

class ViewPlaces : public testing::TestWithParam<PlaceCase> {};

// An 80×25 screen on terminals of several sizes, the cursor on a given row.
TEST_P(ViewPlaces, KeepTheCursorInViewAndTheStatusLineWhereItFits) {
    const PlaceCase& c = GetParam();
    ViewFollower follower;
    const ViewPlace p = follower.place(frame(80, 25, c.cursor_row, c.cursor_column),
                                       c.terminal_columns, c.terminal_rows, c.status_wanted);
    EXPECT_EQ(p.top, c.expected.top);
    EXPECT_EQ(p.left, c.expected.left);
    EXPECT_EQ(p.rows, c.expected.rows);
    EXPECT_EQ(p.columns, c.expected.columns);
    EXPECT_EQ(p.status_row, c.expected.status_row);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ViewPlaces,
    testing::Values(
        PlaceCase{"tall_terminal_shows_all_and_the_status_below",
                  100,
                  30,
                  24,
                  0,
                  false,
                  {0, 0, 25, 80, 25}},
        PlaceCase{"just_room_for_the_status_below", 80, 26, 24, 0, false, {0, 0, 25, 80, 25}},
        PlaceCase{"equal_size_gives_the_status_line_way", 80, 25, 24, 0, false, {0, 0, 25, 80, -1}},
        PlaceCase{"equal_size_with_the_status_asked_for_follows_the_cursor",
                  80,
                  25,
                  24,
                  0,
                  true,
                  {1, 0, 24, 80, 24}},
        PlaceCase{"a_row_short_shows_the_cursor_row_at_the_bottom",
                  80,
                  24,
                  24,
                  0,
                  false,
                  {1, 0, 24, 80, -1}},
        PlaceCase{"a_row_short_with_the_cursor_high_stays_at_the_top",
                  80,
                  24,
                  3,
                  0,
                  false,
                  {0, 0, 24, 80, -1}},
        PlaceCase{"a_row_short_with_the_status", 80, 24, 24, 0, true, {2, 0, 23, 80, 23}},
        PlaceCase{"narrow_terminal_follows_the_cursor_sideways",
                  60,
                  30,
                  10,
                  70,
                  false,
                  {0, 11, 25, 60, 25}},
        PlaceCase{"small_both_ways", 60, 15, 20, 5, true, {7, 0, 14, 60, 14}}),
    [](const testing::TestParamInfo<PlaceCase>& row) { return std::string(row.param.name); });

TEST(ViewFollower, MovesOnlyAsFarAsTheCursorNeeds) {
    ViewFollower follower;
    EXPECT_EQ(follower.place(frame(80, 25, 24), 80, 20, false).top, 5);
    // The cursor goes up within the view: the view stays.
    EXPECT_EQ(follower.place(frame(80, 25, 10), 80, 20, false).top, 5);
    // Above it: the view moves up to the cursor's row.
    EXPECT_EQ(follower.place(frame(80, 25, 2), 80, 20, false).top, 2);
    // A hidden cursor leaves the view where it was.
    TerminalFrame hidden = frame(80, 25, 24);
    hidden.cursor_visible = false;
    EXPECT_EQ(follower.place(hidden, 80, 20, false).top, 2);
    // A terminal as large as the screen again shows it all.
    EXPECT_EQ(follower.place(frame(80, 25, 24), 80, 26, false).top, 0);
}

TEST(CutView, TakesThePlacesCellsAndMovesTheCursorWithThem) {
    const ViewPlace place{2, 10, 20, 60, -1};
    const TerminalFrame view = app::cut_view(frame(80, 25, 21, 15), place);
    ASSERT_EQ(view.rows, 20);
    ASSERT_EQ(view.columns, 60);
    EXPECT_EQ(view.at(0, 0).glyph, U'C');
    EXPECT_EQ(view.at(19, 59).glyph, U'V');
    EXPECT_EQ(view.cursor_row, 19);
    EXPECT_EQ(view.cursor_column, 5);
    EXPECT_TRUE(view.cursor_visible);
    const TerminalFrame outside = app::cut_view(frame(80, 25, 24, 5), place);
    EXPECT_FALSE(outside.cursor_visible);
}

TEST(TerminalSmaller, ByRowsOrColumns) {
    EXPECT_FALSE(app::terminal_smaller_than(frame(80, 25, 0), 80, 25));
    EXPECT_TRUE(app::terminal_smaller_than(frame(80, 25, 0), 80, 24));
    EXPECT_TRUE(app::terminal_smaller_than(frame(80, 25, 0), 79, 40));
}

}  // namespace
