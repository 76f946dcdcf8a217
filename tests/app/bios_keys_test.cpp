/*
 * Feeds raw terminal bytes to the key decoder and compares the BIOS value of the decoded key with
 * a table, so both conversions are tested as one chain. A second test covers key names and raw
 * values without the decoder.
 */
#include "app/bios_keys.h"

#include <gtest/gtest.h>

#include "app/terminal_key_decoder.h"

namespace {

// From the terminal's bytes to the value the BIOS stores.
struct KeyCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* label;
    const char* bytes;
    std::uint16_t value;
};

class TerminalBytesToBiosKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalBytesToBiosKeys, GiveTheBiosKeyValue) {
    app::TerminalKeyDecoder decoder;
    const auto keys = decoder.feed(GetParam().bytes);
    // Stops the test before keys[0] is read from an empty result.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(app::bios_key_value(keys[0]), GetParam().value) << keys[0];
}

// The high byte is the scan code, the low byte the character: a gives 0x1E61, and A, on the same
// key, 0x1E41. Alt and function keys have a low byte of 0; the grey cursor keys have E0h. The
// bytes for alt_1 are two literals because in a single one the hex escape would take the 1 as
// another digit.
INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalBytesToBiosKeys,
    testing::Values(KeyCase{"alt_m_opens_the_menu", "\x1bm", 0x3200},
                    KeyCase{"alt_shift_m_too", "\x1bM", 0x3200}, KeyCase{"letter", "a", 0x1E61},
                    KeyCase{"capital", "A", 0x1E41}, KeyCase{"shifted_digit", "!", 0x0221},
                    KeyCase{"enter", "\r", 0x1C0D}, KeyCase{"backspace", "\x7f", 0x0E08},
                    KeyCase{"tab", "\t", 0x0F09}, KeyCase{"shift_tab", "\x1b[Z", 0x0F00},
                    KeyCase{"ctrl_c", "\x03", 0x2E03}, KeyCase{"f1", "\x1bOP", 0x3B00},
                    KeyCase{"f12", "\x1b[24~", 0x8600}, KeyCase{"shift_f1", "\x1b[1;2P", 0x5400},
                    KeyCase{"ctrl_f5", "\x1b[15;5~", 0x6200},
                    KeyCase{"alt_f10", "\x1b[21;3~", 0x7100},
                    KeyCase{"up_is_the_grey_key", "\x1b[A", 0x48E0},
                    KeyCase{"shift_up_is_the_same_key", "\x1b[1;2A", 0x48E0},
                    KeyCase{"alt_up", "\x1b[1;3A", 0x9800},
                    KeyCase{"shift_left_moves", "\x1b[1;2D", 0x4BE0},
                    KeyCase{"ctrl_left", "\x1b[1;5D", 0x73E0}, KeyCase{"home", "\x1b[H", 0x47E0},
                    KeyCase{"pgdn", "\x1b[6~", 0x51E0}, KeyCase{"del", "\x1b[3~", 0x53E0},
                    KeyCase{"alt_1",
                            "\x1b"
                            "1",
                            0x7800}),
    [](const testing::TestParamInfo<KeyCase>& param_info) {
        return std::string(param_info.param.label);
    });

TEST(BiosKeys, ScriptKeyNamesAreTheBiosNames) {
    for (const char* name :
         {"Enter", "Esc",   "Tab",    "Backspace", "Space",    "Left",   "Right", "Up",
          "Down",  "Home",  "End",    "PgUp",      "PgDn",     "Ins",    "Del",   "F1",
          "F12",   "Alt-X", "Ctrl-X", "Shift-Tab", "GreyLeft", "GreyDel"}) {
        EXPECT_TRUE(app::is_bios_key_name(name)) << name;
    }
    // Near misses: one letter too many, and a function key past F12.
    EXPECT_FALSE(app::is_bios_key_name("Enterr"));
    EXPECT_FALSE(app::is_bios_key_name("F13"));
    EXPECT_EQ(app::bios_key_value(app::PcKey::of_raw(0x1234)), 0x1234);
}

}  // namespace
