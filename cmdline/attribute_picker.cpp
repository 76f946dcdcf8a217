/*
 * Runs an interactive box on the screen in which the cursor keys change a text attribute and the
 * box's own position, both kept in the program's own resident block. Setup may first switch a
 * graphic mode to text; after that a loop reads a key, acts on it and redraws only when something
 * changed. Enter copies the row and attribute into an already resident first copy, if there is
 * one, and Esc is the only way out of the loop. The saved video mode and the first copy's segment
 * come from the transient block.
 */
#include "cmdline/attribute_picker.h"

#include <cstddef>

#include "cmdline/exits.h"
#include "cmdline/key_code_finder.h"
#include "message/text_output.h"
#include "platform/bios.h"
#include "resident/own_block.h"
#include "screen/extended_key.h"

namespace quorvel {

namespace {

constexpr std::uint8_t box_columns = 29;
constexpr std::uint8_t box_rows = 11;
// Down stops here, the last step going from 51 to 52. End ignores this limit and the current row
// and goes straight to end_row_origin, so from row 40 it moves the box up.
constexpr std::uint8_t highest_row_origin = 52;
constexpr std::uint8_t end_row_origin = 20;

constexpr std::uint8_t key_enter = 0x0D;
constexpr std::uint8_t key_escape = 0x1B;
// These scan codes overlap with character codes (0x47 is also 'G'), so they are compared only
// after the key is known to be extended.
constexpr std::uint8_t scan_home = 0x47;
constexpr std::uint8_t scan_up = 0x48;
constexpr std::uint8_t scan_left = 0x4B;
constexpr std::uint8_t scan_right = 0x4D;
constexpr std::uint8_t scan_end = 0x4F;
constexpr std::uint8_t scan_down = 0x50;

// Eleven lines of 29 characters in the PC character set, each followed by
// 01h (next line) and the last by 00h.
constexpr char box_template[] =
    "\xC9\xCD  sample text attribute  \xCD\xBB\x01"
    "\xBA"
    "Cursor left/right to change"
    "\xBA\x01"
    "\xBA"
    "attribute value.           "
    "\xBA\x01"
    "\xBA"
    "attribute A???             "
    "\xBA\x01"
    "\xBA"
    "row -???       column !??? "
    "\xBA\x01"
    "\xBA"
    "                           "
    "\xBA\x01"
    "\xBA"
    "<esc> aborts.              "
    "\xBA\x01"
    "\xBA"
    "Scroll Lock ON and up/down/"
    "\xBA\x01"
    "\xBA"
    "left/right to move this.   "
    "\xBA\x01"
    "\xBA"
    " No 1st copy in memory.    "
    "\xBA\x01"
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xBC";
// 11 lines of 30 bytes make 330. The last line's separator is the literal's own terminating zero.
// A line of the wrong length would shift the number fields below.
static_assert(sizeof box_template == box_rows * (box_columns + 1));

constexpr std::size_t line_start(std::size_t line) {
    return line * (box_columns + 1);
}
constexpr std::size_t attribute_at = line_start(3) + 12;
constexpr std::size_t row_at = line_start(4) + 6;
constexpr std::size_t column_at = line_start(4) + 24;

constexpr char send_text[] = "<ntr>: ROw/Attri-> 1st copy";
constexpr char sent_text[] = "1st copy has new ROw/Attri.";
static_assert(sizeof send_text == 28 && sizeof sent_text == 28);

constexpr char graphic_question[] =
    "This is a graphic mode\r\n"
    "Can I change this to display modes?\r\n"
    "Type Y/y for yes.\r\n"
    "I can change it back to your graphic\r\n"
    "mode later.\r\n$";
constexpr char change_back_question[] = "\r\nChange it back to graphic?\r\nType Y/y for yes.\r\n$";
constexpr char no_text[] = "NO\r\n$";
constexpr char bye_text[] = "\r\nBye\r\n$";

// Row in the high byte, column in the low: position(9, 1) is 0x0901, and adding 0x0100 goes one
// row down in the same column.
constexpr std::uint16_t position(std::uint8_t row, std::uint8_t column) {
    return static_cast<std::uint16_t>((row << 8) | column);
}
constexpr std::uint16_t key_line_position = position(9, 1);

const std::uint8_t* bytes(const char* text) {
    return reinterpret_cast<const std::uint8_t*>(text);
}

// The extended test matters because Shift+F6 has scan code 0x59, the same value as 'Y'.
bool is_yes(PickerKey key) {
    return !key.extended && key.code == 'Y';
}

// Redraws the box at the origin in the current attribute; returns where the
// cursor waits for the next key.
std::uint16_t draw() {
    const ResidentBlock& b = own_block();
    std::uint8_t box[sizeof box_template];
    for (std::size_t i = 0; i < sizeof box; ++i) {
        box[i] = static_cast<std::uint8_t>(box_template[i]);
    }
    // The numbers overwrite the three '?' in the local copy, leaving separators and template
    // intact. Row and column are shown counted from 1, so origin 0 appears as 1.
    format_decimal(b.text_attr, 3, box + attribute_at);
    format_decimal(static_cast<std::uint16_t>(b.row_origin + 1), 3, box + row_at);
    format_decimal(static_cast<std::uint16_t>(b.column_origin + 1), 3, box + column_at);

    // In text modes the BIOS teletype call writes characters without changing the attribute, so
    // this clearing is what gives the box its colour and must come before the text.
    platform::bios_clear_window(b.text_attr, b.row_origin, b.column_origin,
                                static_cast<std::uint8_t>(b.row_origin + box_rows - 1),
                                static_cast<std::uint8_t>(b.column_origin + box_columns - 1));
    draw_text_box(box, position(0, 0));
    if (transient().first_copy_segment != 0) {
        draw_text_box(bytes(send_text), key_line_position);
        return key_line_position;
    }
    return position(0, 0);
}

[[noreturn]] void finish() {
    set_cursor(position(0, 0));
    const std::uint8_t saved_mode = transient().picker_saved_mode;
    // Set only when the picker itself left a graphic mode. Any answer but Y keeps the text mode.
    if (saved_mode != no_saved_mode) {
        print_message(change_back_question);
        if (is_yes(read_key_upcased())) {
            platform::bios_set_mode(saved_mode);
        }
    }
    message_exit(bye_text);
}

// Acts on one key; returns true when the box must be drawn again.
bool move_or_recolour(PickerKey key, bool scroll_lock) {
    ResidentBlock& b = own_block();
    if (!key.extended) {
        return false;
    }
    if (!scroll_lock) {
        switch (key.code) {
            case scan_left:
                // The attribute wraps in its byte: left from 0 gives 255, and right from 255 gives
                // 0.
                b.text_attr = static_cast<std::uint8_t>(b.text_attr - 1);
                return true;
            case scan_right:
                b.text_attr = static_cast<std::uint8_t>(b.text_attr + 1);
                return true;
            case scan_home:
                b.text_attr = 0x07;
                return true;
            case scan_end:
                b.text_attr = 0x7F;
                return true;
            default:
                return false;
        }
    }
    switch (key.code) {
        case scan_left:
            if (b.column_origin == 0) {
                return false;
            }
            --b.column_origin;
            return true;
        case scan_right:
            // The box's right edge stays on the screen.
            if (b.column_origin + box_columns > b.max_column) {
                return false;
            }
            ++b.column_origin;
            return true;
        case scan_up:
            if (b.row_origin == 0) {
                return false;
            }
            --b.row_origin;
            return true;
        case scan_down:
            if (b.row_origin >= highest_row_origin) {
                return false;
            }
            ++b.row_origin;
            return true;
        case scan_home:
            if (b.row_origin == 0) {
                return false;
            }
            b.row_origin = 0;
            return true;
        case scan_end:
            b.row_origin = end_row_origin;
            return true;
        default:
            return false;
    }
}

}  // namespace

PickerKey read_key_upcased() {
    const std::uint16_t key = platform::bios_read_key(own_block().key_read_function);
    // An extended key is returned as its scan code from the high byte and is never upcased;
    // otherwise the low byte is the character, so 'y' arrives as 'Y'.
    if (is_extended_key(key)) {
        return PickerKey{static_cast<std::uint8_t>(key >> 8), true};
    }
    return PickerKey{to_upper(static_cast<std::uint8_t>(key)), false};
}

// Bytes 00h and 01h are control codes here and can't be displayed. Each new line starts in the
// column of `start`, not at the screen's left edge.
void draw_text_box(const std::uint8_t* text, std::uint16_t start) {
    std::uint16_t at = start;
    set_cursor(at);
    for (; *text != 0; ++text) {
        if (*text == 0x01) {
            at = static_cast<std::uint16_t>(at + 0x0100);
            set_cursor(at);
        } else {
            platform::bios_teletype(*text, 0, 1);
        }
    }
}

void attribute_picker() {
    ResidentBlock& b = own_block();
    TransientBlock& t = transient();
    const platform::VideoState video = platform::bios_video_state();
    b.video_page = video.page;
    b.max_column = static_cast<std::uint8_t>(video.columns - 1);

    // Cleared first, so that finish() asks about changing back only if a graphic mode is recorded
    // below.
    t.picker_saved_mode = no_saved_mode;
    if (video.mode >= 4 && video.mode <= 6) {
        t.picker_saved_mode = video.mode;
        print_message(graphic_question);
        // Refusing ends the program before the mode is touched or the box drawn.
        if (!is_yes(read_key_upcased())) {
            message_exit(no_text);
        }
        platform::bios_set_mode(3);
    }

    std::uint16_t key_position = draw();
    for (;;) {
        set_cursor(key_position);
        const PickerKey key = read_key_upcased();
        // Read after the key has arrived, so the lock state at that moment decides between moving
        // and recolouring.
        const bool scroll_lock =
            (platform::bios_shift_flags() & platform::bda::scroll_lock_on) != 0;
        if (!key.extended && key.code == key_escape) {
            finish();
        }
        if (!key.extended && key.code == key_enter) {
            if (t.first_copy_segment != 0) {
                // The offsets come from this program's ResidentBlock, so the first copy must have
                // the same layout. The column isn't sent.
                platform::far_write8(platform::FarPointer::at(t.first_copy_segment,
                                                              offsetof(ResidentBlock, row_origin)),
                                     b.row_origin);
                platform::far_write8(platform::FarPointer::at(t.first_copy_segment,
                                                              offsetof(ResidentBlock, text_attr)),
                                     b.text_attr);
                // This confirmation stays until the next redraw, when draw() puts the Enter hint
                // back.
                draw_text_box(bytes(sent_text), key_line_position);
                key_position = key_line_position;
            }
            continue;
        }
        if (move_or_recolour(key, scroll_lock)) {
            key_position = draw();
        }
    }
}

}  // namespace quorvel
