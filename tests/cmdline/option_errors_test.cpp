// Bad values: the echo of the tail up to the error point goes through the
// BIOS, the option's message to standard output, and the exit code is 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cmdline/cmdline_machine.h"

namespace quorvel_test {
namespace {

// Feeds command tails to the option scanner on a simulated PC and checks how it ends, what it
// echoes and what it prints. The large table holds tails that fail in a first copy, and one
// parameterised test runs them all against the same rules. Further tests compare whole messages,
// repeat some options with a copy already resident, and cover the video report, which ends with
// exit code 0. The echo and the message are captured separately, in teletype and printed, so each
// can be compared without the other. A reworded message needs its first line changed here too.
struct BadCase {
    const char* name;
    std::string tail;
    std::string echo;  // without the CR LF that ends it
    std::string first_line;
};

const char unknown[] = "Unknown parameter on the command line here.";
// The blank at the end belongs to the message: the test appends CR LF directly to this text, so
// trimming it would make the comparison fail.
const char time_first[] = "Valid time values are \"T1\" through \"T59\" for ";
const char reserve_first[] = "Valid memory reserve values are \"R4\" - \"R50\" for";
const char row_first[] = "  The default ROW where the pop up menu appears and where";
const char file_first[] = "  The File path parameter must be followed without any space";
const char words_first[] = "  The Words for access to the screen after it's cleared was";
const char direction_first[] = "  No space or tab after the Go parameter and its options.";
const char place_first[] = "  After GE, GU, GD, GL or GR you can only have =VSE or none.";
const char colour_first[] = "  The color option was expected but not found.  Allows";
const char month_first[] = "  The Your parameter must be followed by the month and";
const char power_first[] = "  The Zzz parameter puts the monitor to sleep while the screen";
const char no_power_first[] = "  The Zzz parameter asks the video BIOS for a sleep of the";
const char guard_first[] = "  There is already a copy of QUORVEL.EXE in memory.  This";

// Several rows sit just past a limit or where a narrow number would wrap: 4294967298 is 2 to the
// 32nd plus 2 and would pass as T2 if the high part were lost, and 256 has a zero low byte. Order
// counts for R65, which fails before SD but is accepted after it until SM follows. An echo that
// ends in \r shows that the scanner had already reached the carriage return closing the tail.
// Words after W are echoed as one star per character, so "secret" gives six.
const BadCase bad_cases[] = {
    {"UnknownLetterAfterOptions", "T2 Q BM", "T2 Q", unknown},
    {"UnknownDigit", "5", "5", unknown},
    {"TimeZero", "T0", "T0", time_first},
    {"TimeBlankThenLetter", "T X", "T ", time_first},
    {"TimeCommaFirst", "T,5", "T", time_first},
    {"Time60", "T60", "T60", time_first},
    {"Time256LowByteZero", "T256", "T256", time_first},
    {"TimeWrapsPast32Bits", "T4294967298", "T4294967298", time_first},
    {"TimeAtEnd", "T2 T", "T2 T", time_first},
    {"Update65001", "U65001", "U65001",
     "The Update date and time value must be followed by a value"},
    {"Update0", "U0", "U0", "The Update date and time value must be followed by a value"},
    {"UpdateWraps", "U4294967297", "U4294967297",
     "The Update date and time value must be followed by a value"},
    {"Pattern65536", "P65536", "P65536",
     "  I was expecting the Pattern parameter to be followed by"},
    {"PatternMissing", "P", "P", "  I was expecting the Pattern parameter to be followed by"},
    {"Hotkey0", "M0", "M0", "  This is the hot key used to pop up the menu line."},
    {"HotkeyHighHalf", "M65536", "M65536", "  This is the hot key used to pop up the menu line."},
    {"MenuClear65536", "MC65536", "MC65536", "  Bad range value for MC parameter."},
    {"Attr0", "A0", "A0", "  Attribute values A1 - A255 are the only values allowed"},
    {"Attr256", "A256", "A256", "  Attribute values A1 - A255 are the only values allowed"},
    {"AltAttr256", "AA256", "AA256", "  The alternate attribute must be followed by the value"},
    {"AltAttrMissing", "AA X", "AA ", "  The alternate attribute must be followed by the value"},
    {"Interval0", "I0", "I0", "  Each time the screen is blanked and the message appears"},
    {"Interval1094", "I1094", "I1094", "  Each time the screen is blanked and the message appears"},
    {"Clear0", "C0", "C0", "  After you type the pop up menu Clear command, the"},
    {"Clear256", "C256", "C256", "  After you type the pop up menu Clear command, the"},
    {"Row0", "ROW 0", "ROW 0", row_first},
    {"Row300", "ROW300", "ROW300", row_first},
    {"RowMissing", "RO X", "RO ", row_first},
    {"Reserve3", "R3", "R3", reserve_first},
    {"Reserve51", "R51", "R51", reserve_first},
    {"Reserve65BeforeDisk", "R65 SD", "R65", reserve_first},
    {"Reserve256", "R256", "R256", reserve_first},
    {"Reserve66OnDisk", "SD R66", "SD R66", reserve_first},
    {"MemoryAfterLargeDiskReserve", "SD R65 SM", "SD R65 SM", reserve_first},
    {"SaveOther", "SQ", "SQ", "I was expecting the Save parameter followed (without any"},
    {"SaveBlank", "S M", "S ", "I was expecting the Save parameter followed (without any"},
    {"BlankOther", "BX", "BX", "  The Blank monitor parameter must be followed by the"},
    {"BlankAtEnd", "B", "B\r", "  The Blank monitor parameter must be followed by the"},
    {"GoBlank", "G U", "G ", direction_first},
    {"GoOther", "GX", "GX", direction_first},
    {"GoUpThenLeft", "GUL", "GUL", place_first},
    {"GoColourOther", "GUVX", "GUVX", colour_first},
    {"GoHighBytePlace", "GU\x90", "GU\x90", place_first},
    {"MinusOther", "-X", "-X", "I was expecting one of the following to turn OFF things:"},
    {"PlusOther", "+Z", "+Z", "  I was expecting"},
    {"PlusAtEnd", "+", "+\r", "  I was expecting"},
    {"FileAlone", "F", "F", file_first},
    {"FileBlank", "F C:", "F", file_first},
    {"FileTooLong", "F" + std::string(73, 'p') + " T2", "F" + std::string(73, 'p'), file_first},
    {"WordsTab", "W\tT2", "W\t", words_first},
    {"WordsEmpty", "W", "W\r", words_first},
    {"Words21", "W" + std::string(21, 'q') + "\tT2", "W" + std::string(21, '*'), words_first},
    {"WordsHiddenInEcho", "Wsecret\tQ", "W******\tQ", unknown},
    {"Month13", "Y13 1 x", "Y13", month_first},
    {"MonthMissing", "Y x", "Y ", month_first},
    {"Day32", "Y 1 32x", "Y 1 32", "  Correct month value but bad day value:"},
    {"DayTextMissing", "Y 1 5", "Y 1 5",
     "The Your date parameter was missing the message to use after"},
    {"DayTextTab", "Y 1 5\tx", "Y 1 5",
     "The Your date parameter was missing the message to use after"},
    {"PowerOther", "ZX", "ZX", power_first},
    {"PowerAtEnd", "Z", "Z\r", power_first},
    {"PowerMinutesMissing", "ZS X", "ZS ", power_first},
    {"PowerMinutes60", "ZO60", "ZO60", power_first},
    // The virtual PC's video BIOS offers no power management.
    {"PowerStateNotOffered", "T2 ZU5 BC", "T2 ZU5", no_power_first},
    {"Display79", "D" + std::string(79, 'd'), "D" + std::string(79, 'd'),
     "The Display message is too long.  Please shorten it!"},
};

// The fixture holds nothing; it only ties the test to the table, and each row runs as a test of
// its own with a new machine.
class BadOption : public testing::TestWithParam<BadCase> {};

TEST_P(BadOption, EchoesUpToTheErrorPointAndPrintsItsMessage) {
    CmdlineMachine pc;
    const BadCase& c = GetParam();
    const RunEnd end = pc.scan(c.tail);
    EXPECT_EQ(end.kind, RunEnd::Kind::exit);
    EXPECT_EQ(end.exit_code, 1);
    // The CR LF is added here for every row, so the echo in the table must stop at the last
    // character shown, including a \r where the tail itself ran out.
    EXPECT_EQ(pc.teletype, c.echo + "\r\n");
    // Page 0, colour 0, for every character of the echo.
    EXPECT_EQ(pc.teletype_bx, std::vector<std::uint16_t>(pc.teletype.size(), 0x0000));
    // Compares the first line together with its CR LF, so a longer line that merely starts the
    // same way does not pass. If less was printed, substr returns what there is and the comparison
    // fails.
    EXPECT_EQ(pc.printed.substr(0, c.first_line.size() + 2), c.first_line + "\r\n") << pc.printed;
    // Every line ends with CR LF and fits an 80-column screen without wrapping.
    ASSERT_GE(pc.printed.size(), 2u);
    // The size check above keeps size() - 2 from wrapping on an empty output.
    EXPECT_EQ(pc.printed.substr(pc.printed.size() - 2), "\r\n");
    std::size_t line_start = 0;
    for (std::size_t at = pc.printed.find('\n'); at != std::string::npos;
         at = pc.printed.find('\n', at + 1)) {
        EXPECT_EQ(pc.printed[at - 1], '\r');
        // at - 1 is the position of the CR, so the difference is the length of the visible text.
        // 79 is the most allowed, because a character in column 80 would already move the cursor
        // to the next line.
        EXPECT_LT(at - 1 - line_start, 80u);
        line_start = at + 1;
    }
}

// The name of each row becomes part of the test name, so it must be unique in the table and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Options, BadOption, testing::ValuesIn(bad_cases),
                         [](const testing::TestParamInfo<BadCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Some messages are a line of their own followed by another option's complete message. Y0 fails on
// the month and Y1 0 gets past the month and fails on the day, so the second output must be the
// extra line plus all of the first.
TEST(OptionMessages, RepeatTheWholeMessageTheyBuildOn) {
    CmdlineMachine month;
    month.scan("Y0");
    CmdlineMachine day;
    day.scan("Y1 0");
    EXPECT_EQ(day.printed,
              std::string("  Correct month value but bad day value:\r\n") + month.printed);

    // The same with two levels of Go: G? fails on the direction itself, GD? has a valid direction
    // and fails on what follows it.
    CmdlineMachine direction;
    direction.scan("G?");
    CmdlineMachine place;
    place.scan("GD?");
    EXPECT_EQ(place.printed, std::string(place_first) + "\r\n" + direction.printed);
}

TEST(OptionMessages, TheGoHelpGivesEachExampleALineOfItsOwn) {
    CmdlineMachine pc;
    pc.scan("G?");
    for (const char* example :
         {"GE", "GE=E", "GU", "GUV", "GUSS", "GLES", "GDEE", "GREV", "GDES", "GDEI"}) {
        // The five blanks and the blank after the example pin down a whole word at the start of a
        // line; without the last one "GE" would also match the line of "GE=E".
        const std::string start = std::string("\r\n     ") + example + " ";
        const std::size_t at = pc.printed.find(start);
        ASSERT_NE(at, std::string::npos) << example;
        // Starts at at + 2 to step over the CR LF that is part of the match, otherwise the line
        // found would be empty.
        const std::size_t end = pc.printed.find("\r\n", at + 2);
        const std::string line = pc.printed.substr(at + 2, end - at - 2);
        for (const char* other : {"GE", "GU", "GL", "GD", "GR"}) {
            // The search begins behind the example, after 5 blanks and its own length (position 9
            // for GUSS), so the example does not match itself and only a second one on the line is
            // reported.
            EXPECT_EQ(line.find(other, 5 + std::string(example).size()), std::string::npos) << line;
        }
    }
}

// Compares complete outputs, so text missing or added after the first line, which the table test
// does not compare, shows up here.
TEST(OptionMessages, ShortOnesAreWhole) {
    CmdlineMachine pc;
    pc.scan("Q");
    EXPECT_EQ(pc.printed, std::string(unknown) + "\r\n");
    CmdlineMachine s;
    s.scan("S?");
    EXPECT_EQ(s.printed,
              "I was expecting the Save parameter followed (without any\r\n"
              "space or tab) by the Memory option (SM) to Save screen\r\n"
              "to Memory (default) or SD to Save screen to Disk.\r\n"
              "SM is faster but uses more memory.  SD is slower but uses\r\n"
              "less memory.\r\n"
              "SX saves the screen in eXtended memory (XMS), as fast as SM\r\n"
              "and with less memory than SD.\r\n");
    CmdlineMachine t;
    t.scan("T99");
    EXPECT_EQ(t.printed,
              "Valid time values are \"T1\" through \"T59\" for \r\n"
              "waiting 1 - 59 minutes before blanking the screen\r\n"
              "Default is 5 minutes\r\n");
}

// Here first_line is compared without its CR LF, and echo leaves it out as in BadCase.
struct GuardCase {
    const char* tail;
    std::string echo;
    std::string first_line;
};

// With a copy resident, most of these options are refused at their letter: BC is echoed as B and
// Wsecret as W, before any of the words. R is refused after its number, and the two checks on it
// can be told apart: R300 gets the range message, while R3, a range error in a first copy, gets
// the message about the resident copy.
TEST(FirstCopyOnly, RefusesWhatAResidentCopyCannotTake) {
    const GuardCase cases[] = {
        {"BC", "B", guard_first},          {"B?", "B", guard_first},
        {"T2 R10", "T2 R10", guard_first}, {"W", "W", guard_first},
        {"Wsecret", "W", guard_first},     {"SD", "S", guard_first},
        {"R300", "R300", reserve_first},   {"R3", "R3", guard_first},
    };
    for (const GuardCase& c : cases) {
        CmdlineMachine pc;
        pc.make_resident_copy();
        // Taken before the scan, so that the comparison after it proves a refused run wrote
        // nothing into the resident copy.
        const auto before = pc.resident_bytes();
        const RunEnd end = pc.scan(c.tail);
        EXPECT_EQ(end.exit_code, 1) << c.tail;
        EXPECT_EQ(pc.teletype, c.echo + "\r\n") << c.tail;
        EXPECT_EQ(pc.printed.substr(0, c.first_line.size()), c.first_line) << c.tail;
        EXPECT_EQ(pc.resident_bytes(), before) << c.tail;
    }
    CmdlineMachine pc;
    pc.make_resident_copy();
    pc.scan("SD");
    EXPECT_EQ(pc.printed,
              "  There is already a copy of QUORVEL.EXE in memory.  This\r\n"
              "parameter cannot be used unless this is the first copy.\r\n"
              "  To use this, you must reboot your computer with the new\r\n"
              "parameter.\r\n");
}

// The video mode is set on the machine before the scan, and printed is the entire expected output.
struct ReportCase {
    std::uint8_t mode;
    const char* tail;
    const char* printed;
};

// The report ends the run as soon as it is reached: the X after B? causes no error, and nothing is
// echoed. Earlier options such as BM or BB do not prevent it, and the letter may be lower case.
TEST(VideoReport, TellsTheModeAndTheAdapterAndEndsWithZero) {
    const ReportCase cases[] = {
        {3, "B?", "This is a text mode.\r\nYou are using a CGA video card now.\r\n"},
        {7, "BM B? X", "This is a text mode.\r\nYou are using a monochrome card now.\r\n"},
        {4, "B?", "This is a graphic mode.\r\nYou are using a CGA video card now.\r\n"},
        {0x12, "BB BC b?", "This is a graphic mode.\r\nYou are using a CGA video card now.\r\n"},
    };
    for (const ReportCase& c : cases) {
        CmdlineMachine pc;
        pc.video_mode = c.mode;
        const RunEnd end = pc.scan(c.tail);
        EXPECT_EQ(end.kind, RunEnd::Kind::exit);
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_EQ(pc.printed, c.printed);
        EXPECT_EQ(pc.teletype, "");
    }
    CmdlineMachine ega;
    // Sets the adapter kind in the program's own block and leaves the video mode as the machine
    // starts it, so the changed card name comes from this field.
    ega.block().adapter_kind = 2;
    ega.scan("B?");
    EXPECT_EQ(ega.printed, "This is a text mode.\r\nYou are using a EGA/VGA card now.\r\n");
}

}  // namespace
}  // namespace quorvel_test
