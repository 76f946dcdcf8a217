// The template language: every subcommand, the 79-byte limit, both endings
// and what expanded_last says about them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "message/show_message.h"
#include "resident/own_block.h"
#include "tests/message/message_pc.h"
#include "tests/support/case_name.h"

namespace {

using quorvel_test::MessagePc;

// Fills the fields of a resident block, expands its message template and checks the resulting
// text, the index of its last byte and the flags. The table covers the template language, and
// separate tests fill fields without a closing zero to see that reading and writing stay within
// bounds. The last group goes through show_message, which expands when needed and then draws from
// the scroll offset on. The flags link the two steps: once a time or date has been expanded, later
// draws reuse that text until a new template clears them.
struct Hm {
    std::uint8_t hours, minutes;
};

struct ExpansionCase {
    std::string name;
    std::string template_text;
    std::string expected;
    // The index of the last byte stored. At a normal end that is the copied zero, so "Hi" gives 2,
    // its length. After a final slash or at the limit it is the last character: "abc/" gives 2 and
    // 79 plain characters give 78. With nothing stored it is 0.
    std::uint16_t expected_last;
    // Bit 01h is set by the clock and 02h by the date. The blank and total times set neither.
    std::uint8_t expected_flags = 0;
    // The suffix turns to pm only from 13 on, where 12 is taken off: 12:30 shows as am, 0:07 keeps
    // its zero and 23:59 becomes 11:59pm.
    Hm clock{9, 5};
    // From 100 hours on, an asterisk comes first and the tens run on past '9' in the character
    // set. For 123:04 the tens are 12, and '0' + 12 is '<', which gives "*<3:04"; 255 hours have
    // 25 tens and show 'I'.
    Hm blank{0, 5};
    Hm total{2, 30};
    std::string date = "January  5, 1989";
};

// Running letters contain no slash, and they let a failure show at which position the text was
// cut.
std::string plain(std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) {
        s.push_back(static_cast<char>('A' + i % 26));
    }
    return s;
}

const std::string birthday = "Happy birthday, dear Ann!";  // 25 characters

// The limit counts stored characters, not template bytes: nine /T store 72 blanks, /b takes one
// back, and eight letters then fill up to 79. A subcommand begun before the limit is written
// whole, and one more template byte follows it, so 77 letters, a 25-character date and X end at
// index 102. The swap marker's text is split into pieces because a hex escape would swallow the
// letters b and c as further digits.
std::vector<ExpansionCase> expansion_cases() {
    return {
        {"DefaultTemplate", "Quorvel ON!", "Quorvel ON!", 11},
        {"EmptyTemplate", "", "", 0},
        {"ClockMorning", "/t", " 9:05am", 7, 0x01},
        {"ClockNoonIsAm", "/t", "12:30am", 7, 0x01, {12, 30}},
        {"ClockMidnightShowsZero", "/t", " 0:07am", 7, 0x01, {0, 7}},
        {"ClockAfternoon", "/t", " 1:00pm", 7, 0x01, {13, 0}},
        {"ClockBlankNeverCarriesOver", "/t", "10:05am", 7, 0x01, {10, 5}},
        {"ClockLastMinute", "It is /t.", "It is 11:59pm.", 14, 0x01, {23, 59}},
        {"BlankTime", "/i", " 0:05", 5},
        {"BlankTimeOverHundredHours", "/i", "*<3:04", 6, 0, {9, 5}, {123, 4}},
        {"BlankTimeTenHours", "/i", "10:00", 5, 0, {9, 5}, {10, 0}},
        {"TotalTime", "/I", " 2:30", 5},
        {"TotalTimeMaximum", "/I", "*I5:59", 6, 0, {9, 5}, {0, 5}, {255, 59}},
        {"Date", "/d", "January  5, 1989", 16, 0x02},
        {"DateAndTime", "/d /t", "January  5, 1989  9:05am", 24, 0x03},
        {"EightBlanks", "[/T]", "[        ]", 10},
        {"SwapMarkerAndBell", "a/ab/Bc",
         "a\x01"
         "b\x07"
         "c",
         5},
        {"SubstituteCharacters", "/(/:/)", "<|>", 3},
        {"DoubleSlash", "a//b", "a/b", 3},
        {"SlashWithOtherByte", "/x/1/ /Q", "x1 Q", 4},
        {"ControlBytesTypedIn", "\x01X\x07", "\x01X\x07", 3},
        {"FinalSlashIsDropped", "abc/", "abc", 2},
        {"BackspaceAfterClock", "/t/b", " 9:05a", 6, 0x01},
        {"BackspaceAfterPlain", "ab/bc", "ac", 2},
        {"BackspaceWithNothingStored", "/b/bX", "X", 1},
        {"BackspacesBeyondTheStart", "ab/b/b/b/bc", "c", 1},
        {"OnlyAFinalSlash", "/", "", 0},
        {"NothingLeftBeforeFinalSlash", "x/b/", "", 0},
        {"PlainFillsTheLimit", plain(79), plain(79), 78},
        {"TemplateCutAtTheLimit", plain(80), plain(79), 78},
        {"SlashAtTheLimitStays", plain(78) + "/", plain(78) + "/", 78},
        {"SlashAtTheLimitStaysEvenBeforeALetter", plain(78) + "/t", plain(78) + "/", 78},
        {"SubcommandBeforeTheLimitIsWhole", plain(77) + "/t", plain(77) + " 9:05am", 84, 0x01},
        {"ByteAfterTheSubcommandEnds", plain(77) + "/tXY", plain(77) + " 9:05amX", 84, 0x01},
        {"LongestExpansion",
         plain(77) + "/dXY",
         plain(77) + birthday + "X",
         102,
         0x02,
         {9, 5},
         {0, 5},
         {2, 30},
         birthday},
        {"BackspaceThenTheLimit", "/T/T/T/T/T/T/T/T/T/bABCDEFGHIJ",
         std::string(71, ' ') + "ABCDEFGH", 78},
    };
}

