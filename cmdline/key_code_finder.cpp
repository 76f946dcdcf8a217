/*
 * Reads one key combination from the BIOS, shows its 16-bit code as a decimal number behind "M"
 * and, when a resident copy exists, offers to store the code there. The number is written into a
 * local message text by format_decimal, which is also open to other callers. The transient block
 * supplies the resident copy's segment and the choice between hot key and Clear key. Every path
 * ends the program through message_exit.
 */
#include "cmdline/key_code_finder.h"

#include <cstddef>

#include "cmdline/exits.h"
#include "platform/bios.h"
#include "resident/own_block.h"

namespace quorvel {

namespace {

constexpr std::uint16_t standard_read = 0x0000;
// BIOS function 10h also reports the keys added by the 101-key keyboard, such as F11, which
// function 00h leaves out.
constexpr std::uint16_t extended_read = 0x1000;

constexpr char ask_text[] =
    "\r\n"
    "Type any key combination and I will tell you\r\n"
    "what code you need as the menu hot key:\r\n"
    "(If your hardware/software combination can use the\r\n"
    "101 key keyboard's extra keys, type the space bar now.)\r\n$";
constexpr char extended_text[] = "\r\nNow a key combination specific to your keyboard\r\n$";
constexpr char send_hotkey_text[] =
    "Type <ntr> to send this new hot key to memory resident copy.\r\n$";
constexpr char send_clear_key_text[] =
    "Type <space> to send this as the key used by Clear in menu.\r\n$";
constexpr char sent_text[] = "\r\nsent\r\n$";
constexpr char bye_text[] = "bye\r\n$";

// The low byte of a BIOS key word is the character, the high byte the scan code. Enter is 1C0Dh,
// so its character is 0Dh.
std::uint8_t character_of(std::uint16_t key) {
    return static_cast<std::uint8_t>(key);
}

}  // namespace

void format_decimal(std::uint16_t value, std::uint8_t width, std::uint8_t* place) {
    // The divisor starts at the weight of the first figure. With width 3 the value must stay below
    // 1000, or the first quotient passes 9 and gives a character that is no digit. No terminator
    // is written.
    std::uint16_t divisor = width == 3 ? 100 : 10000;
    bool figure_seen = false;
    for (std::uint8_t i = 0; i < width; ++i) {
        const auto digit = static_cast<std::uint8_t>(value / divisor);
        value = static_cast<std::uint16_t>(value % divisor);
        // Once a nonzero digit has appeared, later zeros are printed: 7181 in width 5 gives "
        // 7181", and 100 in width 3 gives "100".
        figure_seen = figure_seen || digit != 0;
        place[i] = figure_seen ? static_cast<std::uint8_t>('0' + digit) : std::uint8_t{' '};
        divisor = static_cast<std::uint16_t>(divisor / 10);
    }
    if (!figure_seen) {
        place[width - 1] = '0';
    }
}

void key_code_finder() {
    print_message(ask_text);
    std::uint16_t key = platform::bios_read_key(standard_read);
    // A space asks for the extended read and is never taken as the answer, so a combination whose
    // character is a space cannot be reported. Further spaces repeat the prompt.
    while (character_of(key) == ' ') {
        print_message(extended_text);
        key = platform::bios_read_key(extended_read);
    }

    char result[] = "\r\nYou need\r\nM?????\r\n$";
    // CR LF, "You need", CR LF and "M" fill offsets 0 to 12. Behind the five figures come CR, LF,
    // "$" and the final zero, the 4 in the check below.
    constexpr std::size_t number_at = 13;
    static_assert(sizeof result == number_at + 5 + 4);
    format_decimal(key, 5, reinterpret_cast<std::uint8_t*>(result + number_at));

    const TransientBlock& t = transient();
    // Segment 0 means that no resident copy was found, so the number is shown and nothing is
    // offered.
    if (t.first_copy_segment == 0) {
        message_exit(result);
    }
    const bool hotkey_mode = t.finder_mode != finder_clear_key;
    print_message(result);
    print_message(hotkey_mode ? send_hotkey_text : send_clear_key_text);

    const std::uint8_t answer =
        character_of(platform::bios_read_key(own_block().key_read_function));
    if (hotkey_mode && answer == '\r') {
        // What is stored is `key`, the combination found before, not the answer just typed. The
        // offset comes from this program's ResidentBlock, so the resident copy must have the same
        // layout.
        platform::far_write16(
            platform::FarPointer::at(t.first_copy_segment, offsetof(ResidentBlock, hotkey)), key);
        message_exit(sent_text);
    }
    if (!hotkey_mode && answer == ' ') {
        platform::far_write16(
            platform::FarPointer::at(t.first_copy_segment, offsetof(ResidentBlock, clear_key)),
            key);
        message_exit(sent_text);
    }
    // Reached by any other answer, including Enter in Clear-key mode and a space in hot-key mode;
    // the resident copy keeps its old key.
    message_exit(bye_text);
}

}  // namespace quorvel
