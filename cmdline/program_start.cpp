// Every run begins here: version, the install check, the clock snapshot and
// the refresh of a resident copy, the video defaults, and the command tail.
#include "cmdline/program_start.h"

#include <cstddef>

#include "cmdline/break_handler.h"
#include "cmdline/exits.h"
#include "cmdline/options.h"
#include "cmdline/save_folder.h"
#include "cmdline/scanner.h"
#include "cmdline/tail.h"
#include "cmdline/update_resident.h"
#include "cmdline/xms_block.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/vbe.h"
#include "resident/clock.h"
#include "resident/install.h"
#include "resident/install_check.h"
#include "resident/own_block.h"
#include "resident/word_field.h"

namespace quorvel {
namespace {

constexpr std::uint8_t first_dos_with_extended_keys = 5;
constexpr std::uint16_t extended_key_read = 0x1000;
constexpr std::uint8_t monochrome_text_mode = 7;
constexpr std::uint16_t monochrome_save_words = 2000;
constexpr std::uint16_t monochrome_video_segment = 0xB000;
constexpr std::uint8_t no_ega = 0x10;
constexpr std::uint8_t adapter_monochrome = 1;
constexpr std::uint8_t adapter_ega_or_vga = 2;

constexpr const char* other_layout_text =
    "  There is a first copy of QUORVEL.EXE in memory, but that\r\n"
    "is not the same as this version.  Please run the same\r\n"
    "version to do any changes to it.\r\n$";

std::uint16_t find_resident_copy() {
    platform::Registers r;
    r.ax = resident_request_ax;
    r.bx = install_check_bx;
    r.cx = 0;
    r.dx = 0;
    platform::interrupt(equipment_interrupt, r);
    return r.cx;
}

// Every run that finds a resident copy gives it this run's clock and date,
// before any option is read. ticks_to_minute goes first: it is at least 18,
// so a tick between the stores cannot end the resident copy's minute and
// advance the new clock word.
void refresh_resident_copy(std::uint16_t segment) {
    const ResidentBlock& b = own_block();
    constexpr std::uint16_t date_at = offsetof(ResidentBlock, date_text);
    for (std::uint16_t i = 0; i < sizeof b.date_text; ++i) {
        platform::far_write8(
            platform::FarPointer::at(segment, static_cast<std::uint16_t>(date_at + i)),
            b.date_text[i]);
        if (b.date_text[i] == 0) {
            break;
        }
    }
    platform::far_write16(
        platform::FarPointer::at(segment, offsetof(ResidentBlock, ticks_to_minute)),
        b.ticks_to_minute);
    platform::far_write16(platform::FarPointer::at(segment, offsetof(ResidentBlock, clock_minute)),
                          read_word_at(&b.clock_minute));
}

// This run's date line is made with the resident copy's birthday, so that
// the refresh of the resident copy keeps its own text on its day.
void take_resident_birthday(std::uint16_t segment) {
    ResidentBlock& b = own_block();
    store_word_at(&b.birthday_day, platform::far_read16(platform::FarPointer::at(
                                       segment, offsetof(ResidentBlock, birthday_day))));
    constexpr std::uint16_t text_at = offsetof(ResidentBlock, birthday_text);
    for (std::uint16_t i = 0; i < sizeof b.birthday_text; ++i) {
        b.birthday_text[i] = platform::far_read8(
            platform::FarPointer::at(segment, static_cast<std::uint16_t>(text_at + i)));
    }
}

void apply_monochrome_defaults() {
    if (platform::bios_video_state().mode == monochrome_text_mode) {
        ResidentBlock& b = own_block();
        b.save_words = monochrome_save_words;
        b.video_segment = monochrome_video_segment;
    }
}

// The first tail byte above 20h, or 0 when the carriage return (or the end
// of the prefix) comes first.
std::uint16_t first_option_byte() {
    for (std::uint16_t at = tail_start;; ++at) {
        const std::uint8_t byte = tail_byte(at);
        if (byte == carriage_return) {
            return 0;
        }
        if (byte > blank) {
            return at;
        }
    }
}

void detect_adapter() {
    platform::clear_direction_flag();
    ResidentBlock& b = own_block();
    if (platform::bios_ega_information() != no_ega) {
        b.adapter_kind = adapter_ega_or_vga;
        // The VESA BIOS's answer fills 512 bytes of the print buffer, free now.
        if (platform::vbe_controller_info(platform::code_segment(),
                                          near_offset(transient().print_buffer))) {
            set_flag(b, vbe_flag::bios_has_vbe);
        }
    }
    if (platform::bios_video_state().mode == monochrome_text_mode) {
        b.adapter_kind = adapter_monochrome;
    }
}

}  // namespace

void quorvel_start() {
    ResidentBlock& b = own_block();
    b.dos_major = platform::dos_version_major();
    if (b.dos_major >= first_dos_with_extended_keys) {
        b.key_read_function = extended_key_read;
    }
    b.resident_segment = platform::code_segment();
    // The entry jump's three bytes become run_flags and the reserved pair;
    // the mouse counts as activity unless "-M" says otherwise.
    set_only(b, run_flag::watch_mouse);
    b.reserved_after_run_flags[0] = 0;
    b.reserved_after_run_flags[1] = 0;

    TransientBlock& t = transient();
    t.first_copy_segment = find_resident_copy();
    if (t.first_copy_segment != 0) {
        if (platform::far_read16(platform::FarPointer::at(
                t.first_copy_segment, offsetof(ResidentBlock, resident_directory))) !=
            layout_version_value) {
            error_exit(other_layout_text, Echo::none, 0);
        }
        take_resident_birthday(t.first_copy_segment);
    }
    refresh_clock();
    if (t.first_copy_segment != 0) {
        refresh_resident_copy(t.first_copy_segment);
    }

    apply_monochrome_defaults();
    // "/?", the help request every DOS user types first, opens the help
    // pages as an empty line does; anywhere else on the line it is an error.
    const std::uint16_t first = first_option_byte();
    if (first == 0 || (tail_byte(first) == '/' && tail_byte(first + 1) == '?')) {
        show_help();
    }
    detect_adapter();
    scan_options(first);
}

void end_of_options() {
    // The start's snapshot came before the options: with Y the date line is
    // made again, so that it follows Y on the day it is given.
    if ((transient().changed_b & changed::your_day) != 0) {
        refresh_clock();
    }
    check_save_folder();
    if (transient().first_copy_segment != 0) {
        update_resident_copy();
    }
    take_break_handler();
    if (any_flag(own_block(), state_flag::save_to_xms)) {
        take_xms_block();
    }
    install();
}

}  // namespace quorvel
