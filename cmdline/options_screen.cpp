// B, R, F, P, S and L: which screen area is saved, and where.

#include "cmdline/exits.h"
#include "cmdline/messages.h"
#include "cmdline/options.h"
#include "cmdline/program_start.h"
#include "cmdline/scanner_parts.h"
#include "cmdline/tail.h"
#include "platform/bios.h"
#include "resident/own_block.h"

namespace quorvel {

namespace {

// Chooses the video memory to be saved, the size of the save area and whether it lies in memory,
// on disk or in XMS. The handlers write straight into the block of this run, so later options see
// what earlier ones chose. The order on the line therefore matters: the upper limit of R depends
// on an S before it, and S with M tests the size already set. Options that shape the save area go
// through first_copy_only, while row, path and pattern mark a changed bit instead.
constexpr std::uint16_t colour_segment = 0xB800;
constexpr std::uint16_t monochrome_segment = 0xB000;
// One unit is 500 words: 4 units give 2000, a text screen of 80 by 25 cells, and 50 give 25000.
constexpr std::uint16_t cells_per_reserve_unit = 500;
// 32767 words are 65534 bytes, the largest whole number of words whose byte count still fits in 16
// bits.
constexpr std::uint16_t largest_disk_save_words = 32767;

// Overwrites the segment, size and adapter that the program start worked out from the video mode;
// the three belong together.
void set_screen_area(std::uint16_t segment, std::uint16_t words, std::uint8_t adapter) {
    ResidentBlock& b = own_block();
    b.video_segment = segment;
    b.save_words = words;
    b.adapter_kind = adapter;
}

// Modes 0 to 3 and 7 are the text modes, and others are reported as graphic. The cases need no
// break because message_exit ends the run.
[[noreturn]] void report_video() {
    const std::uint8_t mode = platform::bios_video_state().mode;
    print_message(mode <= 3 || mode == 7 ? text_mode_message : graphic_mode_message);
    switch (own_block().adapter_kind) {
        case 1:
            message_exit(monochrome_card_message);
        case 2:
            message_exit(ega_vga_card_message);
        default:
            message_exit(cga_card_message);
    }
}

}  // namespace

std::uint16_t option_blank_area(std::uint16_t position) {
    first_copy_only(position);
    const std::uint8_t letter = upper_case(tail_byte(position));
    ++position;
    switch (letter) {
        case 'C':
            set_screen_area(colour_segment, 8000, 0);
            break;
        case 'M':
            set_screen_area(monochrome_segment, 2000, 1);
            break;
        case 'B':
            // 24500 words are 49000 bytes. Counted from B000:0 they pass B800:0, which lies 32768
            // bytes higher, and take in 16232 bytes of the colour memory.
            set_screen_area(monochrome_segment, 24500, 1);
            break;
        case '?':
            report_video();
        default:
            option_error(blank_message, position);
    }
    return position;
}

std::uint16_t option_row_or_reserve(std::uint16_t position) {
    const std::uint8_t next = upper_case(tail_byte(position));
    if (next == 'U') {
        // RU closes the option line by itself: end_of_options checks the save folder, then updates
        // the resident copy or installs this one.
        end_of_options();
    }
    if (next == 'O') {
        ++position;
        transient().changed_a |= changed::row;
        // The W may be left out, so RO5 and ROW5 mean the same.
        if (upper_case(tail_byte(position)) == 'W') {
            ++position;
        }
        const Decimal n = read_decimal(position);
        if (!in_range(n, 1, 100)) {
            option_error(row_message, n.position);
        }
        // Rows count from 1 on the line and from 0 in the block: ROW1 stores 0 and ROW100 stores
        // 99.
        own_block().row_origin = static_cast<std::uint8_t>(n.value - 1);
        return n.position;
    }
    const Decimal n = read_decimal(position);
    if (!in_range(n, 0, 255)) {
        option_error(reserve_message, n.position);
    }
    first_copy_only(n.position);
    ResidentBlock& b = own_block();
    const bool off_memory =
        any_flag(b, run_flag::save_to_disk) || any_flag(b, state_flag::save_to_xms);
    // Above 50 units the save area has to be outside conventional memory, so SD or SX must stand
    // before R on the line.
    if (n.value < 4 || n.value > (off_memory ? 65u : 50u)) {
        option_error(reserve_message, n.position);
    }
    // 65 is a special case: it gives 32767 words, not 65 times 500, which is 32500.
    b.save_words = n.value == 65 ? largest_disk_save_words
                                 : static_cast<std::uint16_t>(n.value * cells_per_reserve_unit);
    return n.position;
}

std::uint16_t option_file_path(std::uint16_t position) {
    constexpr char file_name[] = "QUORVEL.";
    // Room is kept for an added backslash, the eight characters of the file name and the closing
    // zero: 72 + 1 + 8 + 1 fills the field of 82 bytes.
    constexpr std::uint16_t longest_path =
        sizeof(ResidentBlock::save_file_path) - 1 - 1 - (sizeof file_name - 1);
    static_assert(longest_path == 72);

    if (tail_byte(position) <= blank) {
        option_error(file_message, position);
    }
    std::uint8_t path[sizeof(ResidentBlock::save_file_path)];
    std::uint16_t length = 0;
    for (std::uint8_t byte = tail_byte(position); byte > blank; byte = tail_byte(++position)) {
        // Bytes past the limit are counted but not stored, so length shows afterwards that the
        // path was too long.
        if (length < longest_path) {
            path[length] = byte == ';'   ? std::uint8_t{':'}
                           : byte == '/' ? std::uint8_t{'\\'}
                                         : byte;
        }
        ++length;
    }
    // A path that does not fit is refused whole: nothing is written past the field.
    if (length > longest_path) {
        option_error(file_message, position);
    }
    // The path is not empty here, so length - 1 is a valid index. A bare drive gets no backslash:
    // d; becomes d:QUORVEL. and c;/save becomes c:\save\QUORVEL. in the field.
    if (path[length - 1] != '\\' && path[length - 1] != ':') {
        path[length++] = '\\';
    }
    for (const char c : file_name) {
        path[length++] = static_cast<std::uint8_t>(c);  // the zero comes with it
    }
    std::uint8_t* field = own_block().save_file_path;
    for (std::uint16_t i = 0; i < length; ++i) {
        field[i] = path[i];
    }
    transient().changed_a |= changed::file_path;
    transient().file_path_end = position;
    return position;
}

std::uint16_t option_pattern(std::uint16_t position) {
    const Decimal n = read_decimal(position);
    if (!in_range(n, 0, 0xFFFF)) {
        option_error(pattern_message, n.position);
    }
    // A text cell has its character in the low byte and its attribute in the high byte: 1824 is
    // 0x0720, a blank with attribute 07h.
    own_block().fill_cell = static_cast<std::uint16_t>(n.value);
    transient().changed_a |= changed::pattern;
    return n.position;
}

std::uint16_t option_save_place(std::uint16_t position) {
    first_copy_only(position);
    const std::uint8_t letter = upper_case(tail_byte(position));
    ++position;
    ResidentBlock& b = own_block();
    // One place at a time: the last S on the line chooses it.
    if (letter == 'D') {
        set_flag(b, run_flag::save_to_disk);
        clear_flag(b, state_flag::save_to_xms);
    } else if (letter == 'X') {
        set_flag(b, state_flag::save_to_xms);
        clear_flag(b, run_flag::save_to_disk);
    } else if (letter == 'M') {
        // The memory save area holds at most max_memory_save_words cells.
        if (b.save_words > max_memory_save_words) {
            option_error(reserve_message, position);
        }
        clear_flag(b, run_flag::save_to_disk);
        clear_flag(b, state_flag::save_to_xms);
    } else {
        option_error(save_message, position);
    }
    return position;
}

// L: the kept part stays in conventional memory instead of loading itself
// into an upper memory block.
std::uint16_t option_keep_low(std::uint16_t position) {
    first_copy_only(position);
    transient().keep_low = 1;
    return position;
}

}  // namespace quorvel
