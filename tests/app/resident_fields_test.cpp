/*
 * Checks how named fields of the resident block are found and turned into text. The fixture fills
 * a plain byte array at the offsets of ResidentBlock; the functions under test read it through a
 * callback that maps an offset to a byte, so they need no real block. Some tests look up single
 * names and their values, others walk the whole field table to prove that it covers the block and
 * that a dump has a line per field.
 */
#include "app/resident_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

#include "resident/resident_block.h"

namespace {

using quorvel::ResidentBlock;

// The block's bytes as they lie in memory, written at the members' offsets
// (the packed record itself is never constructed on the host).
class ResidentFields : public testing::Test {
  protected:
    // Bytes not set here stay zero from the array's initializer, and later checks depend on that:
    // busy shows 0 and save_file_path shows an empty text.
    ResidentFields() {
        bytes[offsetof(ResidentBlock, state_flags)] =
            (quorvel::state_flag::blanked | quorvel::state_flag::move_due).mask;
        bytes[offsetof(ResidentBlock, run_flags)] = quorvel::run_flag::short_beep.mask;
        put16(offsetof(ResidentBlock, hotkey), 0x3200);
        put16(offsetof(ResidentBlock, idle_reload), 5465);
        bytes[offsetof(ResidentBlock, max_column)] = 79;
        // Sixteen bytes are 11 of text, the zero and the 4 of "junk"; the literal's own closing
        // zero is not copied.
        std::memcpy(&bytes[offsetof(ResidentBlock, message_text)], "Quorvel ON!\0junk", 16);
        const std::size_t hook_table = offsetof(ResidentBlock, hook_table);
        // A far pointer lies in memory with its offset first and its segment two bytes later, so
        // these two words read back as F000:E82E.
        put16(hook_table + offsetof(quorvel::HookTable, prev_int16), 0xE82E);
        put16(hook_table + offsetof(quorvel::HookTable, prev_int16) + 2, 0xF000);
        bytes[hook_table + offsetof(quorvel::HookTable, signature)] = 'Q';
        bytes[hook_table + offsetof(quorvel::HookTable, signature) + 1] = 'u';
    }

    // Stores the low byte first, as the x86 does: 5465 is 1559h and becomes 59h, 15h.
    void put16(std::size_t at, std::uint16_t value) {
        bytes[at] = static_cast<std::uint8_t>(value);
        bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }

    // An unknown name gives a text that matches no expected value, so a misspelt or missing field
    // fails its own row and the loop goes on.
    std::string value(std::string_view name) {
        const auto field = app::find_resident_field(name);
        if (!field) {
            return "(no such field)";
        }
        return app::field_value_text(*field, [&](std::uint16_t at) { return bytes[at]; });
    }

    std::array<std::uint8_t, sizeof(ResidentBlock)> bytes{};
};

TEST_F(ResidentFields, ValuesAreShownByKind) {
    // A flag shows as 0 or 1, while state_flags shows its whole byte: the two set flags make A0h,
    // which is 160. The hotkey 3200h is shown in decimal as 12800. The signature appears as hex
    // bytes in memory order, 51h for Q and then 75h for u. A member of the hook table is found
    // with or without its table's name in front.
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"blanked", "1"},
        {"move_due", "1"},
        {"busy", "0"},
        {"short_beep", "1"},
        {"save_to_disk", "0"},
        {"hotkey", "12800"},
        {"idle_reload", "5465"},
        {"max_column", "79"},
        {"message_text", "Quorvel ON!"},
        {"hook_table.prev_int16", "F000:E82E"},
        {"prev_int16", "F000:E82E"},
        {"signature", "5175"},
        {"state_flags", "160"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(c.name), c.shown) << c.name;
    }
}

TEST_F(ResidentFields, NamesFollowTheBlock) {
    EXPECT_FALSE(app::find_resident_field("no_such_field").has_value());
    // "save_file_path" is a text of the block and a pointer of the directory:
    // the plain name is the block's own member.
    const auto path = app::find_resident_field("save_file_path");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->offset, offsetof(ResidentBlock, save_file_path));
    EXPECT_EQ(path->kind, app::FieldKind::text);
    const auto directory = app::find_resident_field("resident_directory.save_file_path");
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(directory->kind, app::FieldKind::number);
    const auto clock = app::find_resident_field("clock_hour");
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(clock->offset, offsetof(ResidentBlock, clock_hour));
}

// A block comparison reads block_text: a member left out of the table would
// go unseen, so every byte must lie in some field.
TEST_F(ResidentFields, EveryByteOfTheBlockIsInAField) {
    std::vector<bool> covered(sizeof(ResidentBlock), false);
    std::set<std::string_view> names;
    for (const app::ResidentField& f : app::all_resident_fields()) {
        // insert reports false for a name already in the set, so two fields cannot share one name.
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        // This has to stop the test, since the loop below would otherwise write past the end of
        // covered. Fields may overlap: marking a byte twice does no harm.
        ASSERT_LE(f.offset + f.size, sizeof(ResidentBlock)) << f.name;
        for (std::size_t i = f.offset; i < f.offset + f.size; ++i) {
            covered[i] = true;
        }
    }
    for (std::size_t i = 0; i < covered.size(); ++i) {
        EXPECT_TRUE(covered[i]) << "byte " << i << " lies in no field";
    }
}

TEST_F(ResidentFields, BlockTextShowsEveryFieldAndWhatLiesBehindAText) {
    const std::string text = app::block_text([&](std::uint16_t at) { return bytes[at]; });
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              app::all_resident_fields().size());
    // The newline in front ties the match to the start of a line, so a longer name ending in
    // "hotkey" would not do.
    EXPECT_NE(text.find("\nhotkey 12800\n"), std::string::npos);
    // "junk" behind the message's zero is part of the block's bytes.
    EXPECT_NE(text.find("\nmessage_text Quorvel ON! (then 006A756E6B"), std::string::npos);
    // A text whose bytes are all zero gets no "(then" part; only the name and the space remain.
    EXPECT_NE(text.find("\nsave_file_path \n"), std::string::npos);
}

}  // namespace
