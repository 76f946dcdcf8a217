// The key-code finder: M or MC without a number.

#include <gtest/gtest.h>

#include <string>

#include "cmdline/key_code_finder.h"
#include "tests/cmdline/cmdline_machine.h"

namespace quorvel_test {
namespace {

// Key words as the BIOS returns them, scan code high and character low. The finder reports the
// whole word in decimal: 3200h is 50 * 256 = 12800.
constexpr std::uint16_t alt_m = 0x3200;
constexpr std::uint16_t enter = 0x1C0D;
constexpr std::uint16_t letter_a = 0x1E61;
constexpr std::uint16_t space = 0x3920;
constexpr std::uint16_t escape = 0x011B;

const char ask[] =
    "\r\nType any key combination and I will tell you\r\n"
    "what code you need as the menu hot key:\r\n"
    "(If your hardware/software combination can use the\r\n"
    "101 key keyboard's extra keys, type the space bar now.)\r\n";

// Numbers are set flush right in a fixed width, with blanks for leading zeros; zero itself keeps
// its last digit.
TEST(FormatDecimal, BlanksLeadingZerosAndWritesZeroAsZero) {
    const struct {
        std::uint16_t value;
        std::uint8_t width;
        const char* text;
    } cases[] = {
        {12800, 5, "12800"}, {7181, 5, " 7181"}, {0, 5, "    0"},
        {65535, 5, "65535"}, {10, 5, "   10"},   {5, 3, "  5"},
        {255, 3, "255"},     {100, 3, "100"},    {0, 3, "  0"},
    };
    for (const auto& c : cases) {
        // Six marks hold the widest number, five digits, plus one mark after it. If that mark
        // changes, the function wrote past its width.
        std::uint8_t place[6] = {'#', '#', '#', '#', '#', '#'};
        quorvel::format_decimal(c.value, c.width, place);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(place), c.width), c.text);
        EXPECT_EQ(place[c.width], '#');
    }
}

// The expected last line has the number in five columns, so 7181 reads "M 7181".
struct FoundCase {
    const char* tail;
    std::uint16_t key;
    const char* number_line;
};

TEST(KeyCodeFinder, TellsTheNumberOfTheKeyWithNoCopyResident) {
    // "MX" is taken like a plain M, and the last case has a lower-case letter after another
    // option, with a blank behind it.
    const FoundCase cases[] = {
        {"M", alt_m, "M12800"},  {"M", enter, "M 7181"},     {"MC", letter_a, "M 7777"},
        {"MX", alt_m, "M12800"}, {"T2 m ", enter, "M 7181"},
    };
    for (const FoundCase& c : cases) {
        CmdlineMachine pc;
        pc.keys = {c.key};
        const RunEnd end = pc.scan(c.tail);
        EXPECT_EQ(end.exit_code, 0) << c.tail;
        // Comparing the whole output also shows that no offer to send the key follows when no copy
        // is resident.
        EXPECT_EQ(pc.printed, std::string(ask) + "\r\nYou need\r\n" + c.number_line + "\r\n")
            << c.tail;
        ASSERT_EQ(pc.key_functions.size(), 1u);
        EXPECT_EQ(pc.key_functions[0], 0x0000);
    }
}

TEST(KeyCodeFinder, SpaceBarSwitchesToTheExtendedRead) {
    CmdlineMachine pc;
    // The first space moves from function 00h to 10h, the second merely asks again, and 8500h,
    // which is 133 * 256 = 34048, ends the search.
    pc.keys = {space, space, 0x8500};  // F11, known only to the extended read
    pc.scan("M");
    EXPECT_EQ(pc.key_functions, (std::vector<std::uint16_t>{0x0000, 0x1000, 0x1000}));
    const std::string again = "\r\nNow a key combination specific to your keyboard\r\n";
    EXPECT_EQ(pc.printed, std::string(ask) + again + again + "\r\nYou need\r\nM34048\r\n");
}

// The answer is the key typed after the number is shown. Where clear_mode is set, the space bar
// sends; otherwise Enter does.
struct SendCase {
    const char* tail;
    std::uint16_t answer;
    bool sent;
    bool clear_mode;
};

TEST(KeyCodeFinder, SendsTheKeyToAResidentCopyOnlyOnTheKeyOfItsMode) {
    const SendCase cases[] = {
        {"M", enter, true, false}, {"M", space, false, false}, {"M", escape, false, false},
        {"MC", space, true, true}, {"MC", enter, false, true}, {"T2 MC", 0x3920, true, true},
    };
    for (const SendCase& c : cases) {
        CmdlineMachine pc;
        pc.make_resident_copy();
        // The answer is expected to be read with this function, as the check of the last recorded
        // read shows.
        pc.block().key_read_function = 0x1000;
        // First the key to be reported, 1E61h or 7777, then the answer to the prompt.
        pc.keys = {letter_a, c.answer};
        const RunEnd end = pc.scan(c.tail);
        EXPECT_EQ(end.exit_code, 0);
        const std::string prompt =
            c.clear_mode ? "Type <space> to send this as the key used by Clear in menu.\r\n"
                         : "Type <ntr> to send this new hot key to memory resident copy.\r\n";
        EXPECT_EQ(pc.printed, std::string(ask) + "\r\nYou need\r\nM 7777\r\n" + prompt +
                                  (c.sent ? "\r\nsent\r\n" : "bye\r\n"))
            << c.tail;
        EXPECT_EQ(pc.key_functions.back(), 0x1000);
        const quorvel::ResidentBlock& r = pc.resident();
        // The unary plus passes the field's value instead of a reference to it. A key that is not
        // sent leaves 3200h here, and one sent in clear mode must change clear_key alone.
        EXPECT_EQ(+r.hotkey, c.sent && !c.clear_mode ? letter_a : 0x3200) << c.tail;
        EXPECT_EQ(+r.clear_key, c.sent && c.clear_mode ? letter_a : 0x3100) << c.tail;
        // Nothing else of the line reaches the resident copy.
        EXPECT_EQ(+r.idle_reload, 5465);
    }
}

}  // namespace
}  // namespace quorvel_test
