// The two help pages in their 74-column frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/exits.h"
#include "tests/cmdline/cmdline_machine.h"

namespace quorvel_test {
namespace {

// Runs the help screen on a simulated PC with scripted keys and compares what it printed with the
// expected text, column by column. Each test hands a key to CmdlineMachine, runs show_help and
// cuts the captured output at CR LF with lines_of, which gives one list where the 23 lines of the
// first page come before any line of the second. expect_frame checks the borders, while body and
// padded bring a printed line and an expected text to the same 72 columns, so trailing blanks
// count too. A change of page height must also reach the 23 and 19 used as offsets.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

// The body text between the two vertical bars.
std::string body(const std::string& line) {
    // Column 0 is the left bar and column 73 the right one, which leaves columns 1 to 72 for text.
    return line.substr(1, 72);
}

// ASSERT_EQ needs a function that returns void, and on a wrong line count it leaves only this
// helper, so the calling test still goes on. body_lines leaves out the two border lines: 21 means
// a page of 23.
void expect_frame(const std::vector<std::string>& page, std::size_t body_lines) {
    ASSERT_EQ(page.size(), body_lines + 2);
    for (const std::string& line : page) {
        EXPECT_EQ(line.size(), 74u) << line;
    }
    // The widths add up to the frame: 1 corner, 28 bars, 17 characters of title, 27 bars and 1
    // corner make 74.
    EXPECT_EQ(page.front(), "\xC9" + std::string(28, '\xCD') + "QUORVEL\xCDhelp\xCDlist" +
                                std::string(27, '\xCD') + "\xBB");
    // The literal is split before "2.0" because a hex escape takes in every hex digit that
    // follows, so \xCD2 would be read as one escape.
    EXPECT_EQ(page.back(),
              "\xC8v.\xCD"
              "2.0" +
                  std::string(66, '\xCD') + "\xBC");
    // Starts at 1 and stops before the last line, since the two borders have corners where body
    // lines have bars.
    for (std::size_t i = 1; i + 1 < page.size(); ++i) {
        EXPECT_EQ(page[i].front(), '\xBA');
        EXPECT_EQ(page[i].back(), '\xBA');
    }
}

// The text must not be longer than 72 characters: the subtraction is unsigned and would wrap to a
// huge count instead of going negative.
std::string padded(const std::string& text) {
    return text + std::string(72 - text.size(), ' ');
}

TEST(HelpPages, SpaceBarShowsTheSecondPage) {
    CmdlineMachine pc;
    // A BIOS key word has the scan code in the high byte and the character in the low one, so
    // 0x3920 is the space bar with character 0x20.
    pc.keys = {0x3920};
    const RunEnd end = pc.run([] { quorvel::show_help(); });
    EXPECT_EQ(end.kind, RunEnd::Kind::exit);
    EXPECT_EQ(end.exit_code, 0);
    // The list holds one entry, so a single key request was recorded for both pages: the second
    // page ends without waiting for another key.
    EXPECT_EQ(pc.key_functions, std::vector<std::uint16_t>{0x0000});
    const std::vector<std::string> lines = lines_of(pc.printed);
    // Both counts include the two border lines, 21 + 2 and 17 + 2. This has to be an ASSERT
    // because the iterators and indexes below rely on 42 lines being there.
    ASSERT_EQ(lines.size(), 23u + 19u);
    const std::vector<std::string> one(lines.begin(), lines.begin() + 23);
    const std::vector<std::string> two(lines.begin() + 23, lines.end());
    expect_frame(one, 21);
    expect_frame(two, 17);

    EXPECT_EQ(body(one[5]), padded("QUORVEL RUN<ntr>  to Run this program with defaults."));
    EXPECT_EQ(body(one[7]).substr(0, 15), "QUORVEL BM<ntr>");
    EXPECT_EQ(body(one[7]).substr(35, 15), "QUORVEL BC<ntr>");
    EXPECT_EQ(body(one[10]).substr(0, 17), "QUORVEL T2 BM R32");
    // From column 53 to the end of the body there are 72 - 53 = 19 columns; the command fills 16
    // of them and the last 3 must be blank.
    EXPECT_EQ(body(one[10]).substr(53), padded("QUORVEL T2 BC R4").substr(0, 19));
    EXPECT_EQ(body(one[18]),
              padded("     display subcommands:  /d date /t time /b backspace /B bell // \"/\""));
    EXPECT_EQ(body(one[21]),
              padded("     Type anything but the space bar to exit, space bar for more help."));
    EXPECT_EQ(body(two[1]),
              padded("QUORVEL SD<ntr> to Save screen to Disk (versus SM default which use mem)"));
    EXPECT_EQ(
        body(two[2]),
        padded("QUORVEL FC:\\LEAF<ntr> saves screen to File C:\\LEAF\\QUORVEL (use w/above)"));
    EXPECT_EQ(body(two[13]),
              padded("QUORVEL Wpassword<ntr> this password must be typed to get back to screen"));
}

// A line of the help text with its place. Lines with two commands also give the second one and the
// body column where it starts, counted from 0 just after the left bar; for the others second stays
// null.
struct QuotedLine {
    int page;
    std::size_t line;  // 0 is the top of the frame
    const char* text;
    std::size_t second_column = 0;
    const char* second = nullptr;
};

// Every body line of both pages after the four that introduce the program.
const QuotedLine quoted_lines[] = {
    {1, 5, "QUORVEL RUN<ntr>  to Run this program with defaults."},
    {1, 6, "     To force saving Monochrome or Color monitor screen area,"},
    {1, 7, "QUORVEL BM<ntr>", 35, "QUORVEL BC<ntr>"},
    {1, 8, "     To Reserve 32000 bytes area in Mono or Reserve 4000 in Color and to"},
    {1, 9, "     blank after Time period of 2 minutes (5 min. default)"},
    {1, 10, "QUORVEL T2 BM R32", 53, "QUORVEL T2 BC R4"},
    {1, 11, "     The words \"Quorvel ON\" will keep moving to tell you that the"},
    {1, 12, "computer is active without burning your screen much.  To change display,"},
    {1, 13, "QUORVEL U20<ntr> Updates date/time every 20 disk accesses (default 50)."},
    {1, 14, "QUORVEL +K<ntr> sends Key you type to make screen appear to software."},
    {1, 15, "QUORVEL +V<ntr> prevents changing graphic Video modes into text mode."},
    {1, 16, "QUORVEL +T<ntr> Text on screen is kept before message displayed."},
    {1, 17, "QUORVEL Dnew message<ntr> (or \"<tab> other commands<ntr>\")"},
    {1, 18, "     display subcommands:  /d date /t time /b backspace /B bell // \"/\""},
    {1, 19, "     /i interval-time-of-blanking  /T tab (actually 8 spaces)   ETC."},
    {1, 20, "     To do same in memory, hotkey + \"D\".  Read the document for detail."},
    {1, 21, "     Type anything but the space bar to exit, space bar for more help."},
    {2, 1, "QUORVEL SD<ntr> to Save screen to Disk (versus SM default which use mem)"},
    {2, 2, "QUORVEL FC:\\LEAF<ntr> saves screen to File C:\\LEAF\\QUORVEL (use w/above)"},
    {2, 3, "QUORVEL A15<ntr>  sets pop up to bright white letter on black back."},
    {2, 4, "QUORVEL M5<ntr>   makes alt numeric keypad \"5\" the menu hot key."},
    {2, 5, "QUORVEL M<ntr>    prompts you for the menu hot key you want to use."},
    {2, 6, "QUORVEL MC<ntr>   tells you what key code will be sent for menu Clear."},
    {2, 7, "QUORVEL I9<ntr>   1/2 second pause between message moves (type I<ntr>)."},
    {2, 8, "QUORVEL +B<ntr>   uses a short chirping type of Beep, not the long one."},
    {2, 9, "QUORVEL -B<ntr>   and other minus forms turn OFF the plus forms."},
    {2, 10, "QUORVEL +E<ntr>   sends menu Clear key to menu <esc>."},
    {2, 11, "QUORVEL -M<ntr>   only keys count, not the Mouse (+M is the default)."},
    {2, 12, "QUORVEL C5<ntr>  after menu Clear, the screen clears in 5 seconds, not 1"},
    {2, 13, "QUORVEL Wpassword<ntr> this password must be typed to get back to screen"},
    {2, 14, "QUORVEL L<ntr>    keeps it Low in conventional memory, not upper memory."},
    {2, 15, "QUORVEL SX<ntr> to Save screen to eXtended memory (fast as SM, less mem)"},
    {2, 16, "QUORVEL X<ntr>  removes the first copy from memory (X alone on the line)"},
    {2, 17, "QUORVEL ZO10<ntr> monitor Off 10 min. after blank (ZS standby, ZU susp.)"},
};

TEST(HelpPages, EveryQuotedLineStandsWholeAtItsColumns) {
    CmdlineMachine pc;
    pc.keys = {0x3920};
    pc.run([] { quorvel::show_help(); });
    const std::vector<std::string> lines = lines_of(pc.printed);
    ASSERT_EQ(lines.size(), 23u + 19u);
    for (const QuotedLine& q : quoted_lines) {
        std::string expected = q.text;
        if (q.second != nullptr) {
            // Fills the gap up to the second column: 15 characters of "QUORVEL BM<ntr>" get 20
            // blanks, so the second command starts at 35. The first text must end at or before
            // that column.
            expected += std::string(q.second_column - expected.size(), ' ') + q.second;
        }
        const std::string& line = lines[(q.page == 1 ? 0 : 23) + q.line];
        EXPECT_EQ(body(line), padded(expected)) << "page " << q.page << " line " << q.line;
    }
    // The four introductory lines say something.
    for (std::size_t i = 1; i <= 4; ++i) {
        // Only blankness is tested here, so these four lines can be reworded without touching the
        // test.
        EXPECT_NE(body(lines[i]), std::string(72, ' ')) << i;
    }
}

TEST(HelpPages, AnyOtherKeyEndsSilently) {
    // Enter, Esc, the letter a and F1. The last has a zero character byte, so a key without a
    // character must end the help as well.
    for (const int key : {0x1C0D, 0x011B, 0x1E61, 0x3B00}) {
        CmdlineMachine pc;
        pc.keys = {static_cast<std::uint16_t>(key)};
        const RunEnd end = pc.run([] { quorvel::show_help(); });
        EXPECT_EQ(end.exit_code, 0);
        // Only the first page may be there; a second one would bring the count to 42.
        EXPECT_EQ(lines_of(pc.printed).size(), 23u);
        EXPECT_EQ(pc.teletype, "");
    }
}

}  // namespace
}  // namespace quorvel_test
