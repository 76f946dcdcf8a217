#pragma once
// The key values of a 101-key keyboard as the BIOS stores them in its key
// buffer: scan code in the high byte, character in the low byte. The grey
// cursor block carries E0h as its character; combinations that only the
// enhanced keyboard has and whose scan code an 84-key keyboard also knows
// carry F0h. The standard read (function 00h) hides both, the extended read
// (function 10h) shows the keys with their E0h characters.

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The value stored in the buffer for the key labelled `label` (its
// unshifted character: 'a', '1', '[', ' '; an upper-case letter or a shifted
// symbol implies Shift) with the given modifiers held. Alt wins over Ctrl,
// Ctrl over Shift, as in the BIOS. Empty when the combination gives no key.
std::optional<std::uint16_t> key_value_for(char label, KeyModifiers modifiers);

// A key by name, case-insensitive: "Enter", "Esc", "Tab", "Backspace",
// "Space", the keypad's "Left".."Del" (Num Lock off), "Keypad0".."Keypad9"
// (Num Lock on), "Keypad+", "Keypad-", "Keypad*", "Keypad/", "KeypadEnter",
// "Keypad5", "F1".."F12", the cursor block "GreyLeft".."GreyDel", a single
// character, and any of these after "Shift-", "Ctrl-" or "Alt-" ("Alt-X",
// "Shift-Tab", "Ctrl-Left", "Alt-1"). Also "Ctrl-Break".
std::optional<std::uint16_t> named_key(std::string_view name);

// The key to press to type the character `c`: printable characters with
// Shift where needed, the control characters as Enter, Tab, Esc, Backspace or
// Ctrl-letter, and characters from 80h as the BIOS stores an Alt-keypad entry
// (scan code 0).
std::optional<std::uint16_t> key_for_character(unsigned char c);

// What the standard read (function 00h) makes of a stored value; empty when it
// discards the key because an 84-key keyboard has none like it.
std::optional<std::uint16_t> standard_form(std::uint16_t stored);
// What the extended read (function 10h) makes of a stored value.
std::uint16_t extended_form(std::uint16_t stored);

}  // namespace pc
