/*
 * Checks how raw terminal input becomes PC keys and mouse reports. Bytes go into
 * TerminalKeyDecoder::feed, which returns the keys that are complete and holds back an unfinished
 * sequence; waiting() tells that something is held, and timeout() settles what it was. Mouse
 * reports do not come out of feed but collect in the decoder until take_mouse_reports fetches
 * them. Tables cover whole sequences, and the single tests cover input split across reads and
 * input that ends early.
 */
#include "app/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::PcKey;
using app::TerminalKeyDecoder;

PcKey named(const char* name) {
    return PcKey::of_name(name);
}
PcKey character(char c) {
    // The cast keeps a char above 7Fh from turning negative where char is signed.
    return PcKey::of_character(static_cast<std::uint8_t>(c));
}

// label becomes part of the test's name, so it must be unique in its suite and hold only letters,
// digits and underscores.
struct DecodeCase {
    const char* label;
    std::string bytes;
    std::vector<PcKey> keys;
};

class TerminalKeyDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(TerminalKeyDecoding, BytesBecomeKeys) {
    TerminalKeyDecoder decoder;
    EXPECT_EQ(decoder.feed(GetParam().bytes), GetParam().keys);
    // Nothing may be left over: a case whose bytes end inside a sequence would fail here even if
    // its keys match.
    EXPECT_FALSE(decoder.waiting());
}

// The number after ";" is 1 plus a sum of 1 for Shift, 2 for Alt and 4 for Ctrl. So 5 is Ctrl, and
// 7 is Alt with Ctrl, which comes out as Alt. The rxvt forms put the modifier in the last
// character instead, "$" for Shift and "^" for Ctrl. The literal of alt_digit is split in two
// because \x would otherwise take the 5 as a further hex digit. After a dropped sequence the next
// byte must still decode as a key.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TerminalKeyDecoding,
    testing::Values(
        DecodeCase{
            "letters", "aZ1 ", {character('a'), character('Z'), character('1'), character(' ')}},
        DecodeCase{"utf8_is_code_page_437",
                   "\xC3\xA9\xE2\x96\x91",
                   {PcKey::of_character(0x82), PcKey::of_character(0xB0)}},
        DecodeCase{"enter_tab_backspace",
                   "\r\t\x7f\x08",
                   {named("Enter"), named("Tab"), named("Backspace"), named("Backspace")}},
        DecodeCase{
            "ctrl_letters", "\x01\x1a\x03", {named("Ctrl-A"), named("Ctrl-Z"), named("Ctrl-C")}},
        DecodeCase{"prefix_key", "\x1d", {named("Ctrl-]")}},
        DecodeCase{"alt_letter_is_one_key", "\x1bm", {named("Alt-M")}},
        DecodeCase{"alt_digit",
                   "\x1b"
                   "5",
                   {named("Alt-5")}},
        DecodeCase{"alt_backspace", "\x1b\x7f", {named("Alt-Backspace")}},
        DecodeCase{"csi_arrows",
                   "\x1b[A\x1b[B\x1b[C\x1b[D",
                   {named("GreyUp"), named("GreyDown"), named("GreyRight"), named("GreyLeft")}},
        DecodeCase{
            "ss3_arrows_and_f1", "\x1bOA\x1bOP\x1bOS", {named("GreyUp"), named("F1"), named("F4")}},
        DecodeCase{"home_end_both_forms",
                   "\x1b[H\x1b[F\x1b[1~\x1b[4~",
                   {named("GreyHome"), named("GreyEnd"), named("GreyHome"), named("GreyEnd")}},
        DecodeCase{"edit_block",
                   "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
                   {named("GreyIns"), named("GreyDel"), named("GreyPgUp"), named("GreyPgDn")}},
        DecodeCase{"function_keys",
                   "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
                   {named("F5"), named("F6"), named("F10"), named("F11"), named("F12")}},
        DecodeCase{"modified_function_keys",
                   "\x1b[1;2P\x1b[15;5~\x1b[24;3~",
                   {named("Shift-F1"), named("Ctrl-F5"), named("Alt-F12")}},
        DecodeCase{"modified_arrows",
                   "\x1b[1;5D\x1b[1;3A\x1b[1;2C",
                   {named("Ctrl-GreyLeft"), named("Alt-GreyUp"), named("Shift-GreyRight")}},
        DecodeCase{"alt_wins_over_ctrl", "\x1b[1;7A", {named("Alt-GreyUp")}},
        DecodeCase{"rxvt_shift_and_ctrl",
                   "\x1b[3$\x1b[5^",
                   {named("Shift-GreyDel"), named("Ctrl-GreyPgUp")}},
        DecodeCase{"linux_console_f1", "\x1b[[A\x1b[[E", {named("F1"), named("F5")}},
        DecodeCase{"shift_tab", "\x1b[Z", {named("Shift-Tab")}},
        DecodeCase{"esc_esc_is_esc_then_more", "\x1b\x1b[A", {named("Esc"), named("GreyUp")}},
        DecodeCase{"unknown_sequence_is_dropped", "\x1b[99~x", {character('x')}},
        DecodeCase{"mouse_report_is_dropped", "\x1b[<0;1;1Mx", {character('x')}}),
    [](const testing::TestParamInfo<DecodeCase>& param_info) {
        return std::string(param_info.param.label);
    });

