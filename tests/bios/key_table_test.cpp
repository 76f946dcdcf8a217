/*
 * Checks the two ways to a BIOS key value: from a key's name, as a user would write it, and from a
 * character to be typed. Both lookups return an optional, empty when there is no such key. The
 * values for printable characters are also passed through standard_form, which must leave them as
 * they are.
 */
#include "pc/bios/key_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The value has the scan code in its high byte and the character in its low byte: "a" is 1Eh and
// 61h. Keys without a character, such as Alt-M, have 0 there.
struct NamedKeyCase {
    const char* name;
    std::uint16_t value;
};

class NamedKey : public ::testing::TestWithParam<NamedKeyCase> {};

TEST_P(NamedKey, GivesTheBiosKeyValue) {
    const auto value = pc::named_key(GetParam().name);
    // Stops here on an unknown name, since the next line reads the value.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, GetParam().value) << std::hex << *value;
}

// Case counts for a bare letter, where "a" and "A" give 61h and 41h, but not after Alt-.
// Ctrl-Break has the value 0000h, which must stay distinct from an empty result.
INSTANTIATE_TEST_SUITE_P(
    KeyTable, NamedKey,
    ::testing::Values(NamedKeyCase{"Alt-M", 0x3200}, NamedKeyCase{"Alt-N", 0x3100},
                      NamedKeyCase{"alt-m", 0x3200}, NamedKeyCase{"Enter", 0x1C0D},
                      NamedKeyCase{"a", 0x1E61}, NamedKeyCase{"A", 0x1E41},
                      NamedKeyCase{"Esc", 0x011B}, NamedKeyCase{"Backspace", 0x0E08},
                      NamedKeyCase{"Tab", 0x0F09}, NamedKeyCase{"Shift-Tab", 0x0F00},
                      NamedKeyCase{"Space", 0x3920}, NamedKeyCase{"Left", 0x4B00},
                      NamedKeyCase{"GreyLeft", 0x4BE0}, NamedKeyCase{"GreyDel", 0x53E0},
                      NamedKeyCase{"Ctrl-GreyRight", 0x74E0}, NamedKeyCase{"Alt-GreyUp", 0x9800},
                      NamedKeyCase{"F1", 0x3B00}, NamedKeyCase{"Shift-F1", 0x5400},
                      NamedKeyCase{"Ctrl-F10", 0x6700}, NamedKeyCase{"Alt-F10", 0x7100},
                      NamedKeyCase{"F11", 0x8500}, NamedKeyCase{"F12", 0x8600},
                      NamedKeyCase{"Alt-F12", 0x8C00}, NamedKeyCase{"Ctrl-A", 0x1E01},
                      NamedKeyCase{"Ctrl-z", 0x2C1A}, NamedKeyCase{"Alt-X", 0x2D00},
                      NamedKeyCase{"Alt-1", 0x7800}, NamedKeyCase{"Alt-0", 0x8100},
                      NamedKeyCase{"Ctrl-Left", 0x7300}, NamedKeyCase{"Ctrl-PgUp", 0x8400},
                      NamedKeyCase{"Shift-Home", 0x4737}, NamedKeyCase{"Keypad7", 0x4737},
                      NamedKeyCase{"KeypadEnter", 0xE00D}, NamedKeyCase{"Keypad/", 0xE02F},
                      NamedKeyCase{"Ctrl-Enter", 0x1C0A}, NamedKeyCase{"Ctrl-Break", 0x0000},
                      NamedKeyCase{"Alt-Esc", 0x01F0}, NamedKeyCase{"Ctrl-2", 0x0300},
                      NamedKeyCase{"PageDown", 0x5100}, NamedKeyCase{"Del", 0x5300}),
    [](const auto& case_info) {
        // Test names may hold only letters, digits and underscores, so "Alt-M" becomes "Alt_M".
        // The index keeps names unique should two keys differ only in a replaced character.
        std::string n;
        for (const char c : std::string(case_info.param.name)) {
            n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return n + "_" + std::to_string(case_info.index);
    });

// Covers a modifier or prefix without a key as well as real keys in a combination that has no
// value.
TEST(KeyTable, UnknownNamesAndCombinationsWithoutAKeyGiveNothing) {
    for (const char* name : {"", "F13", "Hyper-A", "Alt-", "Ctrl-3", "Alt-Left", "Grey"}) {
        EXPECT_FALSE(pc::named_key(name).has_value()) << name;
    }
}

TEST(KeyTable, EveryPrintableCharacterHasAKeyThatTypesIt) {
    // Runs from the space to 7Eh and leaves out 7Fh, the delete character.
    for (int c = 0x20; c < 0x7F; ++c) {
        const auto value = pc::key_for_character(static_cast<unsigned char>(c));
        ASSERT_TRUE(value.has_value()) << c;
        EXPECT_EQ(*value & 0xFF, c);
        EXPECT_NE(*value >> 8, 0) << "a typed character carries its key's scan code";
        ASSERT_TRUE(pc::standard_form(*value).has_value());
        EXPECT_EQ(*pc::standard_form(*value), *value);
    }
}

// Comparing the optional directly is enough, as an empty one equals no value and fails the check.
TEST(KeyTable, ControlAndHighCharactersTypeAsTheBiosStoresThem) {
    EXPECT_EQ(pc::key_for_character('\r'), 0x1C0D);
    EXPECT_EQ(pc::key_for_character('\t'), 0x0F09);
    EXPECT_EQ(pc::key_for_character(0x1B), 0x011B);
    EXPECT_EQ(pc::key_for_character(0x08), 0x0E08);
    EXPECT_EQ(pc::key_for_character(0x03), 0x2E03);
    // The scan code is 0, since no single key types this character.
    EXPECT_EQ(pc::key_for_character(0xE0), 0x00E0);  // an Alt-keypad entry
}

}  // namespace
