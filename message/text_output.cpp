#include "message/text_output.h"

#include "platform/bios.h"
#include "resident/own_block.h"

namespace quorvel {
namespace {

constexpr std::uint8_t end_of_text = 0x00;
constexpr std::uint8_t swap_marker = 0x01;
constexpr std::uint8_t bell = 0x07;
constexpr std::uint8_t blank = 0x20;

std::uint16_t origin() {
    const ResidentBlock& b = own_block();
    return platform::make_word(b.row_origin, b.column_origin);
}

std::uint16_t position_of(std::uint8_t row, std::uint16_t column) {
    return static_cast<std::uint16_t>((row << 8) + column);
}

void swap_attributes() {
    ResidentBlock& b = own_block();
    const std::uint8_t former_text = b.text_attr;
    b.text_attr = b.alt_attr;
    b.alt_attr = former_text;
}

// The common body of put_text_at, put_text and put_text_end. The column is
// kept wider than a byte so that a start at the last columns cannot wrap.
TextEnd write_text(const std::uint8_t* text, std::uint16_t position) {
    ResidentBlock& b = own_block();
    const std::uint8_t requests = b.out_flags;
    const std::uint8_t row = platform::Registers::high(position);
    std::uint16_t column = platform::Registers::low(position);
    const std::uint8_t* at = text;

    set_cursor(position_of(row, column));
    std::uint8_t attribute = b.text_attr;
    for (;;) {
        const std::uint8_t byte = *at;
        if (byte == end_of_text) {
            break;
        }
        if (byte == swap_marker) {
            swap_attributes();
            attribute = b.text_attr;
            ++at;
            continue;
        }
        if (byte == bell) {
            if (any_flag(b, run_flag::short_beep)) {
                chirp();
            } else {
                platform::bios_teletype(bell, output_page(), attribute);
            }
        } else {
            platform::bios_write_cell(output_page(), byte, attribute, 1);
            ++column;
            if (column > b.max_column) {
                // Cut at the right edge: the text position stays at the last
                // character written.
                break;
            }
        }
        ++at;
        set_cursor(position_of(row, column));
        attribute = b.text_attr;
    }

    b.out_end_column = static_cast<std::uint8_t>(column);
    if (out_flag::clear_to_eol.in(requests)) {
        const std::uint16_t row_end = static_cast<std::uint16_t>(b.max_column + 1);
        // From beyond the right edge there is nothing left to blank; a text
        // that ended at the edge leaves the cursor just past it.
        if (column <= row_end) {
            set_cursor(position_of(row, column));
        }
        if (column < row_end) {
            platform::bios_write_cell(output_page(), blank, attribute,
                                      static_cast<std::uint16_t>(row_end - column));
        }
    }
    b.out_flags = 0;
    return TextEnd{at, position_of(row, static_cast<std::uint8_t>(column))};
}

}  // namespace

// While blanking has switched a graphics mode to text, page 0 is the one
// shown, and video_page keeps the graphics page to go back to: the message
// and the disk messages go where they can be seen.
std::uint8_t output_page() {
    const ResidentBlock& b = own_block();
    return any_flag(b, run_flag::mode_switched) ? 0 : b.video_page;
}

void put_text_at(const std::uint8_t* text, std::uint16_t position) {
    own_block().out_start = position;
    write_text(text, position);
}

void put_text(const std::uint8_t* text) {
    write_text(text, 0);
}

TextEnd put_text_end(const std::uint8_t* text) {
    set_flag(own_block(), out_flag::return_end);
    return write_text(text, 0);
}

void erase_text() {
    const ResidentBlock& b = own_block();
    const std::uint8_t count =
        static_cast<std::uint8_t>(b.out_end_column - platform::Registers::low(b.out_start));
    set_cursor(b.out_start);
    if (count != 0) {
        platform::bios_write_cell(output_page(), blank, platform::Registers::high(b.fill_cell),
                                  count);
    }
}

void put_cell(std::uint16_t position, std::uint8_t character, std::uint8_t attribute) {
    set_cursor(position);
    platform::bios_write_cell(output_page(), character, attribute, 1);
}

void save_cursor() {
    ResidentBlock& b = own_block();
    b.saved_cursor = platform::bios_read_cursor(output_page());
}

void set_cursor(std::uint16_t position) {
    set_cursor_absolute(static_cast<std::uint16_t>(position + origin()));
}

void set_cursor_absolute(std::uint16_t screen_position) {
    platform::bios_set_cursor(output_page(), platform::Registers::high(screen_position),
                              platform::Registers::low(screen_position));
}

std::uint8_t to_upper(std::uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') ? static_cast<std::uint8_t>(byte - 0x20) : byte;
}

// About 896 Hz on the speaker until the BIOS tick count next changes.
void chirp() {
    constexpr std::uint16_t timer_control_port = 0x43;
    constexpr std::uint16_t timer_channel_2_port = 0x42;
    constexpr std::uint16_t speaker_port = 0x61;
    constexpr std::uint8_t channel_2_square_wave = 0xB6;
    constexpr std::uint16_t tone_divisor = 0x0533;
    constexpr std::uint8_t gate_and_speaker = 0x03;

    platform::port_out(timer_control_port, channel_2_square_wave);
    platform::port_out(timer_channel_2_port, platform::Registers::low(tone_divisor));
    platform::port_out(timer_channel_2_port, platform::Registers::high(tone_divisor));
    const std::uint8_t speaker_before = platform::port_in(speaker_port);
    platform::port_out(speaker_port, static_cast<std::uint8_t>(speaker_before | gate_and_speaker));

    // The count is read where the BIOS keeps it: the time-of-day call would
    // take the midnight flag from DOS. Midnight, which sets the count back
    // to 0, changes it like any other tick.
    ResidentBlock& b = own_block();
    const std::uint32_t start = platform::bios_data_tick_count();
    b.chirp_start_low = static_cast<std::uint16_t>(start);
    b.chirp_start_high = static_cast<std::uint16_t>(start >> 16);
    while (platform::bios_data_tick_count() == start) {
    }
    platform::port_out(speaker_port, speaker_before);
}

}  // namespace quorvel