class Expansion : public ::testing::TestWithParam<ExpansionCase> {
  protected:
    MessagePc pc;
};

TEST_P(Expansion, ExpandsWithItsLastAndFlags) {
    const ExpansionCase& c = GetParam();
    auto& b = pc.block();
    pc.set_template(c.template_text.c_str());
    pc.set_clock(c.clock.hours, c.clock.minutes);
    b.blank_hours = c.blank.hours;
    b.blank_minutes = c.blank.minutes;
    b.total_hours = c.total.hours;
    b.total_minutes = c.total.minutes;
    // Clearing the field first supplies the closing zero, since the copy brings only the
    // characters.
    std::memset(b.date_text, 0, sizeof b.date_text);
    std::memcpy(b.date_text, c.date.data(), c.date.size());
    // A fill that is not zero, so the zero checked behind the text must have been written by the
    // expansion.
    std::memset(b.expanded_text, 0xEE, sizeof b.expanded_text);

    quorvel::expand_message();

    // Takes just as many bytes as expected. A longer result is caught by the zero check that
    // follows, not by this comparison.
    const std::string got(reinterpret_cast<const char*>(b.expanded_text), c.expected.size());
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(b.expanded_text[c.expected.size()], 0);
    EXPECT_EQ(std::uint16_t{b.expanded_last}, c.expected_last);
    EXPECT_EQ(b.expand_flags, c.expected_flags);
}

INSTANTIATE_TEST_SUITE_P(Templates, Expansion, ::testing::ValuesIn(expansion_cases()),
                         quorvel_test::CaseName{});

// The normal end copies the template's zero and writes another after it.
TEST(ExpansionEnd, NormalEndLeavesTwoZeros) {
    MessagePc pc;
    auto& b = pc.block();
    std::memset(b.expanded_text, 0xEE, sizeof b.expanded_text);
    pc.set_template("Hi");
    quorvel::expand_message();
    EXPECT_EQ(b.expanded_text[2], 0);
    EXPECT_EQ(b.expanded_text[3], 0);
    // The third byte after the text keeps its fill, so exactly two zeros were written.
    EXPECT_EQ(b.expanded_text[4], 0xEE);
}

