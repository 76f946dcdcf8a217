#pragma once
// Screen text output, cursor and the short beep: every line of resident screen
// output passes through these. Positions are words, row high and column low,
// relative to the origin (column_origin, row_origin) unless named absolute.
// Texts are zero-terminated; byte 01h swaps text_attr and alt_attr, byte 07h
// rings the bell; neither takes a cell.

#include <cstdint>

namespace quorvel {

struct TextEnd {
    const std::uint8_t* text;  // at the terminating zero, or at the last character written
    std::uint16_t position;    // same row, column out_end_column
};

void put_text_at(const std::uint8_t* text, std::uint16_t position);
void put_text(const std::uint8_t* text);
TextEnd put_text_end(const std::uint8_t* text);
void erase_text();
void put_cell(std::uint16_t position, std::uint8_t character, std::uint8_t attribute);
// The page text goes to: page 0 while a switched graphics mode is blank.
std::uint8_t output_page();
void save_cursor();
void set_cursor(std::uint16_t position);
void set_cursor_absolute(std::uint16_t screen_position);
std::uint8_t to_upper(std::uint8_t byte);
void chirp();

}  // namespace quorvel
