// The text output primitives on the BIOS of the virtual PC: what reaches the
// screen, the attribute swap, the bell, the cut at the right edge, erasing.
#include "message/text_output.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/screen/screen_machine.h"
#include "tests/support/case_name.h"
#include "tests/support/packed_word.h"

namespace {

using quorvel_test::word;

using quorvel::TextEnd;
using quorvel_test::ScreenMachine;

const std::uint8_t* bytes(const char* text) {
    return reinterpret_cast<const std::uint8_t*>(text);
}

class TextOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        // Mode 3 is colour text of 80 by 25 cells at B800h, the layout cell_address counts on.
        sm.set_mode(3);
        // The attributes differ from each other and from the pattern's 0Eh, so the high byte of a
        // cell tells which field coloured it.
        b().text_attr = 0x70;
        b().alt_attr = 0x1F;
        b().fill_cell = 0x4700;
        // A known pattern on row 5, to see which cells the output touched.
        for (std::uint8_t c = 0; c < 80; ++c) {
            sm.machine.memory.write16(cell_address(5, c), 0x0E2E);  // '.' in yellow
        }
    }
    quorvel::ResidentBlock& b() { return sm.block(); }
    static platform::FarPointer cell_address(std::uint8_t row, std::uint8_t column) {
        // A cell takes two bytes: row 5, column 10 lies at (5 * 80 + 10) * 2 = 820, offset 334h.
        return platform::FarPointer::at(0xB800,
                                        static_cast<std::uint16_t>((row * 80 + column) * 2));
    }
    // The character is the low byte and the attribute the high one, so 'H' (48h) in 70h reads as
    // 0x7048.
    std::uint16_t cell(std::uint8_t row, std::uint8_t column) const {
        return sm.machine.memory.read16(cell_address(row, column));
    }
    // Row in the high byte and column in the low, as the BIOS takes a cursor in DX: row 5, column
    // 10 is 0x050A.
    static std::uint16_t pos(std::uint8_t row, std::uint8_t column) {
        return static_cast<std::uint16_t>(row << 8 | column);
    }
    ScreenMachine sm;
};

TEST_F(TextOutput, WritesFromThePositionInTextAttrAndKeepsTheStart) {
    quorvel::put_text_at(bytes("Hi!"), pos(5, 10));
    // The three characters take columns 10 to 12; columns 9 and 13 must still show the pattern.
    EXPECT_EQ(cell(5, 9), 0x0E2E);
    EXPECT_EQ(cell(5, 10), 0x7048);
    EXPECT_EQ(cell(5, 12), 0x7021);
    EXPECT_EQ(cell(5, 13), 0x0E2E);
    EXPECT_EQ(word(b().out_start), pos(5, 10));
    // The end column is one past the last character: 10 + 3.
    EXPECT_EQ(b().out_end_column, 13);
    EXPECT_EQ(b().out_flags, 0);
}

TEST_F(TextOutput, OriginIsAddedToEveryPosition) {
    b().row_origin = 3;
    b().column_origin = 4;
    quorvel::put_text_at(bytes("A"), pos(2, 6));
    // Row 2 + 3 and column 6 + 4 give the cell at row 5, column 10.
    EXPECT_EQ(cell(5, 10), 0x7041);
    quorvel::put_cell(pos(2, 7), 'B', 0x12);
    EXPECT_EQ(cell(5, 11), 0x1242);
    quorvel::set_cursor(pos(0, 0));
    EXPECT_EQ(sm.bios.video().cursor(0), pos(3, 4));
    // The origin is still 3, 4 here, yet the absolute call must not add it.
    quorvel::set_cursor_absolute(pos(7, 8));
    EXPECT_EQ(sm.bios.video().cursor(0), pos(7, 8));
    quorvel::save_cursor();
    EXPECT_EQ(word(b().saved_cursor), pos(7, 8));
    // One 16-bit sum: a column past 255 carries into the row.
    b().row_origin = 1;
    b().column_origin = 0xF0;
    // 0x01F0 + 0x0220 = 0x0410: the column sum 110h leaves 10h and moves the row from 3 to 4.
    quorvel::set_cursor(pos(2, 0x20));
    EXPECT_EQ(sm.bios.video().cursor(0), pos(4, 0x10));
}

TEST_F(TextOutput, SwapMarkerChangesTheAttributeForWhatFollowsAndStays) {
    // The literal is split because a hex escape takes in every hex digit that follows; unsplit,
    // the c and d would belong to the escape.
    quorvel::put_text_at(bytes("ab\x01"
                               "cd"),
                         pos(5, 0));
    EXPECT_EQ(cell(5, 0), 0x7061);
    EXPECT_EQ(cell(5, 1), 0x7062);
    EXPECT_EQ(cell(5, 2), 0x1F63);
    EXPECT_EQ(cell(5, 3), 0x1F64);
    EXPECT_EQ(cell(5, 4), 0x0E2E);
    // The swap exchanges the two fields in the block itself, so later output starts in the new
    // colour until another marker swaps them back.
    EXPECT_EQ(b().text_attr, 0x1F);
    EXPECT_EQ(b().alt_attr, 0x70);
}