// Neither a template without its zero nor a date line without one can make
// the expansion write outside expanded_text or read past message_text.
TEST(ExpansionBounds, UnterminatedFieldsStayInside) {
    MessagePc pc;
    auto& b = pc.block();
    std::memset(b.message_text, 'M', sizeof b.message_text);
    // The slash sits at index 77, just before the limit, so the date is still expanded whole. This
    // is the longest output that the fields can bring about.
    std::memcpy(b.message_text + 77, "/d", 2);
    std::memset(b.date_text, 'D', sizeof b.date_text);
    std::memset(b.expanded_text, 0xEE, sizeof b.expanded_text);
    std::memset(b.line_save, 0x5A, sizeof b.line_save);
    // The template was written straight into the field, without set_template, which would have
    // cleared the flags.
    b.expand_flags = 0;

    quorvel::expand_message();

    // 77 bytes, the 38 of the date field, one more template byte and the zero.
    EXPECT_EQ(std::uint16_t{b.expanded_last}, 115);
    EXPECT_EQ(b.expanded_text[115], 'M');
    EXPECT_EQ(b.expanded_text[116], 0);
    // Only one zero follows here, unlike at the normal end, so the fill must begin again at 117.
    for (std::size_t i = 117; i < sizeof b.expanded_text; ++i) {
        EXPECT_EQ(b.expanded_text[i], 0xEE) << i;
    }
    for (std::uint8_t byte : b.line_save) {
        EXPECT_EQ(byte, 0x5A);
    }
}

TEST(ExpansionBounds, TemplateOfBackspacesWithoutZeroEndsAtItsField) {
    MessagePc pc;
    auto& b = pc.block();
    // A backspace with nothing stored keeps the output empty, so the output limit is never reached
    // and the end of the template field has to stop the reading.
    for (std::size_t i = 0; i + 1 < sizeof b.message_text; i += 2) {
        b.message_text[i] = '/';
        b.message_text[i + 1] = 'b';
    }
    b.message_text[80] = 'x';
    b.expand_flags = 0;
    quorvel::expand_message();
    EXPECT_EQ(b.expanded_text[0], 'x');
    EXPECT_EQ(b.expanded_text[1], 0);
    // As at a normal end, the index is that of the zero behind the single character.
    EXPECT_EQ(std::uint16_t{b.expanded_last}, 1);
}

// show_message: when it expands, and what it hands to the text output.
class ShowMessage : public ::testing::Test {
  protected:
    MessagePc pc;
    quorvel::ResidentBlock& b = pc.block();
    // The row is in the high byte and the column in the low one: row 3, column 5.
    static constexpr std::uint16_t position = 0x0305;
};

TEST_F(ShowMessage, DrawsTheExpansionAtThePosition) {
    pc.set_template("Quorvel ON!");
    quorvel::show_message(position);
    const auto writes = pc.take_writes();
    ASSERT_EQ(writes.size(), 11u);
    EXPECT_EQ(writes[0].row, 3);
    EXPECT_EQ(writes[0].column, 5);
    EXPECT_EQ(writes[0].character, 'Q');
    EXPECT_EQ(writes[0].attribute, b.text_attr);
    EXPECT_EQ(std::uint16_t{b.out_start}, position);
    // One past the last column drawn: 5 + 11 characters.
    EXPECT_EQ(b.out_end_column, 16);
}

TEST_F(ShowMessage, ScrollOffsetHidesLeadingCharacters) {
    pc.set_template("Quorvel ON!");
    // Skips "Quo", the characters at indexes 0 to 2.
    b.scroll_offset = 3;
    quorvel::show_message(position);
    EXPECT_EQ(pc.take_written_text(), "rvel ON!");
    b.scroll_offset = 10;  // one below expanded_last: the last character only
    quorvel::show_message(position);
    EXPECT_EQ(pc.take_written_text(), "!");
}

