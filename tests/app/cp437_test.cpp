/*
 * Checks the CP437 tables in both directions and the UTF-8 decoder beside them. The upper half is
 * compared with the system's iconv, run once for each character; the control codes, where
 * converters differ from the screen, are compared with a fixed list.
 */
#include "app/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Passes the input through a temporary file and reads iconv's output from a pipe. A failure to
// create the file or start the command gives an empty string, which the caller treats as an error.
std::string run_iconv(const std::string& input) {
    char in_path[] = "/tmp/cp437_inXXXXXX";
    const int fd = mkstemp(in_path);
    if (fd < 0) {
        return {};
    }
    std::FILE* f = fdopen(fd, "wb");
    std::fwrite(input.data(), 1, input.size(), f);
    // Closing flushes the buffered bytes; iconv could otherwise find the file still empty.
    std::fclose(f);
    const std::string command = std::string("iconv -f CP437 -t UTF-8 ") + in_path;
    std::string output;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
            output.append(buffer, n);
        }
        pclose(p);
    }
    std::remove(in_path);
    return output;
}

// The upper half is what every converter agrees on: ours must match the system's.
TEST(Cp437, UpperHalfMatchesTheSystemConverter) {
    if (std::system("command -v iconv >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "iconv is not installed";
    }
    // The counter is an int because a uint8_t would wrap from FFh to 0 and the loop would not end.
    for (int c = 0x80; c <= 0xFF; ++c) {
        const std::string expected = run_iconv(std::string(1, static_cast<char>(c)));
        ASSERT_FALSE(expected.empty()) << "iconv gave nothing for " << c;
        std::string ours;
        app::append_cp437_as_utf8(ours, static_cast<std::uint8_t>(c));
        EXPECT_EQ(ours, expected) << "character " << std::hex << c;
    }
}

// Converters pass the control codes through; the screen shows symbols.
TEST(Cp437, ControlCodesAreScreenGlyphs) {
    const struct {
        std::uint8_t code;
        char32_t glyph;
    } cases[] = {{0x00, U' '}, {0x01, U'☺'}, {0x03, U'♥'}, {0x07, U'•'},
                 {0x0A, U'◙'}, {0x0D, U'♪'}, {0x10, U'►'}, {0x1A, U'→'},
                 {0x1B, U'←'}, {0x1F, U'▼'}, {0x7F, U'⌂'}, {0x41, U'A'}};
    for (const auto& c : cases) {
        EXPECT_EQ(app::cp437_to_unicode(c.code), c.glyph) << int(c.code);
    }
}

// Code 0 is left out because it shows as a blank, like 20h, and one glyph cannot map back to two
// codes. Getting each other code back also proves that no two of them share a glyph.
TEST(Cp437, EveryGlyphButTheBlankIsDistinctAndMapsBack) {
    for (int c = 0x01; c <= 0xFF; ++c) {
        const auto back =
            app::unicode_to_cp437(app::cp437_to_unicode(static_cast<std::uint8_t>(c)));
        ASSERT_TRUE(back.has_value()) << c;
        EXPECT_EQ(*back, c);
    }
    EXPECT_FALSE(app::unicode_to_cp437(U'€').has_value());
}

// C3h opens a two-byte character, so alone it gives no value yet. With A9h it is complete, and the
// length of 2 leaves the x unread. FFh cannot occur in UTF-8; it still gives a result, of length
// 1, so that a caller can step over it.
TEST(Cp437, Utf8DecodingHoldsBackAnIncompleteCharacter) {
    EXPECT_FALSE(app::decode_utf8("\xC3").has_value());
    const auto e = app::decode_utf8("\xC3\xA9x");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code_point, U'é');
    EXPECT_EQ(e->length, 2u);
    const auto bad = app::decode_utf8("\xFFx");
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->length, 1u);
}

}  // namespace
