#pragma once
// The PC's character set as the screen shows it: every one of the 256 codes
// has a glyph, including the control codes 01h-1Fh and 7Fh, which the usual
// converters would pass through as control characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The Unicode code point of the glyph of a code page 437 character. 00h is a
// blank cell.
char32_t cp437_to_unicode(std::uint8_t character);

// Appends the code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// Appends the glyph of a code page 437 character as UTF-8.
void append_cp437_as_utf8(std::string& out, std::uint8_t character);

// The code page 437 character whose glyph is the code point, if there is one.
// Plain ASCII maps to itself.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// Decodes one UTF-8 sequence from the front of `bytes`. Returns the code point
// and the number of bytes it took; nullopt while the sequence is incomplete.
// A malformed byte decodes as U+FFFD taking one byte.
struct Utf8Decoded {
    char32_t code_point;
    std::size_t length;
};
std::optional<Utf8Decoded> decode_utf8(std::string_view bytes);

}  // namespace app
