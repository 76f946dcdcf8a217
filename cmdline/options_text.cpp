// D, W and Y: the options that take a text, which keeps its case.

#include "cmdline/messages.h"
#include "cmdline/options.h"
#include "cmdline/scanner_parts.h"
#include "cmdline/tail.h"
#include "platform/bios.h"
#include "resident/own_block.h"
#include "screen/password.h"

namespace quorvel {

namespace {

// Reads the moving message, the password and the birthday text from the tail without changing
// their case. Message and password run up to a tab or the carriage return, so they may contain
// blanks, and a tab lets another option follow. The message and birthday go into the block as they
// stand, while the password goes there only through store_password.
constexpr std::uint16_t longest_message = 78;
constexpr std::uint8_t longest_password = 20;
constexpr std::uint8_t longest_day_text = 25;

bool ends_text(std::uint8_t byte) {
    return byte == tab || byte == carriage_return;
}

// The salt differs from run to run: the tick count and the clock's seconds
// and hundredths at start.
std::uint32_t password_salt() {
    const std::uint32_t count = platform::bios_data_tick_count();
    // The cast comes before the shift, so the shift is done in 32 bits and the high bits are not
    // lost where int has 16.
    return count ^ (static_cast<std::uint32_t>(own_block().dos_seconds) << 8) ^ 0x51750000u;
}

}  // namespace

std::uint16_t option_display(std::uint16_t position) {
    std::uint8_t* text = own_block().message_text;
    std::uint16_t length = 0;
    for (std::uint8_t byte = tail_byte(position); !ends_text(byte); byte = tail_byte(position)) {
        // The byte is stored before the length is tested: a 79th character lands at index 78, the
        // place of the closing zero, and the option is then refused.
        text[length++] = byte;
        ++position;
        if (length > longest_message) {
            option_error(display_message, position);
        }
    }
    text[length] = 0;
    // Flags that stood for the former text must not carry over to the new one.
    own_block().expand_flags = 0;
    transient().changed_a |= changed::display;
    return position;
}

std::uint16_t option_words(std::uint16_t position) {
    first_copy_only(position);
    if (ends_text(tail_byte(position))) {
        option_error(words_message, position + 1);
    }
    // The text is gathered here only long enough to be hashed, and the echo
    // of the tail shows it as stars.
    std::uint8_t words[longest_password];
    std::uint16_t length = 0;
    for (std::uint8_t byte = tail_byte(position); !ends_text(byte); byte = tail_byte(position)) {
        // length goes on counting after the buffer is full, so a password of 21 characters or more
        // is refused below rather than cut to 20.
        if (length < longest_password) {
            words[length] = byte;
        }
        ++length;
        hide_in_echo(position);
        ++position;
    }
    if (length > longest_password) {
        for (std::uint8_t& byte : words) {
            byte = 0;
        }
        option_error(words_message, position);
    }
    // length is between 1 and 20 here, because empty and longer input was turned away above, so
    // the cast loses nothing.
    store_password(own_block().password, words, static_cast<std::uint8_t>(length), password_salt());
    for (std::uint8_t& byte : words) {
        byte = 0;
    }
    return position;
}

std::uint16_t option_your_day(std::uint16_t position) {
    ResidentBlock& b = own_block();
    const Decimal month = read_decimal(position);
    if (!in_range(month, 1, 12)) {
        option_error(month_message, month.position);
    }
    b.birthday_month = static_cast<std::uint8_t>(month.value);
    const Decimal day = read_decimal(month.position);
    if (!in_range(day, 1, 31)) {
        option_error(day_message, day.position);
    }
    b.birthday_day = static_cast<std::uint8_t>(day.value);
    position = day.position;
    // Some text has to follow the day. A blank at this point passes and becomes part of the text;
    // a tab or carriage return does not.
    if (tail_byte(position) < blank) {
        option_error(day_text_message, position);
    }
    std::uint8_t length = 0;
    // At most 25 characters are taken, which leaves index 25 for the zero.
    while (length < longest_day_text && tail_byte(position) >= blank) {
        b.birthday_text[length++] = tail_byte(position++);
    }
    b.birthday_text[length] = 0;
    // end_of_options tests this bit to make the date line again with the new birthday.
    transient().changed_b |= changed::your_day;
    return position;
}

}  // namespace quorvel
