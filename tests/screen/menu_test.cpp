// The menu's editor of the message, on the BIOS of the virtual PC, reached as
// a user does: the hot key, "D", the editing keys, Enter, then Esc.
#include "screen/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/screen/keys.h"
#include "tests/screen/screen_machine.h"
#include "tests/support/case_name.h"

namespace {

namespace k = quorvel_test::keys;
using quorvel_test::ScreenMachine;

// One run of the editor: the text it starts from, the keys pressed in it, and what the block and
// the top row must then hold. The row is looked at before Enter and the message after the menu has
// closed, which is why the two can differ, as "Helxo" and "Helx" do.
struct EditCase {
    const char* name;
    const char* message;
    std::vector<std::uint16_t> edit_keys;  // before the Enter that ends the editor
    const char* expected_message;
    // Only as many cells as this string has are compared, so a trailing blank counts: "Helloxy "
    // also demands a blank cell right after the text.
    const char* expected_row;  // start of the top row when Enter is read
};

class Editor : public ::testing::TestWithParam<EditCase> {
  protected:
    void SetUp() override {
        sm.set_mode(3);
        // The copy below brings no terminator; the zeroed field supplies it.
        std::memset(b().message_text, 0, sizeof b().message_text);
        std::memcpy(b().message_text, GetParam().message, std::strlen(GetParam().message));
        // Starts non-zero so that the zero expected at the end proves the flags were cleared on
        // the way.
        b().expand_flags = 3;
    }
    quorvel::ResidentBlock& b() { return sm.block(); }
    ScreenMachine sm;
};

// A single keyboard call consumes the whole queue: the menu and its editor take their keys inside
// that call, and q is the first key handed back to the program.
TEST_P(Editor, EditsTheMessageInPlace) {
    const EditCase& c = GetParam();
    sm.type({k::alt_m, k::d});
    for (std::uint16_t key : c.edit_keys) {
        sm.input.keys.push_back(key);
    }
    sm.type({k::enter, k::escape, k::q});
    std::string row_at_enter;
    // The callback runs before a key is taken, so three keys left (Enter, Esc, q) means that the
    // last editing key has been dealt with and Enter has not been read yet.
    sm.input.at_wait = [&](pc::Machine&) {
        if (row_at_enter.empty() && sm.input.keys.size() == 3) {
            row_at_enter = sm.row_text(0);
        }
    };
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::q);
    EXPECT_STREQ(reinterpret_cast<const char*>(b().message_text), c.expected_message);
    EXPECT_EQ(row_at_enter.substr(0, std::strlen(c.expected_row)), c.expected_row);
    EXPECT_EQ(b().expand_flags, 0);
}

// "Hello" opens with the cursor at column 5. Two lefts bring it to column 3, where x overwrites
// the second l and ends the text there: "Helx", though the row still shows the old o. Backspace
// from column 3 blanks column 2 and leaves "He". A left alone cuts nothing, but Enter at column 0
// stores one space; the sixth left of that case finds the cursor at column 0 already and must not
// move it.
INSTANTIATE_TEST_SUITE_P(
    Keys, Editor,
    ::testing::Values(
        EditCase{"typing_appends", "Hello", {k::x, k::y}, "Helloxy", "Helloxy "},
        EditCase{"typing_after_two_lefts_cuts_the_text",
                 "Hello",
                 {k::left, k::left, k::x},
                 "Helx",
                 "Helxo"},
        EditCase{"backspace_after_two_lefts_leaves_two_letters",
                 "Hello",
                 {k::left, k::left, k::backspace},
                 "He",
                 "He lo"},
        EditCase{"enter_at_column_0_leaves_one_space",
                 "Hello",
                 {k::left, k::left, k::left, k::left, k::left, k::left},
                 " ",
                 "Hello"},
        EditCase{"enter_after_a_left_keeps_the_whole_text", "Hello", {k::left}, "Hello", "Hello"},
        EditCase{"right_stops_at_the_end", "Hi", {k::left, k::right, k::right, k::x}, "Hix", "Hix"},
        EditCase{"escape_tab_and_the_hot_key_are_ignored",
                 "Hi",
                 {k::escape, k::tab, k::alt_m, k::f1},
                 "Hi",
                 "Hi "},
        EditCase{"backspace_at_column_0_does_nothing", "", {k::backspace, k::a}, "a", "a "},
        EditCase{"empty_text_and_enter_give_a_space", "", {}, " ", "  "}),
    quorvel_test::CaseName{});

struct MenuKeyCase {
    const char* name;
    std::vector<std::uint16_t> typed;
    std::uint16_t last_key;  // as run_menu leaves it for the hook
};

class MenuKeys : public ::testing::TestWithParam<MenuKeyCase> {};

TEST_P(MenuKeys, LeaveLastKeyTellingHowTheMenuEnded) {
    ScreenMachine sm;
    // run_menu is called below without keyboard_call, so set_mode is also what makes this machine
    // the active one.
    sm.set_mode(3);
    for (std::uint16_t key : GetParam().typed) {
        sm.input.keys.push_back(key);
    }
    quorvel::run_menu();
    // A key left over would mean that the menu ended before the key meant to end it.
    EXPECT_TRUE(sm.input.keys.empty());
    EXPECT_EQ(static_cast<std::uint16_t>(sm.block().last_key), GetParam().last_key);
}

