/*
 * Translates key names and characters into the 16-bit values a PC keyboard BIOS stores, scan code
 * in the high byte and character in the low byte. One constant table holds four values for each
 * key, and the lookups find a row by name or by typed character, then pick the column for the
 * modifiers held. Two further functions reduce a stored value to the forms that callers with or
 * without knowledge of the enhanced keys expect. Nothing here keeps state, and an empty optional
 * means that no such key value exists.
 */
#include "pc/bios/key_table.h"

#include <array>
#include <cctype>
#include <string>

namespace pc {
namespace {

// One physical key (or one key in one Num Lock state) and what it stores
// plain, with Shift, with Ctrl and with Alt; 0 means the combination stores
// nothing. `label` is the character the key is named by in single-character
// names; `name` the word name.
struct KeyRow {
    // Empty for keys that are reached only through the character they type.
    std::string_view name;
    // Zero keeps the row out of character lookups. The keypad 7 types the same character as the
    // main 7, but having no label it can be found only by name.
    char label;
    // For the A key these are 1E61h, 1E41h, 1E01h and 1E00h: the same scan code with 'a', 'A',
    // control code 1 and no character.
    std::uint16_t plain, shift, ctrl, alt;
};

// Derives one column of a letter's row from ASCII: 20h below a lower-case letter is its capital,
// 60h below it is its control code. For 'q' with scan code 10h, `which` 0 to 3 gives 1071h, 1051h,
// 1011h and 1000h. `lower` must be a lower-case letter, or the subtractions give other characters.
constexpr std::uint16_t letter(std::uint8_t scan, char lower, int which) {
    const auto s = static_cast<std::uint16_t>(scan << 8);
    switch (which) {
        case 0:
            return static_cast<std::uint16_t>(s | static_cast<std::uint8_t>(lower));
        case 1:
            return static_cast<std::uint16_t>(s | static_cast<std::uint8_t>(lower - 0x20));
        case 2:
            return static_cast<std::uint16_t>(s | static_cast<std::uint8_t>(lower - 0x60));
        default:
            return s;
    }
}

#define QV_LETTER(scan, ch)                                                                        \
    KeyRow {                                                                                       \
        "", ch, letter(scan, ch, 0), letter(scan, ch, 1), letter(scan, ch, 2), letter(scan, ch, 3) \
    }

// Main block first: lookups by character take the first match, so typing
// "7" presses the main-block 7, not the keypad's.
constexpr std::array key_rows{
    KeyRow{"Esc", '\0', 0x011B, 0x011B, 0x011B, 0x01F0},
    KeyRow{"", '1', 0x0231, 0x0221, 0, 0x7800},
    KeyRow{"", '2', 0x0332, 0x0340, 0x0300, 0x7900},
    KeyRow{"", '3', 0x0433, 0x0423, 0, 0x7A00},
    KeyRow{"", '4', 0x0534, 0x0524, 0, 0x7B00},
    KeyRow{"", '5', 0x0635, 0x0625, 0, 0x7C00},
    KeyRow{"", '6', 0x0736, 0x075E, 0x071E, 0x7D00},
    KeyRow{"", '7', 0x0837, 0x0826, 0, 0x7E00},
    KeyRow{"", '8', 0x0938, 0x092A, 0, 0x7F00},
    KeyRow{"", '9', 0x0A39, 0x0A28, 0, 0x8000},
    KeyRow{"", '0', 0x0B30, 0x0B29, 0, 0x8100},
    KeyRow{"", '-', 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    KeyRow{"", '=', 0x0D3D, 0x0D2B, 0, 0x8300},
    KeyRow{"Backspace", '\0', 0x0E08, 0x0E08, 0x0E7F, 0x0EF0},
    KeyRow{"Tab", '\0', 0x0F09, 0x0F00, 0x9400, 0xA500},
    QV_LETTER(0x10, 'q'),
    QV_LETTER(0x11, 'w'),
    QV_LETTER(0x12, 'e'),
    QV_LETTER(0x13, 'r'),
    QV_LETTER(0x14, 't'),
    QV_LETTER(0x15, 'y'),
    QV_LETTER(0x16, 'u'),
    QV_LETTER(0x17, 'i'),
    QV_LETTER(0x18, 'o'),
    QV_LETTER(0x19, 'p'),
    KeyRow{"", '[', 0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},
    KeyRow{"", ']', 0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},
    KeyRow{"Enter", '\0', 0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0},
    QV_LETTER(0x1E, 'a'),
    QV_LETTER(0x1F, 's'),
    QV_LETTER(0x20, 'd'),
    QV_LETTER(0x21, 'f'),
    QV_LETTER(0x22, 'g'),
    QV_LETTER(0x23, 'h'),
    QV_LETTER(0x24, 'j'),
    QV_LETTER(0x25, 'k'),
    QV_LETTER(0x26, 'l'),
    KeyRow{"", ';', 0x273B, 0x273A, 0, 0x27F0},
    KeyRow{"", '\'', 0x2827, 0x2822, 0, 0x28F0},
    KeyRow{"", '`', 0x2960, 0x297E, 0, 0x29F0},
    KeyRow{"", '\\', 0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},
    QV_LETTER(0x2C, 'z'),
    QV_LETTER(0x2D, 'x'),
    QV_LETTER(0x2E, 'c'),
    QV_LETTER(0x2F, 'v'),
    QV_LETTER(0x30, 'b'),
    QV_LETTER(0x31, 'n'),
    QV_LETTER(0x32, 'm'),
    KeyRow{"", ',', 0x332C, 0x333C, 0, 0x33F0},
    KeyRow{"", '.', 0x342E, 0x343E, 0, 0x34F0},
    KeyRow{"", '/', 0x352F, 0x353F, 0, 0x35F0},
    KeyRow{"Space", ' ', 0x3920, 0x3920, 0x3920, 0x3920},
    KeyRow{"F1", '\0', 0x3B00, 0x5400, 0x5E00, 0x6800},
    KeyRow{"F2", '\0', 0x3C00, 0x5500, 0x5F00, 0x6900},
    KeyRow{"F3", '\0', 0x3D00, 0x5600, 0x6000, 0x6A00},
    KeyRow{"F4", '\0', 0x3E00, 0x5700, 0x6100, 0x6B00},
    KeyRow{"F5", '\0', 0x3F00, 0x5800, 0x6200, 0x6C00},
    KeyRow{"F6", '\0', 0x4000, 0x5900, 0x6300, 0x6D00},
    KeyRow{"F7", '\0', 0x4100, 0x5A00, 0x6400, 0x6E00},
    KeyRow{"F8", '\0', 0x4200, 0x5B00, 0x6500, 0x6F00},
    KeyRow{"F9", '\0', 0x4300, 0x5C00, 0x6600, 0x7000},
    KeyRow{"F10", '\0', 0x4400, 0x5D00, 0x6700, 0x7100},
    KeyRow{"F11", '\0', 0x8500, 0x8700, 0x8900, 0x8B00},
    KeyRow{"F12", '\0', 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The keypad with Num Lock off; Shift gives its digits.
    KeyRow{"Home", '\0', 0x4700, 0x4737, 0x7700, 0},
    KeyRow{"Up", '\0', 0x4800, 0x4838, 0x8D00, 0},
    KeyRow{"PgUp", '\0', 0x4900, 0x4939, 0x8400, 0},
    KeyRow{"Left", '\0', 0x4B00, 0x4B34, 0x7300, 0},
    KeyRow{"Keypad5", '\0', 0x4CF0, 0x4C35, 0x8F00, 0},
    KeyRow{"Right", '\0', 0x4D00, 0x4D36, 0x7400, 0},
    KeyRow{"End", '\0', 0x4F00, 0x4F31, 0x7500, 0},
    KeyRow{"Down", '\0', 0x5000, 0x5032, 0x9100, 0},
    KeyRow{"PgDn", '\0', 0x5100, 0x5133, 0x7600, 0},
    KeyRow{"Ins", '\0', 0x5200, 0x5230, 0x9200, 0},
    KeyRow{"Del", '\0', 0x5300, 0x532E, 0x9300, 0},
    // The keypad with Num Lock on; Shift gives the cursor keys. Alt with a
    // keypad digit starts an Alt-keypad entry and stores nothing by itself.
    KeyRow{"Keypad7", '\0', 0x4737, 0x4700, 0x7700, 0},
    KeyRow{"Keypad8", '\0', 0x4838, 0x4800, 0x8D00, 0},
    KeyRow{"Keypad9", '\0', 0x4939, 0x4900, 0x8400, 0},
    KeyRow{"Keypad4", '\0', 0x4B34, 0x4B00, 0x7300, 0},
    KeyRow{"Keypad6", '\0', 0x4D36, 0x4D00, 0x7400, 0},
    KeyRow{"Keypad1", '\0', 0x4F31, 0x4F00, 0x7500, 0},
    KeyRow{"Keypad2", '\0', 0x5032, 0x5000, 0x9100, 0},
    KeyRow{"Keypad3", '\0', 0x5133, 0x5100, 0x7600, 0},
    KeyRow{"Keypad0", '\0', 0x5230, 0x5200, 0x9200, 0},
    KeyRow{"Keypad.", '\0', 0x532E, 0x5300, 0x9300, 0},
    KeyRow{"Keypad-", '\0', 0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},
    KeyRow{"Keypad+", '\0', 0x4E2B, 0x4E2B, 0x9000, 0x4EF0},
    KeyRow{"Keypad*", '\0', 0x372A, 0x372A, 0x9600, 0x37F0},
    KeyRow{"Keypad/", '\0', 0xE02F, 0xE02F, 0x9500, 0xA400},
    KeyRow{"KeypadEnter", '\0', 0xE00D, 0xE00D, 0xE00A, 0xA600},
    // The separate grey cursor block.
    KeyRow{"GreyIns", '\0', 0x52E0, 0x52E0, 0x92E0, 0xA200},
    KeyRow{"GreyDel", '\0', 0x53E0, 0x53E0, 0x93E0, 0xA300},
    KeyRow{"GreyHome", '\0', 0x47E0, 0x47E0, 0x77E0, 0x9700},
    KeyRow{"GreyEnd", '\0', 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    KeyRow{"GreyPgUp", '\0', 0x49E0, 0x49E0, 0x84E0, 0x9900},
    KeyRow{"GreyPgDn", '\0', 0x51E0, 0x51E0, 0x76E0, 0xA100},
    KeyRow{"GreyUp", '\0', 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    KeyRow{"GreyDown", '\0', 0x50E0, 0x50E0, 0x91E0, 0xA000},
    KeyRow{"GreyLeft", '\0', 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    KeyRow{"GreyRight", '\0', 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
};

#undef QV_LETTER

// `name` has to match a row's name in the key table. The replacement is made once, so an alias
// that pointed to another alias would find no row.
struct Alias {
    std::string_view alias;
    std::string_view name;
};
constexpr std::array aliases{
    Alias{"Escape", "Esc"},          Alias{"Return", "Enter"},
    Alias{"PageUp", "PgUp"},         Alias{"PageDown", "PgDn"},
    Alias{"Insert", "Ins"},          Alias{"Delete", "Del"},
    Alias{"Center", "Keypad5"},      Alias{"BS", "Backspace"},
    Alias{"GreyPageUp", "GreyPgUp"}, Alias{"GreyPageDown", "GreyPgDn"},
    Alias{"GreyInsert", "GreyIns"},  Alias{"GreyDelete", "GreyDel"},
};

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative values, which a plain char
        // above 7Fh can have.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Turns an alias into the table's own name, then searches the rows without regard to case. The
// returned pointer leads into the constant table and stays valid; null means that no key has this
// name.
const KeyRow* row_named(std::string_view name) {
    for (const Alias& a : aliases) {
        if (same_letters(a.alias, name)) {
            name = a.name;
            break;
        }
    }
    for (const KeyRow& row : key_rows) {
        // Rows without a name are passed over, otherwise an empty name would match the first of
        // them, the 1 key.
        if (!row.name.empty() && same_letters(row.name, name)) {
            return &row;
        }
    }
    return nullptr;
}

// The key whose plain or shifted value types `c`, main block first, and
// whether Shift is what makes it.
struct KeyForCharacter {
    const KeyRow* row;
    bool shifted;
};
// Compares low bytes only, first the plain and then the shifted value of each row. '+' is found in
// the '=' row, whose shifted value 0D2Bh ends in 2Bh, and comes back with `shifted` set.
std::optional<KeyForCharacter> row_typing(char c) {
    for (const KeyRow& row : key_rows) {
        if (row.label == '\0') {
            continue;
        }
        if ((row.plain & 0xFF) == static_cast<unsigned char>(c)) {
            return KeyForCharacter{&row, false};
        }
        if ((row.shift & 0xFF) == static_cast<unsigned char>(c)) {
            return KeyForCharacter{&row, true};
        }
    }
    return std::nullopt;
}

// Only one column is used when several modifiers are held: Alt wins over Ctrl, and Ctrl over
// Shift. Ctrl-Shift-A therefore gives the Ctrl value 1E01h.
std::optional<std::uint16_t> value_of(const KeyRow& row, KeyModifiers m) {
    std::uint16_t v = row.plain;
    if (m.alt) {
        v = row.alt;
    } else if (m.ctrl) {
        v = row.ctrl;
    } else if (m.shift) {
        v = row.shift;
    }
    // Only Ctrl-2 stores a zero character with a scan code of its own; every
    // other zero is "no key".
    if (v == 0) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

std::optional<std::uint16_t> key_value_for(char label, KeyModifiers modifiers) {
    const auto found = row_typing(label);
    if (!found) {
        return std::nullopt;
    }
    // Adds the Shift that the character itself implies, so '+' gives 0D2Bh without the caller
    // asking for Shift. With Ctrl as well, the '=' row's Ctrl column is used, which is zero, and
    // the result is empty.
    if (found->shifted) {
        modifiers.shift = true;
    }
    return value_of(*found->row, modifiers);
}

// Strips modifier prefixes in whatever order and case they come, then tries the rest as Break, as
// a key name and finally as a single character. "ctrl-alt-del" sets both modifiers, and the Alt
// column of Del is zero, so it yields nothing.
std::optional<std::uint16_t> named_key(std::string_view name) {
    KeyModifiers modifiers;
    for (;;) {
        // Each test asks for at least one character after the prefix, so a name is never stripped
        // to nothing. "Ctrl--" loses its first five characters and leaves "-", which gives 0C1Fh.
        if (name.size() > 6 && same_letters(name.substr(0, 6), "Shift-")) {
            modifiers.shift = true;
            name.remove_prefix(6);
        } else if (name.size() > 5 && same_letters(name.substr(0, 5), "Ctrl-")) {
            modifiers.ctrl = true;
            name.remove_prefix(5);
        } else if (name.size() > 4 && same_letters(name.substr(0, 4), "Alt-")) {
            modifiers.alt = true;
            name.remove_prefix(4);
        } else {
            break;
        }
    }
    // Break has no table row because its value is zero, which the table reads as no key. The
    // result here is an optional that holds 0000h, so callers must test whether there is a value,
    // not whether it is non-zero.
    if (modifiers.ctrl && !modifiers.alt && same_letters(name, "Break")) {
        return std::uint16_t{0x0000};
    }
    if (const KeyRow* row = row_named(name)) {
        // A name that is found settles the matter, even when the combination stores nothing and
        // the result is empty.
        return value_of(*row, modifiers);
    }
    if (name.size() == 1) {
        const bool plain = !modifiers.shift && !modifiers.ctrl && !modifiers.alt;
        if (plain) {
            // Without modifiers the character goes through the full character lookup, so "A" gives
            // 1E41h, and control characters and bytes from 80h up work too.
            return key_for_character(static_cast<unsigned char>(name[0]));
        }
        // With modifiers a letter names its key whatever its case.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        return key_value_for(c, modifiers);
    }
    return std::nullopt;
}

// Finds a key press that stores `c`. The cases come before the Ctrl-letter range because some
// codes have a key of their own: 08h is Backspace at 0E08h, where the range would give Ctrl-H at
// 2308h. The same holds for Tab, Ctrl-Enter and Enter.
std::optional<std::uint16_t> key_for_character(unsigned char c) {
    switch (c) {
        case 0x00:
            return std::uint16_t{0x0300};
        case 0x08:
            return std::uint16_t{0x0E08};
        case 0x09:
            return std::uint16_t{0x0F09};
        case 0x0A:
            return std::uint16_t{0x1C0A};
        case 0x0D:
            return std::uint16_t{0x1C0D};
        case 0x1B:
            return std::uint16_t{0x011B};
        case 0x1C:
            return std::uint16_t{0x2B1C};
        case 0x1D:
            return std::uint16_t{0x1B1D};
        case 0x1E:
            return std::uint16_t{0x071E};
        case 0x1F:
            return std::uint16_t{0x0C1F};
        case 0x7F:
            return std::uint16_t{0x0E7F};
        default:
            break;
    }
    // Control codes 1 to 26 match the letters in order: 03h becomes 'c', and its Ctrl value is
    // 2E03h.
    if (c >= 0x01 && c <= 0x1A) {
        return key_value_for(static_cast<char>('a' + c - 1), KeyModifiers{false, true, false});
    }
    if (c >= 0x80) {
        return static_cast<std::uint16_t>(c);  // an Alt-keypad entry: scan code 0
    }
    // What remains is 20h to 7Eh, the printable ASCII characters, looked up with no modifier held;
    // the lookup adds Shift where needed.
    return key_value_for(static_cast<char>(c), KeyModifiers{});
}

// Gives the value as a program that knows only the older keyboard would expect it, or nothing when
// that keyboard had no such key.
std::optional<std::uint16_t> standard_form(std::uint16_t stored) {
    const auto scan = static_cast<std::uint8_t>(stored >> 8);
    const auto character = static_cast<std::uint8_t>(stored);
    // This test has to stand before the limit below, which E0h also exceeds. E02Fh becomes 352Fh,
    // E00Dh becomes 1C0Dh and E00Ah becomes 1C0Ah.
    if (scan == 0xE0) {
        // The keypad's Enter and slash come back as the main block's.
        return static_cast<std::uint16_t>((character == 0x2F ? 0x3500 : 0x1C00) | character);
    }
    // Scan code 84h itself, Ctrl-PgUp, is still let through.
    if (scan > 0x84) {
        return std::nullopt;  // F11, F12 and the enhanced Ctrl and Alt keys
    }
    // F0h in the low byte marks combinations that have no older form, such as Alt-[ at 1AF0h,
    // unless the scan code is zero and the byte is a real character.
    if (character == 0xF0) {
        if (scan == 0) {
            return stored;  // the character F0h typed on the keypad
        }
        return std::nullopt;
    }
    // The grey cursor keys lose their E0h mark and look like the keypad's: 48E0h, the grey Up key,
    // becomes 4800h. With scan code 0, E0h is a typed character and stays.
    if (character == 0xE0 && scan != 0) {
        return static_cast<std::uint16_t>(stored & 0xFF00);
    }
    return stored;
}

// Clears only the F0h mark, so 1AF0h becomes 1A00h and 4CF0h becomes 4C00h. The E0h of the grey
// keys stays, which lets a caller tell them from the keypad, and 00F0h stays as a typed character.
std::uint16_t extended_form(std::uint16_t stored) {
    if ((stored & 0xFF) == 0xF0 && (stored & 0xFF00) != 0) {
        return static_cast<std::uint16_t>(stored & 0xFF00);
    }
    return stored;
}

}  // namespace pc
