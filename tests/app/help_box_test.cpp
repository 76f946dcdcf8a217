/*
 * Draws help boxes into an in-memory terminal frame and checks the cells that result, with no
 * terminal or session involved. The frame starts as a uniform field of x's, so a cell the box
 * failed to cover, or one it touched outside its bounds, shows up in the comparison. The
 * parameterised test compares small boxes glyph by glyph with a drawn picture and then sweeps the
 * whole frame. The last test puts the front end's real help text on an 80 by 25 frame and checks
 * only its side borders and row count, so the wording can change freely.
 */
#include "app/help_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cp437.h"
#include "app/interactive_session.h"

namespace {

using app::TerminalCell;
using app::TerminalFrame;

// A PC's screen of x's on black, as the help finds it.
TerminalFrame screen(int columns, int rows) {
    TerminalFrame frame;
    frame.columns = columns;
    frame.rows = rows;
    TerminalCell beneath;
    beneath.glyph = U'x';
    frame.cells.assign(static_cast<std::size_t>(columns * rows), beneath);
    return frame;
}

std::u32string row_glyphs(const TerminalFrame& frame, int row, int left, int width) {
    std::u32string glyphs;
    for (int column = left; column < left + width; ++column) {
        glyphs += frame.at(row, column).glyph;
    }
    return glyphs;
}

// The glyphs as UTF-8, for the failure messages.
std::string utf8(const std::u32string& glyphs) {
    std::string text;
    for (const char32_t glyph : glyphs) {
        app::append_utf8(text, glyph);
    }
    return text;
}

// The drawn rows must be present and equally wide: the test takes the box's height from their
// number and its width from the first one.
struct BoxCase {
    const char* name;
    int columns;
    int rows;
    std::vector<std::string> lines;
    // The box as drawn, centred, from its top border to its bottom border.
    std::vector<std::u32string> drawn;
};

class HelpBox : public testing::TestWithParam<BoxCase> {};

TEST_P(HelpBox, IsFramedAndHidesEveryCellBeneathIt) {
    const BoxCase& c = GetParam();
    TerminalFrame frame = screen(c.columns, c.rows);
    app::draw_help_box(frame, c.lines);
    const int height = static_cast<int>(c.drawn.size());
    // One char32_t stands for one cell, so the × in a row counts once here, though it takes two
    // bytes in the UTF-8 input line.
    const int width = static_cast<int>(c.drawn[0].size());
    const int top = (c.rows - height) / 2;
    const int left = (c.columns - width) / 2;
    for (int r = 0; r < height; ++r) {
        EXPECT_EQ(utf8(row_glyphs(frame, top + r, left, width)),
                  utf8(c.drawn[static_cast<std::size_t>(r)]))
            << "box row " << r;
    }
    for (int row = 0; row < c.rows; ++row) {
        for (int column = 0; column < c.columns; ++column) {
            const bool inside =
                row >= top && row < top + height && column >= left && column < left + width;
            const TerminalCell& cell = frame.at(row, column);
            if (inside) {
                // The glyph comparison says nothing of colour, so the background is checked on
                // each cell of the box, borders and blanks included.
                EXPECT_EQ(cell.background, 0x0000AAu) << "row " << row << " column " << column;
            } else {
                EXPECT_EQ(cell.glyph, U'x') << "row " << row << " column " << column;
            }
        }
    }
}

// In the first case the longest line has 6 glyphs; a blank and a border on either side make 10, so
// the box starts at column (20 - 10) / 2 = 5 and row (7 - 5) / 2 = 1. In the second the box fills
// the frame: 6 columns leave 2 for text, and 3 rows leave one line.
INSTANTIATE_TEST_SUITE_P(Frames, HelpBox,
                         testing::Values(BoxCase{"framed_with_a_blank_column_inside",
                                                 20,
                                                 7,
                                                 {"one", "", "three×"},
                                                 {
                                                     U"┌────────┐",
                                                     U"│ one    │",
                                                     U"│        │",
                                                     U"│ three× │",
                                                     U"└────────┘",
                                                 }},
                                         BoxCase{"cut_to_a_small_frame_its_border_whole",
                                                 6,
                                                 3,
                                                 {"a longer line", "b", "c"},
                                                 {
                                                     U"┌────┐",
                                                     U"│ a  │",
                                                     U"└────┘",
                                                 }}),
                         [](const testing::TestParamInfo<BoxCase>& param) {
                             // GoogleTest takes only letters, digits and underscores in this name,
                             // and each must be unique within the suite.
                             return std::string(param.param.name);
                         });

// The front end's own help fits the PC's 80 columns with its frame, and no
// column of the screen beneath stays between the frame and the text.
TEST(HelpBox, TheFrontEndsHelpFitsEightyColumns) {
    TerminalFrame frame = screen(80, 25);
    app::draw_help_box(frame, app::front_end_help_lines());
    int framed_rows = 0;
    for (int row = 0; row < 25; ++row) {
        const std::u32string glyphs = row_glyphs(frame, row, 0, 80);
        if (glyphs.find(U'│') != std::u32string::npos) {
            ++framed_rows;
            EXPECT_EQ(glyphs.find_first_not_of(U'x'), glyphs.find(U'│')) << "row " << row;
            EXPECT_EQ(glyphs.find_last_not_of(U'x'), glyphs.rfind(U'│')) << "row " << row;
        }
    }
    // The top and bottom borders hold no │ and are not counted, so a help line dropped for want of
    // rows makes the count fall short.
    EXPECT_EQ(framed_rows, static_cast<int>(app::front_end_help_lines().size()));
}

}  // namespace
