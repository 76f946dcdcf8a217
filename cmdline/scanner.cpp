#include "cmdline/scanner.h"

#include "cmdline/exits.h"
#include "cmdline/messages.h"
#include "cmdline/options.h"
#include "cmdline/program_start.h"
#include "cmdline/remove_resident.h"
#include "cmdline/scanner_parts.h"
#include "cmdline/tail.h"
#include "resident/own_block.h"

namespace quorvel {

namespace {

// One bit for each byte of the prefix's second half, where the tail lies.
std::uint8_t hidden_bits[16] = {};

bool is_digit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

}  // namespace

void hide_in_echo(std::uint16_t position) {
    // Positions outside the prefix's second half are ignored, which keeps the index inside the 16
    // bytes. Position 8Bh gives bit 11, so byte 1, mask 08h.
    if (position >= 0x80 && position < prefix_size) {
        const std::uint16_t bit = static_cast<std::uint16_t>(position - 0x80);
        hidden_bits[bit >> 3] =
            static_cast<std::uint8_t>(hidden_bits[bit >> 3] | (1u << (bit & 7)));
    }
}

bool hidden_in_echo(std::uint16_t position) {
    if (position < 0x80 || position >= prefix_size) {
        return false;
    }
    const std::uint16_t bit = static_cast<std::uint16_t>(position - 0x80);
    return (hidden_bits[bit >> 3] & (1u << (bit & 7))) != 0;
}

void clear_hidden_in_echo() {
    for (std::uint8_t& bits : hidden_bits) {
        bits = 0;
    }
}

Decimal read_decimal(std::uint16_t position) {
    // Blanks and tabs are skipped only in front of the number; behind the first digit they end it.
    while (tail_byte(position) == blank || tail_byte(position) == tab) {
        ++position;
    }
    std::uint8_t byte = tail_byte(position);
    if (!is_digit(byte)) {
        // Only `found` tells this from a real 0, since `fits` stays true.
        return Decimal{0, false, true, position};
    }
    Decimal n{static_cast<std::uint32_t>(byte - '0'), true, true,
              static_cast<std::uint16_t>(position + 1)};
    for (;;) {
        byte = tail_byte(n.position);
        // Commas are dropped wherever they follow the first digit: "1,000" reads as 1000, but
        // "10,20" reads as 1020, and a trailing comma is consumed too.
        if (byte == ',') {
            ++n.position;
            continue;
        }
        if (!is_digit(byte)) {
            return n;
        }
        ++n.position;
        // A number beyond 32 bits is kept as "does not fit" rather than
        // wrapped round, so that no option takes a value it was not given.
        const std::uint32_t digit = static_cast<std::uint32_t>(byte - '0');
        // Tested before multiplying, as the product itself could wrap. With 429496729 so far, a 5
        // still fits (4294967295), while a 6 lowers the limit to 429496728 and is refused. Later
        // digits are still consumed, so the position ends up behind the whole number.
        if (!n.fits || n.value > (0xFFFFFFFFu - digit) / 10u) {
            n.fits = false;
        } else {
            n.value = n.value * 10u + digit;
        }
    }
}

void first_copy_only(std::uint16_t error_point) {
    if (transient().first_copy_segment != 0) {
        error_exit(first_copy_only_message, Echo::command_line, error_point);
    }
}

void option_error(const char* message, std::uint16_t error_point) {
    error_exit(message, Echo::command_line, error_point);
}

void scan_options(std::uint16_t position) {
    clear_hidden_in_echo();
    for (;;) {
        const std::uint8_t byte = tail_byte(position);
        ++position;
        if (byte == carriage_return) {
            end_of_options();
        }
        // Control characters, the blank and every byte from 80h up separate options.
        if (static_cast<std::int8_t>(byte) <= 0x20) {
            continue;
        }
        switch (upper_case(byte)) {
            case 'B':
                position = option_blank_area(position);
                break;
            case 'D':
                position = option_display(position);
                break;
            case 'R':
                position = option_row_or_reserve(position);
                break;
            case 'F':
                position = option_file_path(position);
                break;
            case 'P':
                position = option_pattern(position);
                break;
            case 'W':
                position = option_words(position);
                break;
            case 'G':
                position = option_go(position);
                break;
            case '-':
                position = option_flag(position, Switch::off);
                break;
            case '+':
                position = option_flag(position, Switch::on);
                break;
            case 'U':
                position = option_update(position);
                break;
            case 'S':
                position = option_save_place(position);
                break;
            case 'L':
                position = option_keep_low(position);
                break;
            case 'H':
                break;
            case 'T':
                position = option_time(position);
                break;
            case 'C':
                position = option_clear_delay(position);
                break;
            case 'M':
                position = option_menu_keys(position);
                break;
            case 'A':
                position = option_attributes(position);
                break;
            case 'I':
                position = option_interval(position);
                break;
            case 'Y':
                position = option_your_day(position);
                break;
            case 'Z':
                position = option_power(position);
                break;
            case 'X':
                option_remove(position);
            default:
                option_error(unknown_parameter_message, position);
        }
    }
}

}  // namespace quorvel
