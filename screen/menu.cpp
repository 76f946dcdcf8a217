#include "screen/menu.h"

#include "message/text_output.h"
#include "platform/bios.h"
#include "resident/own_block.h"
#include "resident/word_field.h"
#include "screen/extended_key.h"
#include "screen/key_read.h"

namespace quorvel {
namespace {

constexpr std::uint8_t top_row_cells = 80;
constexpr std::uint8_t editor_last_column = 79;
constexpr std::uint8_t message_last_index = sizeof(ResidentBlock::message_text) - 1;
constexpr std::uint8_t scan_left = 0x4B;
constexpr std::uint8_t scan_right = 0x4D;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t enter = 0x0D;
constexpr std::uint8_t space = 0x20;
constexpr std::uint8_t erased_cell_attribute = 0x07;

std::uint8_t character_of(std::uint16_t key) {
    return platform::Registers::low(key);
}
std::uint8_t scan_of(std::uint16_t key) {
    return platform::Registers::high(key);
}

void show_with_rest_of_row_blank(const std::uint8_t* text) {
    set_flag(own_block(), out_flag::clear_to_eol);
    put_text(text);
}

}  // namespace

void save_top_row() {
    ResidentBlock& b = own_block();
    for (std::uint8_t column = 0; column < top_row_cells; ++column) {
        set_cursor(column);
        store_word_at(b.line_save + 2 * column, platform::bios_read_cell(output_page()));
    }
}

void restore_top_row() {
    ResidentBlock& b = own_block();
    for (std::uint8_t column = 0; column < top_row_cells; ++column) {
        set_cursor(column);
        platform::bios_write_cell(output_page(), b.line_save[2 * column],
                                  b.line_save[2 * column + 1], 1);
    }
}

void run_menu() {
    ResidentBlock& b = own_block();
    for (;;) {
        show_with_rest_of_row_blank(b.menu_line);
        for (;;) {
            const std::uint16_t key = read_key();
            // The whole key first, so that an extended hot key is recognised.
            if (key == b.hotkey) {
                return;
            }
            const std::uint8_t character = character_of(key);
            // Skipped before the character tests, so the low byte of an extended key is not taken
            // for Esc or a letter.
            if (is_extended_key(key)) {
                continue;
            }
            if (character == escape_character) {
                return;
            }
            const std::uint8_t choice = to_upper(character);
            if (choice == 'D') {
                edit_message();
                // Leaves only the inner loop, so the menu line is drawn again over the edited
                // message.
                break;
            }
            if (choice == 'C') {
                // The scan byte stays and the character becomes a capital C, so the hook needs one
                // case for both letter cases: 2E63h turns into 2E43h.
                b.last_key = platform::make_word(scan_of(b.last_key), menu_clear_character);
                return;
            }
        }
    }
}

// Each change goes straight into message_text, so nothing is left to undo; Esc lies below the
// space and is ignored here.
void edit_message() {
    ResidentBlock& b = own_block();
    b.expand_flags = 0;
    set_flag(b, out_flag::clear_to_eol);
    const TextEnd end = put_text_end(b.message_text);
    // The column on the row and the index in the text move together; swap
    // and bell bytes take no cell, so the index may run ahead of the column.
    std::uint8_t column = platform::Registers::low(end.position);
    std::uint8_t index = static_cast<std::uint8_t>(end.text - b.message_text);

    for (;;) {
        set_cursor(column);
        const std::uint16_t key = read_key();
        const std::uint8_t character = character_of(key);
        if (is_extended_key(key)) {
            // Both are tested because they can differ: after one leading bell byte the index is 1
            // at column 0. A step below zero would wrap to 255.
            if (scan_of(key) == scan_left && column > 0 && index > 0) {
                --column;
                --index;
            } else if (scan_of(key) == scan_right && b.message_text[index] != 0 &&
                       index < message_last_index) {
                ++column;
                ++index;
            }
            continue;
        }
        if (character == backspace) {
            if (column > 0 && index > 0) {
                --column;
                put_cell(column, space, erased_cell_attribute);
                --index;
                // The new zero ends the text at the cursor, so whatever followed it in the message
                // is dropped too.
                b.message_text[index] = 0;
            }
            continue;
        }
        if (character == enter) {
            if (column == 0 && index < message_last_index) {
                // Never an empty message: a single space stands for none.
                b.message_text[index] = space;
                b.message_text[index + 1] = 0;
            }
            return;
        }
        // The last character goes to column 78, and the cursor may then rest on 79. The index
        // stops one short of the array's end, which leaves room for the zero written after each
        // character.
        if (character >= space && column < editor_last_column && index < message_last_index) {
            put_cell(column, character, b.text_attr);
            b.message_text[index] = character;
            ++index;
            b.message_text[index] = 0;
            ++column;
        }
    }
}

}  // namespace quorvel
