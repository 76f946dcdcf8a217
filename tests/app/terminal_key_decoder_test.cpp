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
    return PcKey::of_character(static_cast<std::uint8_t>(c));
}

struct DecodeCase {
    const char* label;
    std::string bytes;
    std::vector<PcKey> keys;
};

class TerminalKeyDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(TerminalKeyDecoding, BytesBecomeKeys) {
    TerminalKeyDecoder decoder;
    EXPECT_EQ(decoder.feed(GetParam().bytes), GetParam().keys);
    EXPECT_FALSE(decoder.waiting());
}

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
    EXPECT_EQ(decoder.feed("2~a"), (std::vector<PcKey>{named("Shift-F5"), character('a')}));
    EXPECT_TRUE(decoder.feed("\xE2\x96").empty());
    EXPECT_EQ(decoder.feed("\x91"), std::vector<PcKey>{PcKey::of_character(0xB0)});
}

TEST(TerminalKeyDecoder, AltBracketAloneComesAfterTheWait) {
    TerminalKeyDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b[").empty());
    EXPECT_EQ(decoder.timeout(), std::vector<PcKey>{named("Alt-[")});
    // An unfinished longer sequence is dropped, not typed.
    EXPECT_TRUE(decoder.feed("\x1b[1;").empty());
    EXPECT_TRUE(decoder.timeout().empty());
}

}  // namespace
