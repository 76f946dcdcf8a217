// The options with good values: the fields they write and the mask bits
// they set, on a first run that then installs.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "cmdline/scanner_parts.h"
#include "platform/dos.h"
#include "screen/password.h"
#include "tests/cmdline/cmdline_machine.h"

namespace quorvel_test {
namespace {

using quorvel::ResidentBlock;

// Feeds one accepted command tail per case to a fresh simulated machine, lets the program scan it,
// and compares what the scan left behind. Each case goes through one parameterised test: the run
// must install, the two change masks must equal the case's values exactly, and the case's own
// check then reads the resident block. The later tests leave this table: two verify a stored
// password through its hash, and the last calls the decimal reader directly and looks at its
// result and stopping position.
struct GoodCase {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // characters gtest accepts in a name.
    const char* name;
    // A string object rather than a pointer, since some tails are built at run time from repeated
    // characters.
    std::string tail;
    // Both masks are compared as whole words, so a bit set by an option that was not given fails
    // the case as surely as a missing one.
    std::uint16_t changed_a;
    std::uint16_t changed_b;
    std::function<void(const ResidentBlock&)> check;
};

// Reads up to the first zero byte, so the field must hold a terminator; bytes behind it do not
// take part in the comparison.
std::string text_of(const std::uint8_t* field) {
    return reinterpret_cast<const char*>(field);
}

class GoodOption : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodOption, WritesItsFieldsAndMaskBitsAndInstalls) {
    CmdlineMachine pc;
    const GoodCase& c = GetParam();
    const RunEnd end = pc.scan(c.tail);
    // The printed text is added to the failure message, which shows what the program said when it
    // did not install.
    EXPECT_EQ(end.kind, RunEnd::Kind::installed) << pc.printed;
    EXPECT_EQ(pc.teletype, "");
    // The masks record which options were mentioned and live in the transient part, while the
    // values they wrote are read from the block below.
    EXPECT_EQ(pc.transient().changed_a, c.changed_a);
    EXPECT_EQ(pc.transient().changed_b, c.changed_b);
    c.check(pc.block());
}

// Several values are derived from the number typed. T multiplies by 1093, so T2 gives 2186 and T59
// gives 64487, while 60 would give 65580 and no longer fit in 16 bits. R multiplies by 500, so R10
// gives 5000. C multiplies by 18 and adds one, so C1 gives 19 and C255 gives 4591. ROW subtracts
// one, so ROW 100 gives 99. A comma between digits is skipped, which makes "T 1,0" ten.
const GoodCase good_cases[] = {
    {"T2", "T2", 0x0800, 0,
     [](const ResidentBlock& b) {
         // The unary plus makes a plain value of the field for gtest to compare and print. The
         // countdown must start at the same value as the reload.
         EXPECT_EQ(+b.idle_reload, 2186);
         EXPECT_EQ(+b.idle_countdown, 2186);
     }},
    {"T59", "T59", 0x0800, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.idle_reload, 64487); }},
    {"TDot", "T.", 0x0800, 0,
     [](const ResidentBlock& b) {
         // The dot form bypasses the multiplication and stores 30 directly, again in both fields.
         EXPECT_EQ(+b.idle_reload, 30);
         EXPECT_EQ(+b.idle_countdown, 30);
     }},
    {"TWithCommaTen", "T 1,0", 0x0800, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.idle_reload, 10930); }},
    {"LowerCaseRunTogether", "t2bm", 0x0800, 0,
     [](const ResidentBlock& b) {
         // Options need no blank between them and no capitals: after the digit 2 the scan takes
         // "bm" as the next option. Only T shows in the mask, as the B options set no mask bit.
         EXPECT_EQ(+b.idle_reload, 2186);
         EXPECT_EQ(+b.video_segment, 0xB000);
         EXPECT_EQ(+b.save_words, 2000);
         EXPECT_EQ(+b.adapter_kind, 1);
     }},
    {"BC", "BC", 0, 0,
     [](const ResidentBlock& b) {
         EXPECT_EQ(+b.video_segment, 0xB800);
         EXPECT_EQ(+b.save_words, 8000);
         EXPECT_EQ(+b.adapter_kind, 0);
     }},
    {"BB", "bb", 0, 0,
     [](const ResidentBlock& b) {
         EXPECT_EQ(+b.video_segment, 0xB000);
         // B options also set the save size, which is why their order with R matters: "BM R10"
         // ends with 5000 words, but "R10 BM" falls back to the 2000 of BM.
         EXPECT_EQ(+b.save_words, 24500);
         EXPECT_EQ(+b.adapter_kind, 1);
     }},
    {"BMThenR10", "BM R10", 0, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.save_words, 5000); }},
    {"R10ThenBM", "R10 BM", 0, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.save_words, 2000); }},
    {"R4", "R4", 0, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.save_words, 2000); }},
    {"R50", "R 50", 0, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.save_words, 25000); }},
    {"SDR65", "SD R65", 0, 0,
     [](const ResidentBlock& b) {
         // Here the factor of 500 does not apply: 65 would give 32500, yet the expected size is
         // 32767, the largest signed 16-bit value. R60 in the next case is back to 30000.
         EXPECT_EQ(+b.save_words, 32767);
         EXPECT_EQ(+b.run_flags & quorvel::run_flag::save_to_disk.mask,
                   quorvel::run_flag::save_to_disk.mask);
     }},
    {"SDR60", "sd r60", 0, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.save_words, 30000); }},
    {"SDR50SM", "SD R50 SM", 0, 0,
     [](const ResidentBlock& b) {
         // SM takes back the disk flag set by SD but leaves the size from R50 as it was.
         EXPECT_EQ(+b.save_words, 25000);
         EXPECT_EQ(+b.run_flags & quorvel::run_flag::save_to_disk.mask, 0);
     }},
    {"Row100", "ROW 100", 0x0004, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.row_origin, 99); }},
    {"Ro5", "RO5", 0x0004, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.row_origin, 4); }},
    {"RowBlank5", "row\t5", 0x0004, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.row_origin, 4); }},
    {"Pattern65535", "P65535", 0x0010, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.fill_cell, 0xFFFF); }},
    {"Pattern289", "P289", 0x0010, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.fill_cell, 0x0121); }},
    {"Pattern0", "P0", 0x0010, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.fill_cell, 0); }},
    {"Update65000", "U65000", 0x0001, 0,
     [](const ResidentBlock& b) {
         // The countdown is loaded together with the period, as with T; 65000 shows that the value
         // is kept as unsigned.
         EXPECT_EQ(+b.refresh_every, 65000);
         EXPECT_EQ(+b.refresh_countdown, 65000);
     }},
    {"Update1", "U1", 0x0001, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.refresh_every, 1); }},
    {"Interval1093", "I1093", 0x2000, 0,
     [](const ResidentBlock& b) {
         EXPECT_EQ(+b.move_interval, 1093);
         EXPECT_EQ(+b.move_countdown, 1093);
     }},
    {"Clear1", "C1", 0, 0x0010, [](const ResidentBlock& b) { EXPECT_EQ(+b.clear_delay, 19); }},
    {"Clear255", "C255", 0, 0x0010,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.clear_delay, 4591); }},
    {"MenuClear0", "MC0", 0, 0x0002, [](const ResidentBlock& b) { EXPECT_EQ(+b.clear_key, 0); }},
    {"MenuClearNone", "mc 65535", 0, 0x0002,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.clear_key, 0xFFFF); }},
    {"MenuClearComma", "MC49,000", 0, 0x0002,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.clear_key, 49000); }},
    {"Hotkey", "M12800", 0x0400, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.hotkey, 0x3200); }},
    {"Hotkey1", "M1", 0x0400, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.hotkey, 1); }},
    {"AltAttr0", "AA0", 0, 0x0008, [](const ResidentBlock& b) { EXPECT_EQ(+b.alt_attr, 0); }},
    {"AltAttr255", "aa255", 0, 0x0008, [](const ResidentBlock& b) { EXPECT_EQ(+b.alt_attr, 255); }},
    {"Attr15", "A15", 0x1000, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.text_attr, 15); }},
    {"Attr255", "A 255", 0x1000, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.text_attr, 255); }},
    {"DisplayKeepsCaseAndLeadingBlank", "D Hi /t There", 0x0008, 0,
     [](const ResidentBlock& b) {
         // The text starts straight after the letter, so the blank stays in it, and "/t" is stored
         // as typed instead of being read as an option.
         EXPECT_EQ(text_of(b.message_text), " Hi /t There");
         EXPECT_EQ(+b.expand_flags, 0);
     }},
    {"DisplayEmpty", "D", 0x0008, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.message_text[0], 0); }},
    {"DisplayThenTabThenTime", "Dnew text\tT2", 0x0808, 0,
     [](const ResidentBlock& b) {
         // A tab ends the message and the scan goes on behind it; a blank could not do this
         // because it belongs to the text.
         EXPECT_EQ(text_of(b.message_text), "new text");
         EXPECT_EQ(+b.idle_reload, 2186);
     }},
    {"Display78", "D" + std::string(78, 'x'), 0x0008, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(text_of(b.message_text), std::string(78, 'x')); }},
    {"FileBranch", "FC:\\BRANCH", 0x0002, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(text_of(b.save_file_path), "C:\\BRANCH\\QUORVEL."); }},
    {"FileDrive", "FC:", 0x0002, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(text_of(b.save_file_path), "C:QUORVEL."); }},
    {"FileRoot", "FC:\\", 0x0002, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(text_of(b.save_file_path), "C:\\QUORVEL."); }},
    {"FileSlashes", "FC;/TMP/", 0x0002, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(text_of(b.save_file_path), "C:\\TMP\\QUORVEL."); }},
    {"FileLongest", "F" + std::string(72, 'p'), 0x0002, 0,
     [](const ResidentBlock& b) {
         // A path without a final colon or backslash gets a backslash before the file name. 72
         // characters plus the 9 of "\QUORVEL." make 81, so the field needs 82 bytes with the
         // zero. In the cases above, a semicolon is turned into a colon and slashes into
         // backslashes.
         EXPECT_EQ(text_of(b.save_file_path), std::string(72, 'p') + "\\QUORVEL.");
     }},
    {"GoUpPlaceHeldIncrement", "GU=I", 0x0020, 0,
     [](const ResidentBlock& b) {
         EXPECT_EQ(+b.move_direction, 1);
         EXPECT_EQ(+b.move_options, 0x80);
     }},
    {"GoEvery", "GE", 0x0020, 0,
     [](const ResidentBlock& b) {
         // Direction E stores zero and sets both 10h and 20h. In the next cases S adds 02h, V in
         // the same place adds nothing, and a further E in the second place adds 40h, giving 70h.
         EXPECT_EQ(+b.move_direction, 0);
         EXPECT_EQ(+b.move_options, 0x30);
     }},
    {"GoEverySequential", "ges", 0x0020, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.move_options, 0x32); }},
    {"GoEveryVarIgnored", "GEV", 0x0020, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.move_options, 0x30); }},
    {"GoEveryEveryEvery", "GEEE", 0x0020, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.move_options, 0x70); }},
    {"GoThreeLettersThenT2", "GUVST2", 0x0820, 0,
     [](const ResidentBlock& b) {
         // V in the first place is 01h and S in the second is 08h, together 09h. Both places are
         // then used up, so the T that follows starts a new option.
         EXPECT_EQ(+b.move_direction, 1);
         EXPECT_EQ(+b.move_options, 0x09);
         EXPECT_EQ(+b.idle_reload, 2186);
     }},
    {"GoDownEveryColumn", "GDE", 0x0020, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.move_options, 0x10); }},
    {"GoLeftEveryRowColourEvery", "GLEE", 0x0020, 0,
     [](const ResidentBlock& b) {
         // E in the first place gives 20h after left but 10h after down, as in the case before;
         // the second E adds 40h.
         EXPECT_EQ(+b.move_direction, 4);
         EXPECT_EQ(+b.move_options, 0x60);
     }},
    {"GoRightVarColourVar", "GRVV", 0x0020, 0,
     [](const ResidentBlock& b) {
         // The same letter sets a different bit in each place: 01h for the first V and 04h for the
         // second.
         EXPECT_EQ(+b.move_direction, 8);
         EXPECT_EQ(+b.move_options, 0x05);
     }},
    {"GoDownAlone", "GD T2", 0x0820, 0,
     [](const ResidentBlock& b) {
         // The blank ends the option, so T is not tried as a letter of G and the options byte
         // stays zero.
         EXPECT_EQ(+b.move_direction, 2);
         EXPECT_EQ(+b.move_options, 0);
     }},
    {"PlusKThenMinusK", "+K -K", 0x0080, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.state_flags & 0x10, 0); }},
    {"PlusFlags", "+k+v+t+b+e", 0x4380, 0x0004,
     [](const ResidentBlock& b) {
         // The mask tells that a switch was mentioned, not which way it was set: the minus forms
         // in the neighbouring cases give the same mask bits while the flag itself ends up clear.
         EXPECT_EQ(+b.state_flags & 0x10, 0x10);
         EXPECT_EQ(+b.run_flags & 0x1E, 0x1E);
     }},
    {"MinusAfterPlus", "+V+T+B+E -V-T-B-E", 0x4300, 0x0004,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.run_flags & 0x1E, 0); }},
    {"MinusMouse", "-m", 0, 0x0020, [](const ResidentBlock& b) { EXPECT_EQ(+b.run_flags, 0); }},
    {"PlusMouseAfterMinus", "-M +M", 0, 0x0020,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.run_flags, 0x40); }},
    {"YourDay", "Y 2 31my day", 0, 0x0001,
     [](const ResidentBlock& b) {
         // The day is not held against the length of the month, so 31 is taken with month 2. The
         // text begins right behind the last digit.
         EXPECT_EQ(+b.birthday_month, 2);
         EXPECT_EQ(+b.birthday_day, 31);
         EXPECT_EQ(text_of(b.birthday_text), "my day");
     }},
    {"YourDayTextOf25ThenOptions", "Y12 1" + std::string(25, 'z') + "T2", 0x0800, 0x0001,
     [](const ResidentBlock& b) {
         // After 25 characters the text is full and ends without a tab, so "T2" directly behind it
         // is read as an option.
         EXPECT_EQ(text_of(b.birthday_text), std::string(25, 'z'));
         EXPECT_EQ(+b.idle_reload, 2186);
     }},
    {"YourDayTextEndsAtTab", "Y 1 5 my birthday\tD/d", 0x0008, 0x0001,
     [](const ResidentBlock& b) {
         // A shorter text needs the tab as its end. The blank after the day belongs to the text,
         // and so does the one inside it.
         EXPECT_EQ(text_of(b.birthday_text), " my birthday");
         EXPECT_EQ(text_of(b.message_text), "/d");
     }},
    {"HelpLetterDoesNothing", "H", 0, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.idle_reload, 5465); }},
    {"RunStopsTheScan", "T2 RUN T3 X", 0x0800, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.idle_reload, 2186); }},
    {"RuAloneStops", "ru", 0, 0, [](const ResidentBlock& b) { EXPECT_EQ(+b.idle_reload, 5465); }},
    {"HighBytesSeparate", "T2\x80\xFFP5", 0x0810, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.fill_cell, 5); }},
    {"OnlyHighBytes", "\x80\x81\xFE", 0, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.idle_reload, 5465); }},
    {"LaterOptionWins", "T2 T3", 0x0800, 0,
     [](const ResidentBlock& b) { EXPECT_EQ(+b.idle_reload, 3279); }},
};

