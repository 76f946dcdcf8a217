#include "message/show_message.h"

#include "message/text_output.h"
#include "resident/clock.h"
#include "resident/own_block.h"
#include "resident/word_field.h"

namespace quorvel {
namespace {

constexpr std::uint16_t expansion_limit = 79;
constexpr std::uint16_t template_size = sizeof(ResidentBlock::message_text);
constexpr std::uint16_t date_text_size = sizeof(ResidentBlock::date_text);
constexpr std::uint8_t slash = '/';
constexpr std::uint8_t swap_marker = 0x01;
constexpr std::uint8_t bell = 0x07;
constexpr std::uint8_t blank = ' ';

// Appends bytes to expanded_text. Nothing bounds a single append but the
// expansion's own shape: at most 77 bytes stand before a subcommand, and the
// longest subcommand output (the date line, bounded by its 38-byte field)
// leaves the text well inside its 139 bytes.
// While the text is built, expanded_last holds its length so far (it becomes
// the index of the last byte at the end): the routines below reach the text
// and its length at their fixed places, with no pointer passed around.
// A two-digit number's leading zero: written, or a blank in its place.
enum class LeadingZero : std::uint8_t { shown, blanked };

void put(std::uint8_t byte) {
    ResidentBlock& b = own_block();
    b.expanded_text[b.expanded_last++] = byte;
}

void put_number(std::uint8_t value, LeadingZero zero) {
    ResidentBlock& b = own_block();
    std::uint8_t* at = b.expanded_text + b.expanded_last;
    std::uint8_t* after =
        zero == LeadingZero::blanked ? two_digits_blank(value, at) : two_digits(value, at);
    b.expanded_last = static_cast<std::uint16_t>(b.expanded_last + (after - at));
}

// Clock time: hours above 12 count from 1 pm; 12 and 0 stay as they are, "am".
void put_clock(std::uint16_t hour_minute) {
    std::uint8_t hour = platform::Registers::high(hour_minute);
    std::uint8_t suffix = 'a';
    if (hour > 12) {
        hour = static_cast<std::uint8_t>(hour - 12);
        suffix = 'p';
    }
    put_number(hour, LeadingZero::blanked);
    put(':');
    put_number(platform::Registers::low(hour_minute), LeadingZero::shown);
    put(suffix);
    put('m');
}

// Blank time: a star marks hours past 99, whose tens are no longer a digit.
void put_duration(std::uint16_t hour_minute) {
    std::uint8_t hours = platform::Registers::high(hour_minute);
    if (hours >= 100) {
        put('*');
    }
    put_number(hours, LeadingZero::blanked);
    put(':');
    put_number(platform::Registers::low(hour_minute), LeadingZero::shown);
}

// The subcommands that stand for one byte each.
struct OneByte {
    std::uint8_t subcommand;
    std::uint8_t byte;
};
constexpr OneByte one_byte_subcommands[] = {
    {'a', swap_marker}, {'B', bell}, {':', '|'}, {'(', '<'}, {')', '>'}};

// What a subcommand of one byte stands for: "//" and every byte that names
// no subcommand stand for themselves.
std::uint8_t byte_for(std::uint8_t subcommand) {
    for (const OneByte& one : one_byte_subcommands) {
        if (one.subcommand == subcommand) {
            return one.byte;
        }
    }
    return subcommand;
}

void put_date(const std::uint8_t* date) {
    for (std::uint16_t i = 0; i < date_text_size && date[i] != 0; ++i) {
        put(date[i]);
    }
}

}  // namespace

void expand_message() {
    ResidentBlock& b = own_block();
    const std::uint8_t* source = b.message_text;
    std::uint16_t read = 0;
    // A template without its zero ends at the end of its field.
    auto next_template_byte = [&]() -> std::uint8_t {
        return read < template_size ? source[read++] : 0;
    };

    b.expanded_last = 0;
    for (;;) {
        const std::uint8_t c = next_template_byte();
        put(c);
        if (b.expanded_last >= expansion_limit || c == 0) {
            break;
        }
        if (c != slash) {
            continue;
        }
        --b.expanded_last;  // the slash only introduces the subcommand
        const std::uint8_t s = next_template_byte();
        if (s == 0) {
            break;  // a final slash is dropped
        }
        switch (s) {
            case 't':
                put_clock(read_word_at(&b.clock_minute));
                set_flag(b, expand_flag::expanded_time);
                break;
            case 'd':
                put_date(b.date_text);
                set_flag(b, expand_flag::expanded_date);
                break;
            case 'i':
                put_duration(read_word_at(&b.blank_minutes));
                break;
            case 'I':
                put_duration(read_word_at(&b.total_minutes));
                break;
            case 'T':
                for (int i = 0; i < 8; ++i) {
                    put(blank);
                }
                break;
            case 'b':
                // Removes the last byte stored; with nothing stored it removes nothing.
                if (b.expanded_last > 0) {
                    --b.expanded_last;
                }
                break;
            default:
                put(byte_for(s));
                break;
        }
    }

    const std::uint16_t length = b.expanded_last;
    b.expanded_text[length] = 0;
    // An expansion that stored nothing counts as empty, so that no draw starts
    // in bytes left behind by an earlier text.
    b.expanded_last = length > 0 ? static_cast<std::uint16_t>(length - 1) : 0;
}

void show_message(std::uint16_t position) {
    ResidentBlock& b = own_block();
    if (b.expand_flags == 0) {
        expand_message();
    }
    if (b.scroll_offset < b.expanded_last && b.scroll_offset < sizeof b.expanded_text) {
        put_text_at(b.expanded_text + b.scroll_offset, position);
    }
}

}  // namespace quorvel