TEST_F(TextOutput, SwapMarkerAsLastByteSwapsAndWritesNothing) {
    quorvel::put_text_at(bytes("a\x01"), pos(5, 0));
    EXPECT_EQ(cell(5, 1), 0x0E2E);
    // The marker takes no column, so the end stays one past the 'a'.
    EXPECT_EQ(b().out_end_column, 1);
    EXPECT_EQ(b().text_attr, 0x1F);
}

TEST_F(TextOutput, BellTakesNoCellAndSoundsTheBiosBell) {
    quorvel::put_text_at(bytes("a\x07"
                               "b"),
                         pos(5, 0));
    EXPECT_EQ(cell(5, 0), 0x7061);
    EXPECT_EQ(cell(5, 1), 0x7062);
    const auto sounds = sm.bios.take_sound_events();
    // An ASSERT, since the next line indexes the first event and must not run on an empty list.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].kind, pc::SoundEvent::bell);
}

TEST_F(TextOutput, WithShortBeepEachBellIsOneChirp) {
    quorvel::set_flag(b(), quorvel::run_flag::short_beep);
    quorvel::put_text_at(bytes("\x07x\x07"), pos(5, 0));
    const auto sounds = sm.bios.take_sound_events();
    ASSERT_EQ(sounds.size(), 2u);
    for (const auto& s : sounds) {
        EXPECT_EQ(s.kind, pc::SoundEvent::tone);
        EXPECT_NEAR(s.frequency_hz, 896.4, 0.5);
    }
    // The bell in front of the 'x' takes no cell, so the 'x' lands in column 0.
    EXPECT_EQ(cell(5, 0), 0x7078);
}

TEST_F(TextOutput, ChirpSoundsUntilTheNextTickAndPutsTheSpeakerBack) {
    const std::uint8_t speaker_before = sm.machine.port_in(0x61);
    quorvel::chirp();
    const auto sounds = sm.bios.take_sound_events();
    ASSERT_EQ(sounds.size(), 1u);
    // The chirp ends at the next tick, wherever in the current tick it began, so its length varies
    // and has only an upper bound: one tick and a little slack.
    EXPECT_EQ(sounds[0].end_tick, sounds[0].start_tick + 1);
    EXPECT_LE(sounds[0].end_cycle - sounds[0].start_cycle, pc::Machine::cycles_per_tick + 1000);
    // Bits 0 to 3 read back as written; bit 4 toggles with the memory refresh.
    EXPECT_EQ(sm.machine.port_in(0x61) & 0x0F, speaker_before & 0x0F);
    // 0040:006C is the low word of the BIOS tick count. The chirp has waited for one tick, so the
    // start it stored is one less than the count now.
    const std::uint32_t ticks = sm.machine.memory.read16(platform::FarPointer::at(0x40, 0x6C));
    EXPECT_EQ(word(b().chirp_start_low), ticks - 1);
}

// DOS moves its date on only when it finds the BIOS's midnight flag; a chirp
// that waits across midnight must leave the flag where it is.
TEST_F(TextOutput, ChirpAcrossMidnightLeavesTheMidnightFlagForDos) {
    platform::Registers set;
    // Function 01h of INT 1Ah sets the tick count to CX:DX, here 1800AFh. A day has 1800B0h ticks,
    // so the next one wraps the count to 0 and raises the flag at 0040:0070.
    set.ax = 0x0100;
    set.cx = 0x0018;
    set.dx = 0x00AF;  // the last tick before midnight
    sm.machine.call_interrupt(0x1A, set);
    quorvel::chirp();
    EXPECT_EQ(sm.machine.memory.read16(platform::FarPointer::at(0x40, 0x6C)), 0)
        << "midnight has passed";
    // Function 00h of INT 1Ah clears this flag when it reports the time; a chirp that timed itself
    // that way would leave 0 here.
    EXPECT_EQ(sm.machine.memory.read8(platform::FarPointer::at(0x40, 0x70)), 1);
    EXPECT_EQ(sm.bios.take_sound_events().size(), 1u);
}

TEST_F(TextOutput, TextLongerThanTheRowIsCutAfterTheLastColumn) {
    // The limit is inclusive: columns 0 to 9 hold ten characters, and the 'A' would be the first
    // one past it.
    b().max_column = 9;
    quorvel::set_only(b(), quorvel::out_flag::clear_to_eol);
    const char* text = "0123456789ABC";
    // No position is given, so the text starts at the cursor, which is at 0, 0 after the mode set.
    const TextEnd end = quorvel::put_text_end(bytes(text));
    EXPECT_EQ(sm.row_text(0, 0, 11), "0123456789 ");
    // A cut text is reported by a pointer to its last written character, a whole one by a pointer
    // to its zero. The position is one past the last cell in both cases.
    EXPECT_EQ(end.text, bytes(text) + 9);  // at the last character written
    EXPECT_EQ(end.position, pos(0, 10));
    EXPECT_EQ(b().out_end_column, 10);
}