TEST_F(ShowMessage, NothingDrawnFromExpandedLastOnAndOutputStateKept) {
    pc.set_template("Quorvel ON!");
    // Marker values that a draw would replace, so finding them afterwards proves that the output
    // was not even started.
    b.out_start = 0x1234;
    b.out_end_column = 0x42;
    // 11 equals expanded_last and is the first offset that draws nothing. FFFFh would wrap round
    // if the offset were added to something before the comparison.
    for (const std::uint16_t offset :
         {std::uint16_t{11}, std::uint16_t{12}, std::uint16_t{0xFFFF}}) {
        b.scroll_offset = offset;
        quorvel::show_message(position);
        EXPECT_TRUE(pc.take_writes().empty()) << offset;
        EXPECT_EQ(std::uint16_t{b.out_start}, 0x1234);
        EXPECT_EQ(b.out_end_column, 0x42);
    }
}

TEST_F(ShowMessage, EmptyMessageDrawsNothing) {
    // Each of these leaves expanded_last at 0, so even a scroll offset of 0 is not below it.
    for (const char* text : {"", "/", "a/b/"}) {
        pc.set_template(text);
        b.out_start = 0x1234;
        quorvel::show_message(position);
        EXPECT_TRUE(pc.take_writes().empty()) << text;
        EXPECT_EQ(std::uint16_t{b.out_start}, 0x1234) << text;
    }
}

// A template that stores nothing before a final slash leaves only the zero;
// no draw may start in what an earlier, longer text left behind it.
TEST_F(ShowMessage, EmptiedMessageNeverShowsAnEarlierText) {
    pc.set_template("Hello world, long text");
    quorvel::show_message(position);
    // Empties the record, so the checks below see only what is drawn after the long text.
    pc.take_writes();
    for (const char* text : {"/", "ab/b/b/"}) {
        pc.set_template(text);
        // Index 3 lies inside the earlier text, whose bytes could still be in the buffer behind
        // the new zero.
        b.scroll_offset = 3;
        quorvel::show_message(position);
        EXPECT_TRUE(pc.take_writes().empty()) << text;
    }
}

TEST_F(ShowMessage, TimeOrDateFreezesTheTextUntilReplaced) {
    for (const char* text : {"/t", "on /d"}) {
        pc.set_template(text);
        // Twelve characters and their zero.
        std::memcpy(b.date_text, "May  1, 1990", 13);
        pc.set_clock(9, 5);
        quorvel::show_message(position);
        const std::string first = pc.take_written_text();

        // Both sources change, so each template would expand differently now. The text stays
        // because its flag is still set from the first draw.
        pc.set_clock(14, 41);
        std::memcpy(b.date_text, "May  2, 1990", 13);
        quorvel::show_message(position);
        EXPECT_EQ(pc.take_written_text(), first) << text;

        pc.set_template(text);  // a new message clears expand_flags
        quorvel::show_message(position);
        EXPECT_NE(pc.take_written_text(), first) << text;
    }
}

TEST_F(ShowMessage, BlankTimesAloneStayCurrent) {
    pc.set_template("/i /I");
    b.blank_minutes = 5;
    b.total_hours = 2;
    b.total_minutes = 30;
    quorvel::show_message(position);
    // /i and /I set no flag, so the template is expanded afresh at each draw and the later change
    // of minutes shows.
    EXPECT_EQ(pc.take_written_text(), " 0:05  2:30");
    b.blank_minutes = 6;
    b.total_minutes = 31;
    quorvel::show_message(position);
    EXPECT_EQ(pc.take_written_text(), " 0:06  2:31");
}

TEST_F(ShowMessage, SwapMarkerChangesTheAttributeOfWhatFollows) {
    pc.set_template("ab/acd");
    b.text_attr = 0x70;
    b.alt_attr = 0x1E;
    quorvel::show_message(position);
    const auto writes = pc.take_writes();
    // Five bytes are stored but four are drawn: the marker takes up no column and only exchanges
    // the two attributes.
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[1].attribute, 0x70);
    EXPECT_EQ(writes[2].attribute, 0x1E);
    EXPECT_EQ(b.text_attr, 0x1E);  // the exchange stays
}

}  // namespace
