/*
 * Converts between code page 437 characters, Unicode code points and UTF-8 bytes. One table of
 * glyphs serves both directions: it is indexed by the character on the way to Unicode and searched
 * on the way back. The UTF-8 half stands apart from the table, so a caller that has UTF-8 text
 * decodes it first and then looks the code point up.
 */
#include "app/cp437.h"

#include <array>

namespace app {

namespace {

// The position in the table is the character code, so an entry added, dropped or moved shifts the
// meaning of those after it. 00h, 20h and FFh all look blank, but FFh holds the no-break space and
// so can be told from the other two on the way back.
constexpr std::array<char32_t, 256> glyphs = {
    // 00h-1Fh: the screen's symbols for the control codes.
    U' ',
    U'☺',
    U'☻',
    U'♥',
    U'♦',
    U'♣',
    U'♠',
    U'•',
    U'◘',
    U'○',
    U'◙',
    U'♂',
    U'♀',
    U'♪',
    U'♫',
    U'☼',
    U'►',
    U'◄',
    U'↕',
    U'‼',
    U'¶',
    U'§',
    U'▬',
    U'↨',
    U'↑',
    U'↓',
    U'→',
    U'←',
    U'∟',
    U'↔',
    U'▲',
    U'▼',
    // 20h-7Fh: ASCII, with the house at 7Fh.
    U' ',
    U'!',
    U'"',
    U'#',
    U'$',
    U'%',
    U'&',
    U'\'',
    U'(',
    U')',
    U'*',
    U'+',
    U',',
    U'-',
    U'.',
    U'/',
    U'0',
    U'1',
    U'2',
    U'3',
    U'4',
    U'5',
    U'6',
    U'7',
    U'8',
    U'9',
    U':',
    U';',
    U'<',
    U'=',
    U'>',
    U'?',
    U'@',
    U'A',
    U'B',
    U'C',
    U'D',
    U'E',
    U'F',
    U'G',
    U'H',
    U'I',
    U'J',
    U'K',
    U'L',
    U'M',
    U'N',
    U'O',
    U'P',
    U'Q',
    U'R',
    U'S',
    U'T',
    U'U',
    U'V',
    U'W',
    U'X',
    U'Y',
    U'Z',
    U'[',
    U'\\',
    U']',
    U'^',
    U'_',
    U'`',
    U'a',
    U'b',
    U'c',
    U'd',
    U'e',
    U'f',
    U'g',
    U'h',
    U'i',
    U'j',
    U'k',
    U'l',
    U'm',
    U'n',
    U'o',
    U'p',
    U'q',
    U'r',
    U's',
    U't',
    U'u',
    U'v',
    U'w',
    U'x',
    U'y',
    U'z',
    U'{',
    U'|',
    U'}',
    U'~',
    U'⌂',
    // 80h-FFh: accented letters, box drawing, Greek and mathematics.
    U'Ç',
    U'ü',
    U'é',
    U'â',
    U'ä',
    U'à',
    U'å',
    U'ç',
    U'ê',
    U'ë',
    U'è',
    U'ï',
    U'î',
    U'ì',
    U'Ä',
    U'Å',
    U'É',
    U'æ',
    U'Æ',
    U'ô',
    U'ö',
    U'ò',
    U'û',
    U'ù',
    U'ÿ',
    U'Ö',
    U'Ü',
    U'¢',
    U'£',
    U'¥',
    U'₧',
    U'ƒ',
    U'á',
    U'í',
    U'ó',
    U'ú',
    U'ñ',
    U'Ñ',
    U'ª',
    U'º',
    U'¿',
    U'⌐',
    U'¬',
    U'½',
    U'¼',
    U'¡',
    U'«',
    U'»',
    U'░',
    U'▒',
    U'▓',
    U'│',
    U'┤',
    U'╡',
    U'╢',
    U'╖',
    U'╕',
    U'╣',
    U'║',
    U'╗',
    U'╝',
    U'╜',
    U'╛',
    U'┐',
    U'└',
    U'┴',
    U'┬',
    U'├',
    U'─',
    U'┼',
    U'╞',
    U'╟',
    U'╚',
    U'╔',
    U'╩',
    U'╦',
    U'╠',
    U'═',
    U'╬',
    U'╧',
    U'╨',
    U'╤',
    U'╥',
    U'╙',
    U'╘',
    U'╒',
    U'╓',
    U'╫',
    U'╪',
    U'┘',
    U'┌',
    U'█',
    U'▄',
    U'▌',
    U'▐',
    U'▀',
    U'α',
    U'ß',
    U'Γ',
    U'π',
    U'Σ',
    U'σ',
    U'µ',
    U'τ',
    U'Φ',
    U'Θ',
    U'Ω',
    U'δ',
    U'∞',
    U'φ',
    U'ε',
    U'∩',
    U'≡',
    U'±',
    U'≥',
    U'≤',
    U'⌠',
    U'⌡',
    U'÷',
    U'≈',
    U'°',
    U'∙',
    U'·',
    U'√',
    U'ⁿ',
    U'²',
    U'■',
    U'\u00A0',
};

}  // namespace

char32_t cp437_to_unicode(std::uint8_t character) {
    return glyphs[character];
}

// The ranges pick one to four bytes, and each byte after the first carries six bits. U+00E9 takes
// two: C0h | 3 = C3h, then 80h | 29h = A9h.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void append_cp437_as_utf8(std::string& out, std::uint8_t character) {
    append_utf8(out, glyphs[character]);
}

// ASCII returns before the search, control codes included, so a result below 20h can mean either a
// control code or a glyph: U+0001 and U+263A both give 01h. A caller that wants printable
// characters has to check the range itself.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point) {
    if (code_point < 0x80) {
        return static_cast<std::uint8_t>(code_point);
    }
    // 00h is left out because its glyph is a plain space, which has already been answered as 20h.
    for (std::size_t i = 1; i < glyphs.size(); ++i) {
        if (glyphs[i] == code_point && (i < 0x20 || i >= 0x7F)) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}

std::optional<Utf8Decoded> decode_utf8(std::string_view bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t value = 0;
    // The high bits of the first byte tell the length, and its remaining bits start the value. For
    // E2 98 BA the value goes from 2h to 98h to 263Ah.
    if (lead < 0x80) {
        return Utf8Decoded{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07u;
    } else {
        // A continuation byte with no lead before it, or a lead of F8h and above.
        return Utf8Decoded{U'\uFFFD', 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The bytes so far fit but the rest has not come, so the caller can keep them and try
        // again with more.
        if (i >= bytes.size()) {
            return std::nullopt;
        }
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            // Just the lead byte is given up, so that the byte that broke the sequence is decoded
            // afresh: C3 28 gives U+FFFD and then "(".
            return Utf8Decoded{U'\uFFFD', 1};
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    return Utf8Decoded{value, length};
}

}  // namespace app