TEST_F(TextOutput, WholeTextEndsAtItsZero) {
    const char* text = "abc";
    const TextEnd end = quorvel::put_text_end(bytes(text));
    EXPECT_EQ(end.text, bytes(text) + 3);
    EXPECT_EQ(end.position, pos(0, 3));
    EXPECT_EQ(b().out_flags, 0);
}

TEST_F(TextOutput, StartBeyondTheLastColumnWritesOneCharacter) {
    b().max_column = 39;
    // Column 50 is already past the limit of 39, but the first character is still written before
    // the output stops.
    quorvel::put_text_at(bytes("xyz"), pos(5, 50));
    EXPECT_EQ(cell(5, 50), 0x7078);
    EXPECT_EQ(cell(5, 51), 0x0E2E);
    EXPECT_EQ(b().out_end_column, 51);
}

// One output on row 5 with clear_to_eol set. Blanks are expected from blanks_from up to, but
// without, first_untouched; equal values mean none. For "abc" with the limit at 39 that is columns
// 3 to 39.
struct ClearCase {
    const char* name;
    const char* text;
    std::uint8_t start_column;
    std::uint8_t max_column;
    std::uint8_t first_untouched;  // first column of row 5 left as it was, from start
    std::uint8_t blanks_from;      // first blanked column
    // Clearing does not move the cursor past the blanks: "abc" leaves it at 3. A start beyond the
    // edge leaves it at the start column, even though one character was written there.
    std::uint8_t cursor_column;    // where the output leaves the cursor
};

class ClearToEndOfLine : public TextOutput, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearToEndOfLine, BlanksFromTheEndOfTheTextToTheRightEdge) {
    const ClearCase& c = GetParam();
    b().max_column = c.max_column;
    quorvel::set_only(b(), quorvel::out_flag::clear_to_eol);
    quorvel::put_text_at(bytes(c.text), pos(5, c.start_column));
    for (std::uint8_t col = c.blanks_from; col < c.first_untouched; ++col) {
        // The column is cast to int because a uint8_t would be streamed as a character.
        EXPECT_EQ(cell(5, col), 0x7020) << "column " << int(col);
    }
    for (std::uint16_t col = c.first_untouched; col < 80; ++col) {
        EXPECT_EQ(cell(5, static_cast<std::uint8_t>(col)), 0x0E2E) << "column " << col;
    }
    // The flag holds for one output; the next one does not clear unless it is set again.
    EXPECT_EQ(b().out_flags, 0);
    EXPECT_EQ(sm.bios.video().cursor(0), pos(5, c.cursor_column));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearToEndOfLine,
    ::testing::Values(ClearCase{"empty_text_blanks_the_row", "", 0, 79, 80, 0, 0},
                      ClearCase{"from_the_text_end", "abc", 0, 39, 40, 3, 3},
                      ClearCase{"ending_at_the_edge_writes_no_blank", "abcd", 36, 39, 40, 40, 40},
                      ClearCase{"start_beyond_the_edge_writes_only_one_character", "abcd", 45, 39,
                                46, 46, 45},
                      ClearCase{"empty_text_beyond_the_edge_writes_nothing", "", 45, 39, 0, 0, 45}),
    quorvel_test::CaseName{});

TEST_F(TextOutput, EraseBlanksTheLastOutputInTheFillAttribute) {
    quorvel::put_text_at(bytes("hello"), pos(5, 20));
    quorvel::erase_text();
    for (std::uint8_t col = 20; col < 25; ++col) {
        // The attribute comes from the high byte of fill_cell, 47h; the character is a blank, not
        // the zero in its low byte.
        EXPECT_EQ(cell(5, col), 0x4720);
    }
    EXPECT_EQ(cell(5, 25), 0x0E2E);
}

TEST_F(TextOutput, EraseAfterAnEmptyTextErasesNothing) {
    quorvel::put_text_at(bytes(""), pos(5, 20));
    quorvel::erase_text();
    for (std::uint8_t col = 0; col < 80; ++col) {
        // Start and end column are both 20, so there is nothing to blank; the whole row is
        // checked.
        EXPECT_EQ(cell(5, col), 0x0E2E);
    }
}

TEST_F(TextOutput, EraseRunsToTheEndOfTheLatestOutputOfAnyEntry) {
    quorvel::put_text_at(bytes("ab"), pos(5, 2));
    // This output starts in column 0 and moves only the end column. The start stays at row 5,
    // column 2, so the erase covers columns 2 to 6, more than "ab" took.
    quorvel::put_text(bytes("0123456"));  // ends at column 7
    quorvel::erase_text();
    for (std::uint8_t col = 2; col < 7; ++col) {
        EXPECT_EQ(cell(5, col), 0x4720);
    }
    EXPECT_EQ(cell(5, 7), 0x0E2E);
}

TEST(ToUpper, ChangesOnlyTheLettersAToZ) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        const std::uint8_t expected =
            (byte >= 'a' && byte <= 'z') ? static_cast<std::uint8_t>(byte - 0x20) : b;
        EXPECT_EQ(quorvel::to_upper(b), expected) << byte;
    }
}

}  // namespace
