// The attribute and row picker: A without a number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cmdline/cmdline_machine.h"

namespace quorvel_test {
namespace {

// Key words as the BIOS keyboard read returns them, scan code in the high byte and character in
// the low byte; the arrows, Home and End have no character, so that byte is 0.
constexpr std::uint16_t left = 0x4B00;
constexpr std::uint16_t right = 0x4D00;
constexpr std::uint16_t up = 0x4800;
constexpr std::uint16_t down = 0x5000;
constexpr std::uint16_t home = 0x4700;
constexpr std::uint16_t end_key = 0x4F00;
// The separate cursor keys, through the extended read, and the character E0h
// (alpha) typed on the keypad.
constexpr std::uint16_t grey_right = 0x4DE0;
constexpr std::uint16_t grey_down = 0x50E0;
// Its scan code is 0, which is what sets it apart from the separate cursor keys, whose low byte is
// E0h too.
constexpr std::uint16_t alpha = 0x00E0;
constexpr std::uint16_t enter = 0x1C0D;
constexpr std::uint16_t escape = 0x011B;

// One picker session: the command tail to parse, the keys to feed and the three fields expected at
// the end. Options before the last A set the starting point; scroll_lock decides whether the
// arrows move the box or change the attribute.
struct KeysCase {
    const char* name;
    std::string tail;
    bool scroll_lock;
    std::vector<std::uint16_t> keys;  // Esc follows
    int text_attr;
    int row_origin;
    int column_origin;
};

// A fresh run starts at attribute 70h with the box at row 0, column 0. In LeftWrapsFromZero Home
// gives 07h, seven presses of Left reach 00h and the eighth wraps to FFh. ROW counts from 1 while
// row_origin counts from 0, so ROW 50 starts at 49 and three presses of Down reach the limit of
// 52; the other two do nothing.
const KeysCase key_cases[] = {
    {"RightAddsOne", "A", false, {right, right}, 0x72, 0, 0},
    {"LeftWrapsFromZero",
     "A",
     false,
     {home, left, left, left, left, left, left, left, left},
     0xFF,
     0,
     0},
    {"RightWrapsFromFF", "AA0 A255 A", false, {right}, 0x00, 0, 0},
    {"HomeAndEnd", "A", false, {end_key}, 0x7F, 0, 0},
    {"HomeGivesSeven", "A", false, {right, home}, 0x07, 0, 0},
    {"UpDownDoNothingWithoutScrollLock", "A", false, {down, up}, 0x70, 0, 0},
    {"StartsFromEarlierOptions", "ROW5 A15 A", false, {}, 15, 4, 0},
    {"DownMovesTheBox", "A", true, {down, down, down}, 0x70, 3, 0},
    {"DownStopsAt52", "ROW 50 A", true, {down, down, down, down, down}, 0x70, 52, 0},
    {"UpStopsAtZero", "ROW2 A", true, {up, up, up}, 0x70, 0, 0},
    {"EndGoesToRow20", "A", true, {end_key}, 0x70, 20, 0},
    {"HomeGoesToRowZero", "ROW 9 A", true, {home}, 0x70, 0, 0},
    {"LeftStopsAtColumnZero", "A", true, {left, right, right, left}, 0x70, 0, 1},
    {"ArrowsLeaveAttributeWithScrollLock", "A", true, {right}, 0x70, 0, 1},
    {"GreyCursorKeysChangeTheAttribute", "A", false, {grey_right, grey_right}, 0x72, 0, 0},
    {"GreyCursorKeysMoveTheBox", "A", true, {grey_down, grey_right}, 0x70, 1, 1},
    {"AlphaIsACharacterAndDoesNothing", "A", false, {alpha}, 0x70, 0, 0},
    {"LettersDoNothing", "A", false, {0x254B, 0x324D}, 0x70, 0, 0},  // K and M share the arrows'
                                                                     // codes
};

class PickerKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(PickerKeys, ChangeTheAttributeOrMoveTheBox) {
    const KeysCase& c = GetParam();
    CmdlineMachine pc;
    pc.set_scroll_lock(c.scroll_lock);
    pc.keys.assign(c.keys.begin(), c.keys.end());
    // Esc ends the picker, so it has to be the last key queued.
    pc.keys.push_back(escape);
    const RunEnd end = pc.scan(c.tail);
    EXPECT_EQ(end.kind, RunEnd::Kind::exit);
    EXPECT_EQ(end.exit_code, 0);
    // Unary plus promotes the field to int, so a failure prints a number and not a character.
    EXPECT_EQ(+pc.block().text_attr, c.text_attr);
    EXPECT_EQ(+pc.block().row_origin, c.row_origin);
    EXPECT_EQ(+pc.block().column_origin, c.column_origin);
    EXPECT_EQ(pc.printed, "\r\nBye\r\n");
    // The box stands where the fields say, in their attribute.
    const int top = c.row_origin;
    const int left_column = c.column_origin;
    EXPECT_EQ(pc.cell(top, left_column), (c.text_attr << 8) | 0xC9);
    // The box is 11 rows by 29 columns, so its bottom right corner is 10 down and 28 across.
    EXPECT_EQ(pc.cell(top + 10, left_column + 28), (c.text_attr << 8) | 0xBC);
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, "attribute A%3d", c.text_attr);
    EXPECT_EQ(pc.row_text(top + 3, left_column + 1, 14), numbers);
    // The box shows positions counted from 1, one more than the stored fields.
    std::snprintf(numbers, sizeof numbers, "row -%3d       column !%3d ", c.row_origin + 1,
                  c.column_origin + 1);
    EXPECT_EQ(pc.row_text(top + 4, left_column + 1, 27), numbers);
}

INSTANTIATE_TEST_SUITE_P(Picker, PickerKeys, testing::ValuesIn(key_cases),
                         [](const testing::TestParamInfo<KeysCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(Picker, DrawsTheElevenLineBox) {
    CmdlineMachine pc;
    pc.keys = {escape};
    pc.scan("A");
    // The frame characters stand in literals of their own because a hex escape runs on through the
    // hex digits after it: "\xBA" joined to "Cursor" would swallow the C.
    const char* lines[] = {
        "\xC9\xCD  sample text attribute  \xCD\xBB",
        "\xBA"
        "Cursor left/right to change"
        "\xBA",
        "\xBA"
        "attribute value.           "
        "\xBA",
        "\xBA"
        "attribute A112             "
        "\xBA",
        "\xBA"
        "row -  1       column !  1 "
        "\xBA",
        "\xBA"
        "                           "
        "\xBA",
        "\xBA"
        "<esc> aborts.              "
        "\xBA",
        "\xBA"
        "Scroll Lock ON and up/down/"
        "\xBA",
        "\xBA"
        "left/right to move this.   "
        "\xBA",
        "\xBA"
        " No 1st copy in memory.    "
        "\xBA",
    };
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(pc.row_text(row, 0, 29), lines[row]) << row;
    }
    EXPECT_EQ(pc.row_text(10, 0, 29), "\xC8" + std::string(27, '\xCD') + "\xBC");
    // Through the teletype on page 0 with colour 1: the cells keep the
    // attribute the cleared window gave them.
    EXPECT_EQ(pc.teletype.size(), 11u * 29u);
    EXPECT_EQ(pc.teletype_bx, std::vector<std::uint16_t>(pc.teletype.size(), 0x0001));
    for (int row = 0; row < 11; ++row) {
        for (int column = 0; column < 29; ++column) {
            EXPECT_EQ(pc.cell(row, column) >> 8, 0x70) << row << " " << column;
        }
    }
    // The first cells right of the box and below it must still be blank.
    EXPECT_EQ(pc.cell(0, 29), 0x0720);
    EXPECT_EQ(pc.cell(11, 0), 0x0720);
    // The cursor ends at the box's top left corner.
    EXPECT_EQ(pc.cursor_row, 0);
    EXPECT_EQ(pc.cursor_column, 0);
}

TEST(Picker, RightStopsWithTheBoxOnTheLastColumn) {
    CmdlineMachine pc;
    pc.set_scroll_lock(true);
    for (int i = 0; i < 60; ++i) {
        pc.keys.push_back(right);
    }
    pc.keys.push_back(escape);
    pc.scan("A");
    // 29 columns of box on an 80-column screen leave 51 as the last position; 60 presses go well
    // past it.
    EXPECT_EQ(+pc.block().column_origin, 51);
    EXPECT_EQ(pc.cell(0, 79) & 0xFF, 0xBB);
}

TEST(Picker, EnterSendsRowAndAttributeToAResidentCopy) {
    CmdlineMachine pc;
    pc.make_resident_copy();
    pc.set_scroll_lock(false);
    pc.keys = {right, enter, escape};
    const RunEnd end = pc.scan("ROW3 A");
    EXPECT_EQ(end.exit_code, 0);
    // Right raised 70h to 71h and ROW3 is stored as 2; Enter copied both into the resident block,
    // and Esc then ended the picker.
    EXPECT_EQ(+pc.resident().text_attr, 0x71);
    EXPECT_EQ(+pc.resident().row_origin, 2);
    EXPECT_EQ(+pc.resident().column_origin, 0);
    EXPECT_EQ(pc.row_text(2 + 9, 1, 27), "1st copy has new ROw/Attri.");
}

TEST(Picker, WithAResidentCopyTheBoxOffersToSend) {
    CmdlineMachine pc;
    pc.make_resident_copy();
    // The whole copy is compared, since Right changes the attribute in the new program's block and
    // must not touch the resident one.
    const auto before = pc.resident_bytes();
    pc.keys = {right, escape};
    pc.scan("A");
    EXPECT_EQ(pc.row_text(9, 1, 27), "<ntr>: ROw/Attri-> 1st copy");
    EXPECT_EQ(pc.resident_bytes(), before);  // only Enter sends
}

TEST(Picker, EnterWithoutAResidentCopySendsNothing) {
    CmdlineMachine pc;
    pc.keys = {enter, escape};
    pc.scan("A");
    EXPECT_EQ(pc.row_text(9, 1, 27), " No 1st copy in memory.    ");
}

const char graphic_question[] =
    "This is a graphic mode\r\nCan I change this to display modes?\r\nType Y/y for yes.\r\n"
    "I can change it back to your graphic\r\nmode later.\r\n";

TEST(Picker, InAGraphicModeAsksFirst) {
    for (const int mode : {4, 5, 6}) {
        CmdlineMachine no;
        no.video_mode = static_cast<std::uint8_t>(mode);
        no.keys = {0x314E};  // N
        EXPECT_EQ(no.scan("A").exit_code, 0);
        EXPECT_EQ(no.printed, std::string(graphic_question) + "NO\r\n");
        EXPECT_TRUE(no.modes_set.empty());
        EXPECT_EQ(no.cell(0, 0), 0x0720);  // nothing drawn
    }

    CmdlineMachine yes;
    yes.video_mode = 4;
    yes.columns = 40;
    yes.set_scroll_lock(true);
    // The first key answers the question. Twelve presses of Right then meet the limit of 40 - 29 =
    // 11, Esc leaves the picker, and the last key agrees to go back, which is why the modes set
    // are 3 and then 4.
    yes.keys = {0x1579, right, right, right, right, right,  right, right,
                right,  right, right, right, right, escape, 0x1559};
    EXPECT_EQ(yes.scan("A").exit_code, 0);
    EXPECT_EQ(yes.modes_set, (std::vector<std::uint8_t>{3, 4}));
    // The limit of Right follows the graphic mode's 40 columns.
    EXPECT_EQ(+yes.block().column_origin, 11);
    EXPECT_EQ(yes.printed,
              std::string(graphic_question) +
                  "\r\nChange it back to graphic?\r\nType Y/y for yes.\r\n\r\nBye\r\n");

    CmdlineMachine stay;
    stay.video_mode = 6;
    // The second Esc answers the closing question, and since it is not Y the display stays in mode
    // 3.
    stay.keys = {0x1559, escape, 0x011B};
    stay.scan("A");
    EXPECT_EQ(stay.modes_set, (std::vector<std::uint8_t>{3}));

    CmdlineMachine extended;
    extended.video_mode = 5;
    // Its character byte is 0, so the question must compare the character and not the scan code.
    extended.keys = {0x5900};  // an extended key whose scan code is the code of "Y"
    extended.scan("A");
    EXPECT_TRUE(extended.modes_set.empty());
}

}  // namespace
}  // namespace quorvel_test