INSTANTIATE_TEST_SUITE_P(Options, GoodOption, testing::ValuesIn(good_cases),
                         [](const testing::TestParamInfo<GoodCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(Words, StoresASaltedHashThatMatchesTheTextOnly) {
    CmdlineMachine pc;
    const RunEnd end = pc.scan("Wsecret pass\tT2");
    EXPECT_EQ(end.kind, RunEnd::Kind::installed);
    // The tab ends the password, which may therefore contain blanks, and T2 behind it must still
    // take effect.
    const ResidentBlock& b = pc.block();
    EXPECT_EQ(+b.idle_reload, 2186);
    EXPECT_EQ(+b.password_end, 0);
    EXPECT_TRUE(quorvel::password_matches(
        b.password, reinterpret_cast<const std::uint8_t*>("secret pass"), 11));
    // Only the case of the first letter differs, so the comparison has to be case sensitive.
    EXPECT_FALSE(quorvel::password_matches(
        b.password, reinterpret_cast<const std::uint8_t*>("Secret pass"), 11));
    // The text itself is nowhere in the block.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&b);
    // Built from a pointer range, so zero bytes in the block do not cut the search short.
    const std::string all(bytes, bytes + sizeof b);
    EXPECT_EQ(all.find("secret"), std::string::npos);
}

TEST(Words, TwentyCharactersAreAccepted) {
    CmdlineMachine pc;
    const std::string words(20, 'w');
    EXPECT_EQ(pc.scan("W" + words).kind, RunEnd::Kind::installed);
    EXPECT_TRUE(quorvel::password_matches(pc.block().password,
                                          reinterpret_cast<const std::uint8_t*>(words.data()), 20));
}

struct DecimalCase {
    const char* text;
    bool found;
    // Separate from found: a number too large for 32 bits was still found, and its digits were
    // still consumed.
    bool fits;
    std::uint32_t value;
    std::uint16_t length;  // bytes consumed from 81h
};

TEST(ReadDecimal, ReadsDigitsAndCommasAndKeepsOverflowApart) {
    // Blanks and tabs before the number are skipped, and commas count as part of it once a digit
    // has been seen, so "7," consumes 2 bytes while ",5" consumes none. 4294967298 is 2^32 + 2 and
    // would pass for 2 if the overflow were not reported.
    const DecimalCase cases[] = {
        {"49,000", true, true, 49000, 6},
        {"4,9000", true, true, 49000, 6},
        {" \t12x", true, true, 12, 4},
        {",5", false, true, 0, 0},
        {"  x", false, true, 0, 2},
        {"4294967295", true, true, 0xFFFFFFFFu, 10},
        {"4294967296", true, false, 0, 10},
        {"4294967298", true, false, 0, 10},
        {"99999999999,9", true, false, 0, 13},
        {"0", true, true, 0, 1},
        {"7,", true, true, 7, 2},
        {"-5", false, true, 0, 0},
    };
    for (const DecimalCase& c : cases) {
        CmdlineMachine pc;
        pc.set_tail(c.text);
        // Declared outside the lambda so that the result outlives the simulated program, which
        // leaves through the DOS exit.
        quorvel::Decimal n{};
        pc.run([&] {
            n = quorvel::read_decimal(0x81);
            platform::dos_exit(0);
        });
        EXPECT_EQ(n.found, c.found) << c.text;
        EXPECT_EQ(n.fits, c.fits) << c.text;
        // The value is compared only where it has a meaning; the zeros in the other rows are
        // fillers.
        if (c.found && c.fits) {
            EXPECT_EQ(n.value, c.value) << c.text;
        }
        // The position is checked for failures too, since a caller needs to know where reading
        // stopped whatever the outcome.
        EXPECT_EQ(n.position, 0x81 + c.length) << c.text;
    }
}

}  // namespace
}  // namespace quorvel_test
