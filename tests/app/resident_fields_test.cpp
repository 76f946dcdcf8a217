#include "app/resident_fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "resident/resident_block.h"

namespace {

using quorvel::ResidentBlock;

class ResidentFields : public testing::Test {
  protected:
    ResidentFields() {
        block = ResidentBlock{};
        block.state_flags = quorvel::blanked | quorvel::move_due;
        block.run_flags = quorvel::short_beep;
        block.hotkey = 0x3200;
        block.idle_reload = 5465;
        block.max_column = 79;
        std::memcpy(block.message_text, "Quorvel ON!\0junk", 16);
        block.hook_table.prev_int16 = {0xE82E, 0xF000};
        block.hook_table.signature[0] = 'Q';
        block.hook_table.signature[1] = 'u';
    }

    std::string value(std::string_view name) {
        const auto field = app::find_resident_field(name);
        if (!field) {
            return "(no such field)";
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&block);
        return app::field_value_text(*field, [&](std::uint16_t at) { return bytes[at]; });
    }

    ResidentBlock block;
};

TEST_F(ResidentFields, ValuesAreShownByKind) {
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

}  // namespace