TEST(TerminalKeyDecoder, LoneEscComesAfterTheWait) {
    TerminalKeyDecoder decoder;
    // ESC alone may be the Esc key or the start of a longer sequence, so no key comes out until
    // more bytes or the timeout decide.
    EXPECT_TRUE(decoder.feed("\x1b").empty());
    EXPECT_TRUE(decoder.waiting());
    EXPECT_EQ(decoder.timeout(), std::vector<PcKey>{named("Esc")});
    EXPECT_FALSE(decoder.waiting());
    // And the next bytes are not taken as Alt.
    EXPECT_EQ(decoder.feed("m"), std::vector<PcKey>{character('m')});
}

TEST(TerminalKeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    TerminalKeyDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b[1").empty());
    EXPECT_TRUE(decoder.waiting());
    EXPECT_TRUE(decoder.feed("5;").empty());
    // The three pieces join to ESC [15;2~, which is F5 with Shift. The letter behind it comes out
    // of the same call.
    EXPECT_EQ(decoder.feed("2~a"), (std::vector<PcKey>{named("Shift-F5"), character('a')}));
    // A UTF-8 character is held back as well: E2h 96h needs the third byte 91h before it is ░,
    // code B0h.
    EXPECT_TRUE(decoder.feed("\xE2\x96").empty());
    EXPECT_EQ(decoder.feed("\x91"), std::vector<PcKey>{PcKey::of_character(0xB0)});
}

TEST(TerminalKeyDecoder, AltBracketAloneComesAfterTheWait) {
    TerminalKeyDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b[").empty());
    // ESC [ could open a longer sequence, but with nothing after it the timeout reads it as the
    // "[" key typed with Alt.
    EXPECT_EQ(decoder.timeout(), std::vector<PcKey>{named("Alt-[")});
    // An unfinished longer sequence is dropped, not typed.
    EXPECT_TRUE(decoder.feed("\x1b[1;").empty());
    EXPECT_TRUE(decoder.timeout().empty());
}

}  // namespace

namespace {

using app::MouseReport;

// buttons in a report is the state after the event, with 1 for left, 2 for right and 4 for middle,
// not the button that changed.
struct MouseCase {
    const char* label;
    std::string bytes;
    std::vector<PcKey> keys;
    std::vector<MouseReport> reports;
};

class TerminalMouseReports : public testing::TestWithParam<MouseCase> {};

TEST_P(TerminalMouseReports, ComeOutApartFromTheKeys) {
    TerminalKeyDecoder decoder;
    EXPECT_EQ(decoder.feed(GetParam().bytes), GetParam().keys);
    EXPECT_FALSE(decoder.waiting());
    // Fetched once and kept, because fetching empties the decoder's list; the last check of this
    // test relies on that.
    const std::vector<MouseReport> reports = decoder.take_mouse_reports();
    // Stops the test when the counts differ, so the loop cannot index past the shorter list.
    ASSERT_EQ(reports.size(), GetParam().reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].column, GetParam().reports[i].column) << "report " << i;
        EXPECT_EQ(reports[i].row, GetParam().reports[i].row) << "report " << i;
        EXPECT_EQ(reports[i].buttons, GetParam().reports[i].buttons) << "report " << i;
    }
    EXPECT_TRUE(decoder.take_mouse_reports().empty());
}

// A report is ESC [< code;column;row, with M for a press or move and m for a release. Positions
// count from 1 there and from 0 in MouseReport, so 11;5 gives column 10, row 4. In the code 32
// marks a move and a low part of 3 means no button, so 35 is a move with none held. The decoder
// remembers buttons between reports: right gives 2, adding middle gives 6, and releasing right
// leaves 4.
INSTANTIATE_TEST_SUITE_P(
    Sgr, TerminalMouseReports,
    testing::Values(
        MouseCase{"move_without_buttons", "\x1b[<35;11;5M", {}, {{10, 4, 0}}},
        MouseCase{"left_press_drag_release",
                  "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<0;2;1m",
                  {},
                  {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}}},
        MouseCase{"right_and_middle_are_bits_2_and_4",
                  "\x1b[<2;5;5M\x1b[<1;5;5M\x1b[<2;5;5m",
                  {},
                  {{4, 4, 2}, {4, 4, 6}, {4, 4, 4}}},
        MouseCase{"modifier_keys_do_not_change_the_button", "\x1b[<16;3;3M", {}, {{2, 2, 1}}},
        MouseCase{"wheel_is_no_button", "\x1b[<64;7;2M\x1b[<65;7;2M", {}, {{6, 1, 0}, {6, 1, 0}}},
        MouseCase{"a_move_with_none_held_clears_a_missed_release",
                  "\x1b[<0;1;1M\x1b[<35;9;9M",
                  {},
                  {{0, 0, 1}, {8, 8, 0}}},
        MouseCase{"keys_around_a_report",
                  "a\x1b[<35;2;3Mb",
                  {character('a'), character('b')},
                  {{1, 2, 0}}}),
    [](const testing::TestParamInfo<MouseCase>& param_info) { return param_info.param.label; });

TEST(TerminalKeyDecoder, MouseReportSplitAcrossReadsIsOneReport) {
    TerminalKeyDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b[<35;1").empty());
    EXPECT_TRUE(decoder.waiting());
    EXPECT_TRUE(decoder.take_mouse_reports().empty());
    // The halves join to 35;12;7, so column 12 must not be read as 1 followed by a new number.
    EXPECT_TRUE(decoder.feed("2;7M").empty());
    const std::vector<MouseReport> reports = decoder.take_mouse_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].column, 11);
    EXPECT_EQ(reports[0].row, 6);
}

}  // namespace
