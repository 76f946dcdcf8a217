#include "screen/blank.h"

#include "message/text_output.h"
#include "platform/bios.h"
#include "resident/brackets.h"
#include "resident/flag_byte.h"
#include "resident/mouse.h"
#include "resident/own_block.h"
#include "screen/disk_save.h"
#include "screen/key_read.h"
#include "screen/menu.h"
#include "screen/plane_keep.h"
#include "screen/save_area.h"
#include "screen/vbe_keep.h"
#include "screen/video_state.h"
#include "screen/xms_save.h"

namespace quorvel {
namespace {

constexpr std::uint8_t keep_memory = 0x80;
constexpr std::uint8_t colour_text_80x25 = 3;
constexpr std::uint16_t monochrome_cursor_lines = 0x0C0D;

bool graphics_mode_to_switch() {
    const ResidentBlock& b = own_block();
    if (any_flag(b, run_flag::keep_video_mode)) {
        return false;
    }
    if (vbe_mode_blanked()) {
        return vbe_picture_keepable();
    }
    return b.adapter_kind == adapter_kind_ega_vga && is_graphics_mode(b.video_mode);
}

// The last step of every blank: the screen counts as blank, and the monitor
// may sleep at once.
void mark_blanked() {
    ResidentBlock& b = own_block();
    b.msg_row = 0;
    set_flag(b, state_flag::blanked);
    power_down_when_due();
}

// Blank minutes go into the total; the pair is taken and cleared as one step,
// since the timer counts it while the screen is blank.
void book_blank_time() {
    ResidentBlock& b = own_block();
    platform::disable_interrupts();
    const std::uint8_t minutes = b.blank_minutes;
    const std::uint8_t hours = b.blank_hours;
    b.blank_minutes = 0;
    b.blank_hours = 0;
    platform::enable_interrupts();

    std::uint16_t total_minutes = static_cast<std::uint16_t>(b.total_minutes + minutes);
    std::uint8_t carry = 0;
    if (total_minutes >= 60) {
        total_minutes = static_cast<std::uint16_t>(total_minutes - 60);
        carry = 1;
    }
    b.total_minutes = static_cast<std::uint8_t>(total_minutes);
    b.total_hours = static_cast<std::uint8_t>(b.total_hours + hours + carry);
}

}  // namespace

// Text mode keeps the area within what the system saves, and the copies are
// faster there than on a graphics buffer. On an EGA or VGA both modes share
// the planes: the area saved in text mode is the part of the picture that
// the blank's text writes reach, and the font plane is kept apart.
void switch_to_text_mode() {
    ResidentBlock& b = own_block();
    if (b.video_page != 0) {
        platform::bios_select_page(0);
    }
    set_flag(b, run_flag::mode_switched);
    keep_font_plane();
    platform::bios_set_mode(static_cast<std::uint8_t>(colour_text_80x25 | keep_memory));
}

void read_video_state() {
    ResidentBlock& b = own_block();
    const platform::VideoState state = platform::bios_video_state();
    b.video_page = state.page;
    b.max_column = static_cast<std::uint8_t>(state.columns - 1);
    if ((state.mode & ~keep_memory) == monochrome_text_mode) {
        platform::bios_set_cursor_shape(monochrome_cursor_lines);
    }
    // An EGA or VGA BIOS reports a mode set with memory kept with bit 80h;
    // the mode is the rest.
    b.video_mode = static_cast<std::uint8_t>(state.mode & ~keep_memory);
    const std::uint8_t rows_minus_one =
        platform::far_read8(platform::bda::field(platform::bda::rows_minus_one));
    if (rows_minus_one != 0) {
        b.max_row = rows_minus_one;
    }
}

void blank_screen() {
    ResidentBlock& b = own_block();
    enter_resident();
    read_video_state();
    save_cursor();
    read_vbe_mode();
    clear_flag(b, vbe_flag::power_down_done);
    const bool switching = graphics_mode_to_switch();
    // Before anything changes a register, the window or a colour.
    if (switching) {
        video_state(save_step);
    }
    // A mode switch is a mode set, after which a driver starts with its
    // cursor hidden, and the mode set that ends the blank starts it so again:
    // the cursor is left to the driver then, and hidden and shown again only
    // around a blank in the program's own mode.
    if (!switching) {
        set_mouse_cursor(MouseCursor::hidden);
    }
    if (vbe_mode_blanked()) {
        // A VESA mode has one page; its view is kept before anything reads
        // the picture through the window.
        b.video_page = 0;
        if (!switching) {
            clear_flag(b, run_flag::blank_request);
            darken_screen();
            mark_blanked();
            leave_resident();
            return;
        }
        keep_vbe_view();
    }
    const bool on_disk = any_flag(b, run_flag::save_to_disk);
    if (switching) {
        switch_to_text_mode();
    }
    clear_flag(b, run_flag::blank_request);
    display_off();
    const bool to_xms = any_flag(b, state_flag::save_to_xms);
    if (to_xms || on_disk) {
        // A failed save shows its message and waits for a key. Busy keeps
        // the idle countdown still meanwhile, and the countdown starts again
        // from the dismissal, so the next attempt comes after the idle time.
        set_flag(b, state_flag::busy);
        // A failed save says so on the top row; in a switched mode the
        // text screen's row is kept in line_save, free while not blank.
        if (switching) {
            save_top_row();
        }
        const bool saved = to_xms ? save_screen_to_xms() : save_screen_to_disk();
        clear_flag(b, state_flag::busy);
        if (!saved) {
            b.idle_countdown = b.idle_reload;
            // The screen stays as it was, and so do its mode and the
            // program's cursor, which the message moved to the top row. A
            // switched mode's message was on the text screen: its row goes
            // back in text mode, and the graphics picture comes back whole.
            if (switching) {
                restore_top_row();
            }
            restore_video_mode();
            if (!switching) {
                set_mouse_cursor(MouseCursor::shown);
            }
            set_cursor_absolute(b.saved_cursor);
            leave_resident();
            return;
        }
    } else {
        copy_video_to_buffer();
    }
    if (!any_flag(b, run_flag::keep_text)) {
        fill_video();
    }
    display_on();
    mark_blanked();
    leave_resident();
}

void restore_video_mode() {
    ResidentBlock& b = own_block();
    if (!any_flag(b, run_flag::mode_switched)) {
        return;
    }
    clear_flag(b, run_flag::mode_switched);
    if (vbe_mode_blanked()) {
        set_vbe_mode_again();
    } else {
        platform::bios_set_mode(static_cast<std::uint8_t>(b.video_mode | keep_memory));
    }
    if (b.video_page != 0) {
        platform::bios_select_page(b.video_page);
    }
    put_back_font_plane();
    // The program finds its own registers and colours; a VESA BIOS's
    // restore may leave bank 0, so the view follows.
    video_state(restore_step);
    if (vbe_mode_blanked()) {
        give_back_vbe_view();
    }
}

// The area goes back while a switched mode is still text, the mode the blank
// wrote it in, so that it lands on the same bytes of the planes; the
// graphics mode follows with memory kept.
void restore_screen() {
    book_blank_time();
    if (any_flag(own_block(), vbe_flag::screen_dark)) {
        lighten_screen();
        set_mouse_cursor(MouseCursor::shown);
        return;
    }
    const bool switched = any_flag(own_block(), run_flag::mode_switched);
    if (any_flag(own_block(), run_flag::save_to_disk)) {
        load_screen_from_disk();
    } else {
        display_off();
        if (any_flag(own_block(), state_flag::save_to_xms)) {
            // A failed move leaves the fill on screen under its message.
            load_screen_from_xms();
        } else {
            copy_buffer_to_video();
        }
        display_on();
    }
    restore_video_mode();
    if (!switched) {
        set_mouse_cursor(MouseCursor::shown);
    }
}

}  // namespace quorvel
