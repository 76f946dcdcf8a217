/*
 * Checks two text conversions used for script output: DOS program output to UTF-8, and the
 * difference between two display memory images to readable lines.
 */
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/display_memory_compare.h"

namespace {

TEST(ScriptOutput, DosBytesBecomeUtf8Lines) {
    // A carriage return is dropped with or without a line feed behind it, so C and D join. The
    // bell 07h vanishes, while 01h and B0h become their code page 437 glyphs.
    EXPECT_EQ(app::output_as_text("A\r\nB\nC\rD\x07\x01\xB0"), "A\nB\nCD☺░");
}

TEST(DisplayMemoryCompare, NamesEachPlaneThatDiffers) {
    // Four planes of 64 KiB lie one behind the other, so plane 2 starts at 2 * 10000h and the
    // reported addresses count from the start of a plane.
    std::vector<std::uint8_t> before(4 * 0x10000, 0x11);
    std::vector<std::uint8_t> after = before;
    EXPECT_EQ(app::compare_display_memory(before, after, true),
              std::vector<std::string>{"vram same"});
    after[2 * 0x10000 + 0x20] = 0;
    after[2 * 0x10000 + 0x41] = 0;
    after[3 * 0x10000 + 0xFFFF] = 0;
    EXPECT_EQ(app::compare_display_memory(before, after, true),
              (std::vector<std::string>{"plane 2: 2 of 65536 bytes differ, the first at 0020h",
                                        "plane 3: 1 of 65536 bytes differ, the first at FFFFh"}));
    // Without planes (a CGA's window), and against memory of another size.
    EXPECT_EQ(app::compare_display_memory(std::vector<std::uint8_t>(0x10000, 1),
                                          std::vector<std::uint8_t>(0x10000, 2), false),
              std::vector<std::string>{"window: 65536 of 65536 bytes differ, the first at 0000h"});
    // With sizes that differ there is a single line, whose wording is left open here.
    EXPECT_EQ(app::compare_display_memory({}, std::vector<std::uint8_t>(0x10000), false).size(),
              1u);
}

}  // namespace
