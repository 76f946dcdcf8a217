// Build-time tool of the real PC's build. From the same program image the
// virtual PC loads, it writes the block's bytes as assembly sections and the
// layout's offsets as a linker script; after the link it wraps the flat
// program in an MZ header.
//
//   quorvel_image_tool layout IMAGE.S LAYOUT.LD
//   quorvel_image_tool exe FLAT.BIN STACK_START QUORVEL.EXE

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmdline/program_description.h"
#include "cmdline/program_image.h"
#include "resident/hooks.h"
#include "resident/kept_size.h"
#include "resident/multiplex.h"
#include "resident/transient_block.h"
#include "screen/disk_messages.h"
#include "screen/keyboard_hook.h"

namespace {

using quorvel::ResidentBlock;

constexpr std::size_t second_section_start = offsetof(ResidentBlock, clock_minute);
constexpr std::size_t second_section_end = offsetof(ResidentBlock, resident_code_after);

void write_bytes(std::ofstream& out, const char* section, const std::vector<std::uint8_t>& image,
                 std::size_t from, std::size_t to) {
    out << "        .section " << section << ",\"a\",@progbits\n";
    for (std::size_t at = from; at < to; at += 16) {
        out << "        .byte ";
        for (std::size_t i = at; i < to && i < at + 16; ++i) {
            out << (i == at ? "" : ",") << static_cast<unsigned>(image[i]);
        }
        out << "\n";
    }
}

// What the entry stubs' fast paths read and change themselves: the fields
// and flag bits of the timer's counting and of the keyboard and DOS calls
// that are only passed on.
template <typename Define>
void write_fast_path_layout(const Define& define) {
    define("QUORVEL_RUN_FLAGS", offsetof(ResidentBlock, run_flags));
    define("QUORVEL_STATE_FLAGS", offsetof(ResidentBlock, state_flags));
    define("QUORVEL_TICKS_TO_MINUTE", offsetof(ResidentBlock, ticks_to_minute));
    define("QUORVEL_CLOCK_MINUTE", offsetof(ResidentBlock, clock_minute));
    define("QUORVEL_CLOCK_HOUR", offsetof(ResidentBlock, clock_hour));
    define("QUORVEL_BLANK_MINUTES", offsetof(ResidentBlock, blank_minutes));
    define("QUORVEL_BLANK_HOURS", offsetof(ResidentBlock, blank_hours));
    define("QUORVEL_IDLE_COUNTDOWN", offsetof(ResidentBlock, idle_countdown));
    define("QUORVEL_IDLE_RELOAD", offsetof(ResidentBlock, idle_reload));
    define("QUORVEL_MOVE_COUNTDOWN", offsetof(ResidentBlock, move_countdown));
    define("QUORVEL_MOVE_INTERVAL", offsetof(ResidentBlock, move_interval));
    define("QUORVEL_REFRESH_COUNTDOWN", offsetof(ResidentBlock, refresh_countdown));
    define("QUORVEL_DOS_FUNCTION_ENTERED", offsetof(ResidentBlock, dos_function_entered));
    define("QUORVEL_CRITICAL_ERROR_CODE", offsetof(ResidentBlock, critical_error_code));
    define("QUORVEL_CRITICAL_ERROR_ANSWER", offsetof(ResidentBlock, critical_error_answer));
    define("QUORVEL_CRITICAL_ERROR_RETRIES", offsetof(ResidentBlock, critical_error_retries));
    define("QUORVEL_CRITICAL_ALLOWS_FAIL", quorvel::critical_allows_fail);
    define("QUORVEL_CRITICAL_ALLOWS_RETRY", quorvel::critical_allows_retry);
    define("QUORVEL_CRITICAL_ALLOWS_IGNORE", quorvel::critical_allows_ignore);
    define("QUORVEL_TICKS_PER_MINUTE", quorvel::ticks_per_minute);
    define("QUORVEL_RUN_FLAG_BLANK_REQUEST", quorvel::run_flag::blank_request.mask);
    define("QUORVEL_STATE_FLAG_BUSY", quorvel::state_flag::busy.mask);
    define("QUORVEL_STATE_FLAG_IN_TICK", quorvel::state_flag::in_tick.mask);
    define("QUORVEL_STATE_FLAGS_BUT_IN_TICK", 0xFFu & ~unsigned{quorvel::state_flag::in_tick.mask});
    define("QUORVEL_STATE_FLAG_MOVE_DUE", quorvel::state_flag::move_due.mask);
    define("QUORVEL_STATE_FLAG_BLANKED", quorvel::state_flag::blanked.mask);
    define(
        "QUORVEL_STATE_FLAGS_KEYBOARD_WORK",
        (quorvel::state_flag::move_due | quorvel::state_flag::busy | quorvel::state_flag::mouse_due)
            .mask);
    define("QUORVEL_RUN_FLAG_WATCH_MOUSE", quorvel::run_flag::watch_mouse.mask);
    define("QUORVEL_STATE_FLAG_MOUSE_DUE", quorvel::state_flag::mouse_due.mask);
    define("QUORVEL_MOUSE_DRIVER", offsetof(ResidentBlock, mouse_driver));
    define("QUORVEL_MOUSE_REPORT_TICK_MASK", quorvel::mouse_report_tick_mask);
    define("QUORVEL_NOT_KEY_READ_BITS", 0xFFu & ~unsigned{quorvel::key_read_function_bits});
    define("QUORVEL_FIRST_COUNTED_DOS_FUNCTION", quorvel::first_counted_dos_function);
}

bool write_layout(const char* assembly_path, const char* script_path) {
    std::vector<std::uint8_t> image(quorvel::program_image_size);
    quorvel::build_program_image(image.data());

    std::ofstream out(assembly_path);
    out << "// Written by quorvel_image_tool from the program image; do not edit.\n";
    // The entry jump at offset 0 leads to the start-up code.
    out << "        .section .quorvel.block_first,\"a\",@progbits\n"
           "        .byte 0xE9\n"
           "        .word quorvel_entry - 3\n";
    write_bytes(out, ".quorvel.block_rest", image, 3, quorvel::resident_code_offset);
    write_bytes(out, ".quorvel.block_second", image, second_section_start, second_section_end);
    write_bytes(out, ".quorvel.disk_messages", image, quorvel::disk_messages_offset,
                quorvel::disk_messages_offset + quorvel::disk_messages_size);
    write_bytes(out, ".quorvel.transient_block", image, quorvel::transient_offset,
                quorvel::program_image_size);

    std::ofstream script(script_path);
    const auto define = [&script](const char* name, std::size_t value) {
        char line[96];
        std::snprintf(line, sizeof line, "%s = 0x%04zX;\n", name, value);
        script << line;
    };
    script << "/* Written by quorvel_image_tool from the block's layout; do not edit. */\n";
    define("QUORVEL_RESIDENT_CODE", quorvel::resident_code_offset);
    define("QUORVEL_SECOND_SECTION", second_section_start);
    define("QUORVEL_RESIDENT_CODE_AFTER", second_section_end);
    define("QUORVEL_PASSWORD_CODE", quorvel::password_code_offset);
    define("QUORVEL_SAVE_AREA", quorvel::save_area_offset);
    define("QUORVEL_DISK_MESSAGES", quorvel::disk_messages_offset);
    define("QUORVEL_DISK_AREA_END", quorvel::save_area_offset + quorvel::disk_save_area_size);
    define("QUORVEL_XMS_MOVE", quorvel::xms_move_offset);
    define("QUORVEL_XMS_AREA_END", quorvel::save_area_offset + quorvel::xms_save_area_size);
    define("QUORVEL_TRANSIENT", quorvel::transient_offset);
    define("QUORVEL_IMAGE_END", quorvel::program_image_size);
    define("QUORVEL_BREAK_HANDLER", quorvel::break_handler_offset);
    define("QUORVEL_TRANSIENT_STACK_SIZE", quorvel::transient_stack_size);
    define("QUORVEL_NOTICE_TEXT", offsetof(ResidentBlock, notice_text));
    define("QUORVEL_STACK_TOP", offsetof(ResidentBlock, stack_top));
    define("QUORVEL_EQUIPMENT_HOOK", quorvel::equipment_hook_offset);
    define("QUORVEL_KEYBOARD_HOOK", quorvel::keyboard_hook_offset);
    define("QUORVEL_TIMER_HOOK", quorvel::timer_hook_offset);
    define("QUORVEL_DOS_CALL_HOOK", quorvel::dos_call_hook_offset);
    define("QUORVEL_MULTIPLEX_HOOK", quorvel::multiplex_hook_offset);
    define("QUORVEL_SHARING_RESET", quorvel::sharing_reset_offset);
    define("QUORVEL_MULTIPLEX_NUMBER", offsetof(ResidentBlock, multiplex_number));
    define("QUORVEL_MULTIPLEX_SIGNATURE", offsetof(ResidentBlock, multiplex_signature));
    define("QUORVEL_MULTIPLEX_HOOKS", offsetof(ResidentBlock, multiplex_hooks));
    define("QUORVEL_MULTIPLEX_HOTKEYS", offsetof(ResidentBlock, multiplex_hotkeys));
    define("QUORVEL_MULTIPLEX_VERSION", quorvel::multiplex_version);
    define("QUORVEL_HOTKEY", offsetof(ResidentBlock, hotkey));
    define("QUORVEL_MULTIPLEX_HOOKED", offsetof(ResidentBlock, multiplex_hooked));
    define("QUORVEL_PASSWORD", offsetof(ResidentBlock, password));
    define("QUORVEL_XMS_ENTRY", offsetof(ResidentBlock, xms_entry));
    define("QUORVEL_XMS_HANDLE", offsetof(ResidentBlock, xms_handle));
    define("QUORVEL_STATE_FLAG_SAVE_TO_XMS", quorvel::state_flag::save_to_xms.mask);
    define("QUORVEL_STATE_FLAGS_BLANKED_OR_BUSY",
           (quorvel::state_flag::blanked | quorvel::state_flag::busy).mask);
    define("QUORVEL_CRITICAL_ERROR_HOOK", quorvel::critical_error_hook_offset);
    write_fast_path_layout(define);
    out << "        .section .note.GNU-stack,\"\",@progbits\n";
    return out.good() && script.good();
}

void put16(std::vector<std::uint8_t>& to, std::size_t at, std::size_t value) {
    to[at] = static_cast<std::uint8_t>(value);
    to[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// One segment for code, data and stack: CS = SS = the load segment (the
// prefix segment + 10h), IP = 0 (the entry jump), no relocations. DOS must
// give at least the memory up to the top of the transient part's stack, which
// the link places right above the transient variables, and is asked for at
// most what the largest kept part (memory mode, the largest save area) covers:
// no more than 63 KB, so that LH loads it into an upper memory block of that
// size, and what the installation needs wherever the memory is there.
bool write_exe(const char* flat_path, const char* stack_text, const char* exe_path) {
    std::ifstream in(flat_path, std::ios::binary);
    const std::vector<std::uint8_t> program{std::istreambuf_iterator<char>(in), {}};
    const unsigned long stack_start = std::strtoul(stack_text, nullptr, 0);
    if (!in.is_open() || program.empty() || stack_start > 0xFFF0 || stack_start < program.size()) {
        std::fprintf(stderr,
                     "quorvel_image_tool: %s with its stack at %s is not a program that fits one "
                     "segment\n",
                     flat_path, stack_text);
        return false;
    }
    constexpr std::size_t header_size = 32;
    const std::size_t file_size = header_size + program.size();
    std::vector<std::uint8_t> header(header_size, 0);
    header[0] = 'M';
    header[1] = 'Z';
    put16(header, 2, file_size % 512);
    put16(header, 4, (file_size + 511) / 512);
    put16(header, 6, 0);                                          // relocations
    put16(header, 8, header_size / 16);                           // header paragraphs
    put16(header, 10, (stack_start - program.size() + 15) / 16);  // minimum extra paragraphs
    const std::size_t most = std::max<std::size_t>(stack_start, quorvel::largest_kept_from_segment);
    put16(header, 12, (most - program.size() + 15) / 16);  // maximum extra paragraphs
    put16(header, 14, 0);                                  // SS
    put16(header, 16, stack_start);                        // SP
    put16(header, 20, quorvel::program_entry_offset);      // IP
    put16(header, 22, 0);                                  // CS
    put16(header, 24, 0x1C);                               // relocation table
    std::ofstream out(exe_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()),
              static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(program.data()),
              static_cast<std::streamsize>(program.size()));
    return out.good();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 4 && mode == "layout") {
        return write_layout(argv[2], argv[3]) ? 0 : 1;
    }
    if (argc == 5 && mode == "exe") {
        return write_exe(argv[2], argv[3], argv[4]) ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: quorvel_image_tool layout IMAGE.S LAYOUT.LD\n"
                 "       quorvel_image_tool exe FLAT.BIN STACK_START QUORVEL.EXE\n");
    return 2;
}
