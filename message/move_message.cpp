#include "message/move_message.h"

#include "message/show_message.h"
#include "message/text_output.h"
#include "platform/registers.h"
#include "resident/own_block.h"

namespace quorvel {
namespace {

std::uint8_t byte_minus_one(std::uint8_t value) {
    return static_cast<std::uint8_t>(value - 1);
}
std::uint8_t byte_plus_one(std::uint8_t value) {
    return static_cast<std::uint8_t>(value + 1);
}

// After a draw that reached an edge; the new colour shows from the next draw.
void edge_colour(const ResidentBlock& b) {
    if (any_flag(b, move_option::colour_var_on_edge)) {
        random_colour();
    } else if (any_flag(b, move_option::colour_seq_on_edge)) {
        next_colour();
    }
}

void move_up(ResidentBlock& b) {
    if (b.msg_row != 0) {
        b.msg_row = byte_minus_one(b.msg_row);
        return;
    }
    b.msg_row = b.max_row;
    if (any_flag(b, move_option::place_seq_on_edge)) {
        if (b.msg_column != 0) {
            b.msg_column = byte_minus_one(b.msg_column);
            edge_colour(b);
            return;
        }
        // At column 0 the sweep slides off the left edge, one character per
        // top edge, and restarts at the bottom right once nothing is left.
        b.scroll_offset = static_cast<std::uint16_t>(b.scroll_offset + 1);
        if (b.scroll_offset < b.expanded_last) {
            edge_colour(b);
            return;
        }
        b.msg_row = b.max_row;
        b.msg_column = b.max_column;
        b.scroll_offset = 0;
    }
    if (any_flag(b, move_option::place_var_on_edge)) {
        b.msg_column = random_upto(b.max_column);
    }
    edge_colour(b);
}

void move_down(ResidentBlock& b) {
    const std::uint8_t row = byte_plus_one(b.msg_row);
    if (row <= b.max_row) {
        b.msg_row = row;
        return;
    }
    b.msg_row = 0;
    if (any_flag(b, move_option::place_seq_on_edge)) {
        b.msg_column = byte_plus_one(b.msg_column);
        if (b.msg_column > b.max_column) {
            b.msg_column = 0;
        }
    }
    if (any_flag(b, move_option::place_var_on_edge)) {
        b.msg_column = random_upto(b.max_column);
    }
    edge_colour(b);
}

void move_left(ResidentBlock& b) {
    if (b.msg_column != 0) {
        b.msg_column = byte_minus_one(b.msg_column);
        return;
    }
    // Column 0: the message slides off the left edge one character per draw.
    b.scroll_offset = static_cast<std::uint16_t>(b.scroll_offset + 1);
    if (b.scroll_offset < b.expanded_last) {
        return;
    }
    b.msg_column = b.max_column;
    b.scroll_offset = 0;
    if (any_flag(b, move_option::place_seq_on_edge)) {
        b.msg_row = b.msg_row != 0 ? byte_minus_one(b.msg_row) : b.max_row;
    }
    if (any_flag(b, move_option::place_var_on_edge)) {
        b.msg_row = random_upto(b.max_row);
    }
    edge_colour(b);
}

void move_right(ResidentBlock& b) {
    if (b.scroll_offset != 0) {
        // The message grows out of the left edge one character per draw.
        b.scroll_offset = static_cast<std::uint16_t>(b.scroll_offset - 1);
        return;
    }
    b.msg_column = byte_plus_one(b.msg_column);
    if (b.msg_column <= b.max_column) {
        return;
    }
    // Past the right edge it re-enters at column 0 showing its last character.
    // An empty message has no last character: left at FFFFh, the count would
    // hide a message set later for 65535 draws.
    b.msg_column = 0;
    b.scroll_offset = b.expanded_last == 0 ? 0 : static_cast<std::uint16_t>(b.expanded_last - 1);
    if (any_flag(b, move_option::place_seq_on_edge)) {
        b.msg_row = byte_plus_one(b.msg_row);
        if (b.msg_row > b.max_row) {
            b.msg_row = 0;
        }
    }
    if (any_flag(b, move_option::place_var_on_edge)) {
        b.msg_row = random_upto(b.max_row);
    }
    edge_colour(b);
}

}  // namespace

void move_message() {
    ResidentBlock& b = own_block();
    b.move_phase ^= 0x01;
    if ((b.move_phase & 0x01) == 0) {
        erase_text();
        return;
    }

    // Random places of this draw only; msg_row and msg_column stay.
    std::uint8_t row = b.msg_row;
    std::uint8_t column = b.msg_column;
    if (any_flag(b, move_option::column_every_time)) {
        column = random_upto(b.max_column);
    }
    if (any_flag(b, move_option::row_every_time)) {
        row = random_upto(b.max_row);
    }
    if (any_flag(b, move_option::colour_every_time)) {
        random_colour();
    }
    if (any_flag(b, move_option::colour_increment)) {
        next_colour();
    }

    show_message(platform::make_word(row, column));
    const std::uint8_t direction = b.move_direction;
    if (direction & direction_up) {
        move_up(b);
    } else if (direction & direction_down) {
        move_down(b);
    } else if (direction & direction_left) {
        move_left(b);
    } else if (direction & direction_right) {
        move_right(b);
    }
}

}  // namespace quorvel
