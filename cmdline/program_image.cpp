#include "cmdline/program_image.h"

#include "resident/critical_errors.h"
#include "resident/multiplex.h"
#include "resident/transient_block.h"
#include "screen/disk_messages.h"

namespace quorvel {
namespace {

// Clears the rest of the field after a short text. A text of N characters or more fills the field
// and leaves no closing zero, so fields read up to a zero need a shorter text.
template <std::size_t N>
void copy_text(std::uint8_t (&field)[N], const char* text) {
    std::size_t i = 0;
    for (; text[i] != 0 && i < N; ++i) {
        field[i] = static_cast<std::uint8_t>(text[i]);
    }
    for (; i < N; ++i) {
        field[i] = 0;
    }
}

template <std::size_t N>
void fill(std::uint8_t (&field)[N], std::uint8_t value) {
    for (std::size_t i = 0; i < N; ++i) {
        field[i] = value;
    }
}

// The installation notice, framed, 724 bytes with its "$": twelve lines of
// 58 characters, each but the last followed by CR LF.
constexpr const char* notice_lines[] = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA  QUORVEL 2.0 is now resident: your screen is guarded.  \xBA",
    "\xBA                                                        \xBA",
    "\xBA  After the idle time the screen is saved and blanked,  \xBA",
    "\xBA  and a short message keeps moving over it, so nobody   \xBA",
    "\xBA  takes the computer for idle and nothing burns in.     \xBA",
    "\xBA  The next key brings the screen back, after the        \xBA",
    "\xBA  password when one is set.  Alt-M (or your own hot     \xBA",
    "\xBA  key) opens the menu: Clear, Display new, or <esc>.    \xBA",
    "\xBA  Run QUORVEL again with options to change this copy.   \xBA",
    "\xBA  QUORVEL alone shows the help pages.                   \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

// The frame lines are copied without a test of the field size, so a change to them must keep the
// sum: 2 for the first CR LF, 12 times 58 and 11 times 2 make 720 bytes, and the closing CR LF and
// "$" must still fit. The DOS print call stops at the first "$", so the lines themselves may not
// contain one.
void build_notice(std::uint8_t (&notice)[notice_text_size]) {
    std::size_t at = 0;
    // CR LF before the frame sets it apart from the command line.
    notice[at++] = '\r';
    notice[at++] = '\n';
    constexpr std::size_t line_count = sizeof notice_lines / sizeof notice_lines[0];
    for (std::size_t n = 0; n < line_count; ++n) {
        for (const char* c = notice_lines[n]; *c != 0; ++c) {
            notice[at++] = static_cast<std::uint8_t>(*c);
        }
        if (n + 1 < line_count) {
            notice[at++] = '\r';
            notice[at++] = '\n';
        }
    }
    // Blanks after the bottom edge of the frame fill the text to its fixed
    // size; then CR LF and the "$" that ends it.
    while (at < notice_text_length - 3) {
        notice[at++] = ' ';
    }
    notice[at++] = '\r';
    notice[at++] = '\n';
    notice[at] = '$';
}

constexpr std::uint8_t short_jump = 0xEB;
constexpr std::uint8_t far_return = 0xCB;

// Interrupt 2Dh's answers: the signature, the hooked interrupts with their
// handlers, and the hot key list's fixed part (the key is read at the call).
void lay_multiplex_tables(ResidentBlock& b) {
    std::size_t at = 0;
    for (const char* c = multiplex_maker; *c != 0; ++c) {
        b.multiplex_signature[at++] = static_cast<std::uint8_t>(*c);
    }
    for (const char* c = multiplex_product; *c != 0; ++c) {
        b.multiplex_signature[at++] = static_cast<std::uint8_t>(*c);
    }
    for (const char* c = multiplex_description; *c != 0; ++c) {
        b.multiplex_signature[at++] = static_cast<std::uint8_t>(*c);
    }
    b.multiplex_signature[at] = 0;
    const HookTable& table = b.hook_table;
    b.multiplex_hooks[0] = {table.numbers[0], table.equipment_hook};
    b.multiplex_hooks[1] = {table.numbers[1], table.keyboard_hook};
    b.multiplex_hooks[2] = {table.numbers[2], table.timer_hook};
    b.multiplex_hooks[3] = {table.numbers[3], table.dos_call_hook};
    b.multiplex_hooks[4] = {multiplex_interrupt, multiplex_hook_offset};
    b.multiplex_hotkeys.checking = hotkey_checking;
    b.multiplex_hotkeys.count = 1;
    b.multiplex_hotkeys.flags = hotkey_chained_before;
}

// Each handler's sharing header, as the real build's stubs start with it
// (the virtual PC stands the handlers' logic at the same offsets), and the
// reset routine that the headers jump to, a far return.
void lay_sharing_headers(ResidentBlock& b) {
    for (const MultiplexHook& hook : b.multiplex_hooks) {
        SharingHeader& h = sharing_header(b, hook.handler);
        h.entry_jump[0] = short_jump;
        h.entry_jump[1] = sharing_header_size - 2;
        h.previous = platform::FarPointer{};
        h.signature = sharing_header_signature;
        h.flags = 0;
        h.reset_jump[0] = short_jump;
        h.reset_jump[1] = static_cast<std::uint8_t>(
            sharing_reset_offset - (hook.handler + offsetof(SharingHeader, reserved)));
        fill(h.reserved, 0);
    }
    b.resident_code_before[sharing_reset_offset - resident_code_offset] = far_return;
}

}  // namespace

ResidentBlock initial_block() {
    ResidentBlock b{};
    // Offsets 0 to 2: the entry jump to the installer (JMP near).
    b.run_flags = 0xE9;
    b.reserved_after_run_flags[0] = 0x00;
    b.reserved_after_run_flags[1] = 0x00;
    b.state_flags = 0;

    b.resident_directory.layout_version = layout_version_value;
    b.resident_directory.reserved = 0;
    b.resident_directory.save_file_path = offsetof(ResidentBlock, save_file_path);
    b.resident_directory.notice_text = offsetof(ResidentBlock, notice_text);
    b.resident_directory.save_area = save_area_offset;
    b.resident_directory.hook_table = offsetof(ResidentBlock, hook_table);
    b.resident_directory.message_text = offsetof(ResidentBlock, message_text);
    b.resident_directory.date_text = offsetof(ResidentBlock, date_text);

    copy_text(b.save_file_path, "QUORVEL");
    b.saved_cursor = 0;
    b.max_column = 79;
    b.max_row = 24;
    b.column_origin = 0;
    b.row_origin = 0;

    b.hook_table.count = 4;
    b.hook_table.numbers[0] = 0x11;
    b.hook_table.numbers[1] = 0x16;
    b.hook_table.numbers[2] = 0x1C;
    b.hook_table.numbers[3] = 0x21;
    b.hook_table.equipment_hook = equipment_hook_offset;
    b.hook_table.keyboard_hook = keyboard_hook_offset;
    b.hook_table.timer_hook = timer_hook_offset;
    b.hook_table.dos_call_hook = dos_call_hook_offset;
    b.hook_table.signature[0] = 'Q';
    b.hook_table.signature[1] = 'u';

    b.key_read_function = 0x0000;
    b.text_attr = 0x70;
    b.alt_attr = 0x07;
    b.scroll_offset = 0;
    b.expanded_last = 0;
    b.hotkey = 0x3200;
    b.clear_key = 0x3100;
    b.video_mode = 2;
    b.adapter_kind = 0;
    b.video_offset = 0;
    b.video_segment = 0xB800;
    b.save_words = 8000;
    b.fill_cell = 0x0000;
    b.video_page = 0;
    copy_text(b.message_text, "Quorvel ON!");
    b.idle_countdown = 5465;
    b.idle_reload = 5465;
    build_notice(b.notice_text);
    b.stack_top = 0;
    b.series_claims = 0;

    fill(b.resident_code_before, 0x90);
    b.move_interval = 18;
    b.move_countdown = 18;
    b.clear_delay = 19;
    b.refresh_every = 50;
    b.refresh_countdown = 50;
    copy_text(b.month_names,
              "January   February  March     April     May       June      "
              "July      August    September October   November  December  ");
    fill(b.birthday_text, ' ');
    b.birthday_text[25] = 0;
    b.birthday_day = 0xFF;
    b.birthday_month = 0xFF;
    b.move_phase = 0;
    set_only(b, move_option::place_var_on_edge);
    b.move_direction = direction_down;
    b.msg_column = 0;
    b.msg_row = 0;
    copy_text(b.menu_line, "<esc> exit(hotkey exit&send key), Display new, Clear");
    b.critical_error_vector_kept = platform::FarPointer::at(0, critical_error_hook_offset);
    b.critical_error_code = no_critical_error;
    b.critical_error_answer = critical_answer_fail;
    b.critical_error_retries = critical_retries;
    fill(b.resident_code_after, 0x90);
    fill(b.password_code, 0x90);
    lay_multiplex_tables(b);
    lay_sharing_headers(b);
    return b;
}

// image must have room for program_image_size bytes. The clearing comes first, since it would wipe
// out the block and the disk messages if it ran after them.
void build_program_image(std::uint8_t* image) {
    for (std::size_t i = 0; i < program_image_size; ++i) {
        image[i] = 0;
    }
    const ResidentBlock block = initial_block();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&block);
    for (std::size_t i = 0; i < sizeof block; ++i) {
        image[i] = bytes[i];
    }
    lay_out_disk_messages(image);
}

}  // namespace quorvel
