// The two help pages in their 74-column frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/exits.h"
#include "tests/cmdline/cmdline_machine.h"

namespace cmdline_test {
namespace {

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
    return line.substr(1, 72);
}

void expect_frame(const std::vector<std::string>& page, std::size_t body_lines) {
    ASSERT_EQ(page.size(), body_lines + 2);
    for (const std::string& line : page) {
        EXPECT_EQ(line.size(), 74u) << line;
    }
    EXPECT_EQ(page.front(), "\xC9" + std::string(28, '\xCD') + "QUORVEL\xCDhelp\xCDlist" +
                                std::string(27, '\xCD') + "\xBB");
    EXPECT_EQ(page.back(),
              "\xC8v.\xCD"
              "2.0" +
                  std::string(66, '\xCD') + "\xBC");
    for (std::size_t i = 1; i + 1 < page.size(); ++i) {
        EXPECT_EQ(page[i].front(), '\xBA');
        EXPECT_EQ(page[i].back(), '\xBA');
    }
}

std::string padded(const std::string& text) {
    return text + std::string(72 - text.size(), ' ');
}

TEST(HelpPages, SpaceBarShowsTheSecondPage) {
    CmdlineMachine pc;
    pc.keys = {0x3920};
    const RunEnd end = pc.run([] { quorvel::show_help(); });
    EXPECT_EQ(end.kind, RunEnd::Kind::exit);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(pc.key_functions, std::vector<std::uint16_t>{0x0000});
    const std::vector<std::string> lines = lines_of(pc.printed);
    ASSERT_EQ(lines.size(), 23u + 14u);
    const std::vector<std::string> one(lines.begin(), lines.begin() + 23);
    const std::vector<std::string> two(lines.begin() + 23, lines.end());
    expect_frame(one, 21);
    expect_frame(two, 12);

    EXPECT_EQ(body(one[5]), padded("QUORVEL RUN<ntr>  to Run this program with defaults."));
    EXPECT_EQ(body(one[7]).substr(0, 15), "QUORVEL BM<ntr>");
    EXPECT_EQ(body(one[7]).substr(35, 15), "QUORVEL BC<ntr>");
    EXPECT_EQ(body(one[10]).substr(0, 17), "QUORVEL T2 BM R32");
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
    EXPECT_EQ(body(two[12]),
              padded("QUORVEL Wpassword<ntr> this password must be typed to get back to screen"));
}

TEST(HelpPages, AnyOtherKeyEndsSilently) {
    for (const int key : {0x1C0D, 0x011B, 0x1E61, 0x3B00}) {
        CmdlineMachine pc;
        pc.keys = {static_cast<std::uint16_t>(key)};
        const RunEnd end = pc.run([] { quorvel::show_help(); });
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_EQ(lines_of(pc.printed).size(), 23u);
        EXPECT_EQ(pc.teletype, "");
    }
}

}  // namespace
}  // namespace cmdline_test