// Alt-D and Ctrl-D share scan code 20h with D but carry the characters 00h and 04h, so their being
// ignored shows that the scan code alone selects nothing. Lower c, 2E63h, keeps its scan code 2Eh;
// only the character changes from 63h to 43h.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuKeys,
    ::testing::Values(MenuKeyCase{"hot_key", {k::alt_m}, k::alt_m},
                      MenuKeyCase{"escape", {k::escape}, k::escape},
                      MenuKeyCase{"lower_c_becomes_43h_with_its_scan_code", {k::c}, 0x2E43},
                      MenuKeyCase{"upper_c", {k::upper_c}, 0x2E43},
                      MenuKeyCase{"extended_and_other_keys_are_ignored",
                                  {k::f1, k::alt_d, k::ctrl_d, k::x, k::enter, k::escape},
                                  k::escape}),
    quorvel_test::CaseName{});

class EditorEdges : public ::testing::Test {
  protected:
    void SetUp() override { sm.set_mode(3); }
    quorvel::ResidentBlock& b() { return sm.block(); }
    ScreenMachine sm;
};

TEST_F(EditorEdges, TheEightiethCharacterCannotBeTyped) {
    const std::string text(79, 'm');
    // Eighty bytes are the 79 characters and their terminator.
    std::memcpy(b().message_text, text.c_str(), 80);
    sm.type({k::alt_m, k::d, k::x, k::enter, k::escape, k::q});
    sm.keyboard_call(0x0000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b().message_text)), text);
}

TEST_F(EditorEdges, TypedCellsTakeTextAttrAndAnErasedCellTakes07h) {
    std::memcpy(b().message_text, "ab", 3);
    b().text_attr = 0x1E;
    std::uint16_t typed = 0, erased = 0;
    sm.type({k::alt_m, k::d, k::x, k::backspace, k::enter, k::escape, k::q});
    // Of the seven keys queued, four are left once x has been handled and three once Backspace
    // has. "ab" fills columns 0 and 1, so both act on column 2.
    sm.input.at_wait = [&](pc::Machine&) {
        if (sm.input.keys.size() == 4) {
            typed = sm.bios.cell(0, 2);  // before Backspace is read
        }
        if (sm.input.keys.size() == 3) {
            erased = sm.bios.cell(0, 2);  // before Enter is read
        }
    };
    sm.keyboard_call(0x0000);
    EXPECT_EQ(typed, 0x1E78);
    EXPECT_EQ(erased, 0x0720);
}

// Through the extended read the grey cursor keys carry E0h: they move like
// the keypad's, while E0h typed as a character (alpha) is typed.
TEST_F(EditorEdges, GreyCursorKeysMoveAndAlphaIsACharacter) {
    std::memcpy(b().message_text, "Hello", 6);
    sm.type({k::alt_m, k::d, k::grey_left, k::grey_left, k::grey_right, k::alpha, k::enter,
             k::escape, k::q});
    // Two lefts and a right take the cursor from column 5 to 3 and back to 4, so alpha replaces
    // the o.
    EXPECT_EQ(sm.keyboard_call(0x1000).ax, k::q);
    EXPECT_STREQ(reinterpret_cast<const char*>(b().message_text), "Hell\xE0");
}

TEST_F(EditorEdges, SwapBytesInTheMessageNeverLetTheTextRunPastItsField) {
    // Swap markers take no cell, so the text runs ahead of the column.
    std::string text(40, '\x01');
    // The text is now 79 bytes long while the cursor stands at column 39, so a limit on the column
    // alone would let x and y in at bytes 79 and 80.
    text += std::string(39, 'w');
    std::memcpy(b().message_text, text.c_str(), 80);
    sm.type({k::alt_m, k::d, k::x, k::y, k::enter, k::escape, k::q});
    const std::uint8_t expanded_first = b().expanded_text[0];
    sm.keyboard_call(0x0000);
    EXPECT_EQ(b().message_text[80], 0);
    EXPECT_EQ(b().expanded_text[0], expanded_first);
}

TEST_F(EditorEdges, OnAWiderRowOnlyTheFirstEightyCellsAreClearedBack) {
    // As read for a 132-column screen: the menu blanks the row to column 131,
    // which on this 80-column page are the cells that follow in memory.
    b().max_column = 131;
    for (std::uint8_t c = 0; c < 160; ++c) {
        sm.machine.memory.write16(
            platform::FarPointer::at(0xB800, static_cast<std::uint16_t>(2 * c)), 0x0741);
    }
    sm.type({k::escape});
    // The restore puts back cells 0 to 79 only. Column 131 of the wide row is here row 1, column
    // 51 (131 - 80), the last cell the menu blanks; column 52 keeps its A.
    quorvel::save_top_row();
    quorvel::run_menu();
    quorvel::restore_top_row();
    for (std::uint8_t c = 0; c < 80; ++c) {
        EXPECT_EQ(sm.bios.cell(0, c), 0x0741) << c;
    }
    EXPECT_EQ(sm.bios.cell(1, 51), 0x7020) << "the cells beyond column 79 stay cleared";
    EXPECT_EQ(sm.bios.cell(1, 52), 0x0741);
    EXPECT_EQ(b().last_key & 0xFF, 0x1B);
}

}  // namespace
