// G: the direction of the moving message, its place and its colour letters.

#include "cmdline/messages.h"
#include "cmdline/options.h"
#include "cmdline/scanner_parts.h"
#include "cmdline/tail.h"
#include "resident/own_block.h"

namespace quorvel {

// Turns up to three letters of the tail, for direction, place and colour, into a direction and a
// set of move bits. The letters are read strictly in that order, and each one used moves position
// on by one. Both results are kept in locals and reach the block only after the last letter. Thus
// RVI gives direction_right with place_var_on_edge and colour_increment, and returns a position
// three higher.
std::uint16_t option_go(std::uint16_t position) {
    std::uint8_t direction = 0;
    move_option::F bits{0};
    const std::uint8_t first = upper_case(tail_byte(position++));
    switch (first) {
        case 'U':
            direction = direction_up;
            break;
        case 'D':
            direction = direction_down;
            break;
        case 'L':
            direction = direction_left;
            break;
        case 'R':
            direction = direction_right;
            break;
        case 'E':
            direction = direction_none;
            // With no line of travel both coordinates need a new choice, so both bits go in here;
            // a place letter V or E after this adds nothing.
            bits = move_option::column_every_time | move_option::row_every_time;
            break;
        default:
            option_error(go_direction_message, position);
    }
    const bool vertical = direction == direction_up || direction == direction_down;
    const bool sideways = direction == direction_left || direction == direction_right;

    bool done = false;
    const std::uint8_t place = upper_case(tail_byte(position));
    // A blank or a control byte ends the option: position stays on it, and no colour is looked
    // for.
    if (place <= blank) {
        done = true;
    } else {
        ++position;
        switch (place) {
            case '=':
                break;
            case 'V':
                if (direction != direction_none) {
                    bits |= move_option::place_var_on_edge;
                }
                break;
            case 'E':
                if (vertical) {
                    // The coordinate across the movement is the one to vary: UE sets the column
                    // bit, RE the row bit.
                    bits |= move_option::column_every_time;
                } else if (sideways) {
                    bits |= move_option::row_every_time;
                }
                break;
            case 'S':
                bits |= move_option::place_seq_on_edge;
                break;
            default:
                option_error(go_place_message, position);
        }
    }

    if (!done) {
        const std::uint8_t colour = upper_case(tail_byte(position));
        if (colour > blank) {
            ++position;
            switch (colour) {
                case 'V':
                    bits |= move_option::colour_var_on_edge;
                    break;
                case 'S':
                    bits |= move_option::colour_seq_on_edge;
                    break;
                case 'E':
                    bits |= move_option::colour_every_time;
                    break;
                case 'I':
                    bits |= move_option::colour_increment;
                    break;
                default:
                    option_error(go_colour_message, position);
            }
        }
    }

    ResidentBlock& b = own_block();
    set_only(b, bits);
    b.move_direction = direction;
    transient().changed_a |= changed::go;
    return position;
}

}  // namespace quorvel
