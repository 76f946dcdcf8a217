#include "message/text_output.h"

namespace quorvel {

void put_text_at(const std::uint8_t* text, std::uint16_t position) {
    (void)text;
    (void)position;
}
void put_text(const std::uint8_t* text) { (void)text; }
TextEnd put_text_end(const std::uint8_t* text) { return TextEnd{text, 0}; }
void erase_text() {}
void put_cell(std::uint16_t position, std::uint8_t character, std::uint8_t attribute) {
    (void)position;
    (void)character;
    (void)attribute;
}
void save_cursor() {}
void set_cursor(std::uint16_t position) { (void)position; }
void set_cursor_absolute(std::uint16_t screen_position) { (void)screen_position; }
std::uint8_t to_upper(std::uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') ? static_cast<std::uint8_t>(byte - 0x20) : byte;
}
void chirp() {}

}  // namespace quorvel
