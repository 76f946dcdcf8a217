#include <gtest/gtest.h>

#include <string>

#include "resident/clock.h"
#include "tests/support/block_machine.h"
#include "tests/support/case_name.h"

namespace {

using namespace quorvel;
using quorvel_test::BlockMachine;

std::string text_of(const std::uint8_t* bytes) {
    // Reads up to the first zero byte, so the field must be zero-terminated.
    return reinterpret_cast<const char*>(bytes);
}

struct Snapshot {
    const char* name;
    std::uint8_t hour, minute, second, hundredths;
    std::uint16_t year;
    std::uint8_t month, day;
    // Whole seconds left times 18: 29.90 s counts as 30 and leaves 30 * 18 = 540, while 10.79 s
    // stays 10 and leaves 900. At 59.95 s the result is 18, not 0.
    std::uint16_t ticks_to_minute;
    // Seconds in the high byte, hundredths in the low: 29 and 90 give 1Dh and 5Ah.
    std::uint16_t dos_seconds;
    const char* date_text;
};

// clang-format off
const Snapshot snapshots[] = {
    {"HalfMinuteRoundsUp",  10, 31, 29, 90, 1989,  1,  5,  540, 0x1D5A, "January  5, 1989"},
    {"LastSecondOfMinute",  10, 31, 59, 95, 2003,  3, 14,   18, 0x3B5F, "March 14, 2003"},
    {"StartOfMinute",        0,  0,  0,  0, 2000,  9, 30, 1080, 0x0000, "September 30, 2000"},
    {"BelowRounding",       23, 59, 10, 79, 1905, 12,  1,  900, 0x0A4F, "December  1, 1905"},
    {"Year2099",             1,  2,  3,  4, 2099,  5, 31, 1026, 0x0304, "May 31, 2099"},
    {"Year2100",             1,  2,  3,  4, 2100,  2, 28, 1026, 0x0304, "February 28, 2100"},
    {"LastDosYear",          1,  2,  3,  4, 2107, 12, 31, 1026, 0x0304, "December 31, 2107"},
};
// clang-format on

class RefreshClock : public ::testing::TestWithParam<Snapshot> {
  protected:
    BlockMachine pc;
};

TEST_P(RefreshClock, SetsClockCountdownSecondsAndDateLine) {
    const Snapshot& s = GetParam();
    pc.dos.hour = s.hour;
    pc.dos.minute = s.minute;
    pc.dos.second = s.second;
    pc.dos.hundredths = s.hundredths;
    pc.dos.year = s.year;
    pc.dos.month = s.month;
    pc.dos.day = s.day;
    refresh_clock();
    const ResidentBlock& b = pc.block();
    EXPECT_EQ(+b.ticks_to_minute, s.ticks_to_minute);
    EXPECT_EQ(b.clock_minute, s.minute);
    EXPECT_EQ(b.clock_hour, s.hour);
    EXPECT_EQ(+b.dos_seconds, s.dos_seconds);
    EXPECT_EQ(text_of(b.date_text), s.date_text);
}

INSTANTIATE_TEST_SUITE_P(Snapshots, RefreshClock, ::testing::ValuesIn(snapshots),
                         quorvel_test::CaseName());

TEST(RefreshClockBirthday, ReplacesTheDateOnItsDayOnly) {
    BlockMachine pc;
    ResidentBlock& b = pc.block();
    const std::string wish = "Happy birthday, Marguerit";  // 25 characters
    for (std::size_t i = 0; i < wish.size(); ++i) {
        b.birthday_text[i] = static_cast<std::uint8_t>(wish[i]);
    }
    b.birthday_day = 14;
    b.birthday_month = 3;
    pc.dos.year = 2024;
    pc.dos.month = 3;
    pc.dos.day = 14;
    refresh_clock();
    EXPECT_EQ(text_of(b.date_text), wish);
    refresh_clock();
    EXPECT_EQ(text_of(b.date_text), wish) << "every snapshot of the day";
    // Only the month still matches here; further down only the day does.
    pc.dos.day = 15;
    refresh_clock();
    EXPECT_EQ(text_of(b.date_text), "March 15, 2024");
    pc.dos.month = 4;
    pc.dos.day = 14;
    refresh_clock();
    EXPECT_EQ(text_of(b.date_text), "April 14, 2024") << "day and month compared together";
}

TEST(RefreshClockBirthday, InitialFieldsNeverMatch) {
    BlockMachine pc;
    for (std::uint8_t month = 1; month <= 12; ++month) {
        pc.dos.month = month;
        pc.dos.day = 31;
        refresh_clock();
        // A month name starts with a letter, so a blank in first place would mean that some other
        // text had replaced the date.
        EXPECT_NE(pc.block().date_text[0], ' ') << "month " << int(month);
    }
}

TEST(TwoDigits, BlankOnlyForTheValueItFormats) {
    std::uint8_t text[9] = {};
    std::uint8_t* at = two_digits_blank(7, text);
    at = two_digits(7, at);
    at = two_digits_blank(42, at);
    // The tens digit is not limited to 9: 105 / 10 = 10, and '0' + 10 is ':'. In the same way 255
    // gives '0' + 25 = 'I'.
    at = two_digits(105, at);
    EXPECT_EQ(at, text + 8);
    EXPECT_EQ(text_of(text), " 70742:5");
    std::uint8_t top[3] = {};
    two_digits_blank(255, top);
    EXPECT_EQ(text_of(top), "I5");
    two_digits_blank(0, top);
    EXPECT_EQ(text_of(top), " 0");
}

}  // namespace
