#pragma once
// ResidentBlock: the one record of options and state. It lies at offset 0 of
// QUORVEL's own segment; the installer fills it and it becomes the resident
// copy's state. The head (offsets 0 to 83) and hook_table are a published
// memory format; the rest is private but keeps its order and sizes.
//
// The record also covers the resident code: the second section of fields
// lies among the resident routines, so the routines' bytes are part of the
// layout. The password code follows them, at the record's end, and the save
// area starts right after the record.

#include <cstddef>
#include <cstdint>

#include "platform/far_pointer.h"
#include "resident/flag_byte.h"

namespace quorvel {

// move_direction values.
inline constexpr std::uint8_t direction_none = 0x00;
inline constexpr std::uint8_t direction_up = 0x01;
inline constexpr std::uint8_t direction_down = 0x02;
inline constexpr std::uint8_t direction_left = 0x04;
inline constexpr std::uint8_t direction_right = 0x08;

inline constexpr std::uint16_t layout_version_value = 2;
inline constexpr std::uint16_t ticks_per_minute = 1093;
inline constexpr std::uint16_t ticks_per_second = 18;
inline constexpr std::uint16_t no_clear_key = 0xFFFF;
// The notice's text with its "$" takes the first 724 bytes of its field; the
// field is larger, since it becomes the resident stack, whose deepest use on
// a real DOS kernel needs the room.
inline constexpr std::uint16_t notice_text_length = 724;
inline constexpr std::uint16_t notice_text_size = 916;
// The mouse report is asked for on the ticks whose ticks_to_minute has these bits clear.
inline constexpr std::uint8_t mouse_report_tick_mask = 0x03;

// Bytes of resident code on either side of the second section. Before it: the
// five handlers' entry stubs and the seam's entry and exit; after it: the
// handlers' logic and every routine it calls. The real PC's build links into
// exactly these areas and reports the room left in each.
inline constexpr std::size_t resident_code_before_size = 974;
inline constexpr std::size_t resident_code_after_size = 9124;
// The password check (the entry and its hash) runs only in the dialogue at a
// wake, and only in a copy installed with a password: it has an area of its
// own at the end of the record, which a copy in memory mode without a
// password gives to its saved cells. The installation hashes the password
// with the same code while it is in place.
inline constexpr std::size_t password_code_size = 1598;

// The signature that function 00h of 2Dh returns: 8 bytes of maker and 8 of
// product, blank-padded, then a zero-terminated description.
inline constexpr char multiplex_maker[] = "QUORVEL ";
inline constexpr char multiplex_product[] = "QUORVEL ";
inline constexpr char multiplex_description[] = "Screen blanker with a moving message";
inline constexpr std::size_t multiplex_signature_size = 16 + sizeof multiplex_description;
static_assert(sizeof multiplex_description <= 64);
// The interrupts hooked, in the order of the hook table, then 2Dh, which the
// list of function 04h names last.
inline constexpr std::size_t multiplex_hook_count = 5;
inline constexpr std::uint8_t multiplex_interrupt = 0x2D;
inline constexpr std::uint16_t sharing_header_signature = 0x424B;
inline constexpr std::uint16_t sharing_header_size = 18;

#pragma pack(push, 1)

struct ResidentDirectory {
    std::uint16_t layout_version;
    std::uint16_t reserved;
    std::uint16_t save_file_path;  // near pointers into the resident segment
    std::uint16_t notice_text;
    std::uint16_t save_area;
    std::uint16_t hook_table;
    std::uint16_t message_text;
    std::uint16_t date_text;
};

struct HookTable {
    std::uint8_t count;
    std::uint8_t numbers[4];  // 11h, 16h, 1Ch, 21h
    platform::FarPointer prev_int11;
    platform::FarPointer prev_int16;
    platform::FarPointer prev_int1c;
    platform::FarPointer prev_int21;
    std::uint16_t equipment_hook;  // handler offsets, same order
    std::uint16_t keyboard_hook;
    std::uint16_t timer_hook;
    std::uint16_t dos_call_hook;
    std::uint8_t signature[2];  // "Qu"
};

// The header that every hooked handler starts with, so that programs can
// follow and unchain the handlers of an interrupt: a short jump over it, the
// previous handler, the signature 424Bh, the flags, a short jump to a reset
// routine (a far return here) and reserved bytes.
struct SharingHeader {
    std::uint8_t entry_jump[2];  // EBh 10h
    platform::FarPointer previous;
    std::uint16_t signature;  // 424Bh
    std::uint8_t flags;
    std::uint8_t reset_jump[2];  // EBh, then the distance to the reset routine
    std::uint8_t reserved[7];
};

// An interrupt and its handler's offset, as function 04h of 2Dh lists them.
struct MultiplexHook {
    std::uint8_t number;
    std::uint16_t handler;
};

// The hot key as function 05h of 2Dh describes it: how the keys are checked,
// how many there are, and the one key.
struct MultiplexHotkeys {
    std::uint8_t checking;
    std::uint8_t count;
    std::uint8_t scan_code;
    std::uint16_t required_shifts;
    std::uint16_t disallowed_shifts;
    std::uint8_t flags;
};

struct ResidentBlock {
    // Head: a published format.
    std::uint8_t run_flags;
    std::uint8_t reserved_after_run_flags[2];
    std::uint8_t state_flags;
    ResidentDirectory resident_directory;
    std::uint8_t reserved_head[64];

    // First section.
    std::uint8_t save_file_path[82];
    std::uint16_t saved_cursor;
    std::uint8_t max_column;
    std::uint8_t max_row;
    std::uint8_t column_origin;
    std::uint8_t row_origin;
    HookTable hook_table;
    std::uint16_t key_read_function;
    std::uint8_t text_attr;
    std::uint8_t alt_attr;
    std::uint16_t scroll_offset;
    std::uint16_t expanded_last;
    std::uint16_t hotkey;
    std::uint16_t clear_key;
    std::uint8_t video_mode;
    std::uint8_t adapter_kind;
    std::uint16_t video_offset;
    std::uint16_t video_segment;
    std::uint16_t save_words;
    std::uint16_t fill_cell;
    std::uint8_t video_page;
    std::uint16_t resident_segment;
    std::uint16_t saved_sp;
    std::uint16_t saved_ss;
    std::uint8_t password[20];
    std::uint8_t password_end;  // stays 0
    std::uint8_t message_text[81];
    std::uint8_t expanded_text[139];
    std::uint8_t line_save[160];
    std::uint8_t date_text[38];
    std::uint16_t idle_countdown;
    std::uint16_t idle_reload;
    std::uint8_t dos_major;
    std::uint8_t notice_text[notice_text_size];  // the resident stack once installed
    std::uint16_t stack_top;
    std::uint16_t series_claims;

    // Resident code, with the second section among its routines.
    std::uint8_t resident_code_before[resident_code_before_size];

    std::uint8_t clock_minute;
    std::uint8_t clock_hour;
    std::uint16_t ticks_to_minute;
    std::uint16_t move_interval;
    std::uint16_t move_countdown;
    std::uint8_t blank_minutes;
    std::uint8_t blank_hours;
    std::uint8_t total_minutes;
    std::uint8_t total_hours;
    std::uint16_t entry_return;
    std::uint8_t out_flags;
    std::uint8_t out_end_column;
    std::uint16_t out_start;
    std::uint16_t clear_delay;
    std::uint16_t last_key;
    std::uint8_t expand_flags;
    std::uint16_t dos_seconds;
    std::uint16_t refresh_every;
    std::uint16_t refresh_countdown;
    std::uint8_t in_refresh;
    std::uint16_t chirp_start_low;
    std::uint16_t chirp_start_high;
    std::uint8_t month_names[120];
    std::uint8_t birthday_text[26];
    std::uint8_t birthday_day;
    std::uint8_t birthday_month;
    std::uint8_t move_phase;
    std::uint8_t move_options;
    std::uint8_t move_direction;
    std::uint8_t msg_column;
    std::uint8_t msg_row;

    // Resident constants and the resident copy's own bookkeeping.
    std::uint8_t menu_line[53];
    platform::FarPointer indos_flag;    // DOS's InDOS byte, found at installation
    std::uint8_t dos_function_entered;  // AH of the last DOS call the hook saw
    std::uint8_t deferred_work;         // requests put off while DOS may not be entered
    std::uint8_t bracket_depth;         // brackets open now; only the outermost switches stacks
    // Save to extended memory (SX): the driver's far entry and the block's handle.
    platform::FarPointer xms_entry;
    std::uint16_t xms_handle;
    // Critical errors of the resident copy's own DOS calls.
    std::uint8_t critical_error_answer;               // Fail from DOS 3.0 on, Ignore before
    platform::FarPointer critical_error_vector_kept;  // ours, or the program's while ours stands
    std::uint16_t critical_error_code;         // DI of the last critical error noted; FFFFh: none
    platform::FarPointer critical_error_flag;  // DOS's, beside InDOS, found at installation
    std::uint8_t critical_error_depth;         // groups of DOS calls open under our handler
    std::uint8_t critical_error_retries;       // Retry answers left in the group, where DOS
                                               // allows neither Fail nor Ignore
    // A graphics picture's video state and font plane, kept over a blank in
    // text mode.
    std::uint16_t plane_keep_paragraph;  // paragraphs from the code segment; 0: none kept
    // The mouse: whether a driver answered at installation, and its last report.
    std::uint8_t mouse_driver;  // 1: a driver is there, to be asked and its cursor hidden
    std::uint16_t mouse_column;
    std::uint16_t mouse_row;
    std::uint8_t mouse_buttons;  // bit 0 left, bit 1 right, bit 2 middle
    // The alternate multiplex interrupt (2Dh): the number taken at
    // installation, whether 2Dh is hooked (no number may have been free),
    // and the answers' tables. The vector found there is in its handler's
    // sharing header, as every handler's is.
    std::uint8_t multiplex_number;
    std::uint8_t multiplex_hooked;  // 1: interrupt 2Dh leads to multiplex_hook
    std::uint8_t multiplex_signature[multiplex_signature_size];
    MultiplexHook multiplex_hooks[multiplex_hook_count];
    MultiplexHotkeys multiplex_hotkeys;
    // A VESA mode's picture over a blank, as the program left it.
    std::uint16_t vbe_mode;  // as 4F03h named it, bit 15 clear; 0: not a VESA mode
    std::uint16_t vbe_window;
    std::uint16_t vbe_start_pixel;
    std::uint16_t vbe_start_line;
    std::uint32_t vbe_frame_buffer;  // the linear frame buffer the keep reads; 0: the window
    std::uint8_t vbe_memory_model;   // 4F01h's; 03h: the VGA's four planes
    std::uint8_t vbe_flags;
    // Option Z: the monitor's power state while blank, and after how long.
    std::uint8_t power_state;  // 4F10h's state: 1 standby, 2 suspend, 4 off; 0: stays on
    std::uint8_t power_minutes;

    std::uint8_t resident_code_after[resident_code_after_size];
    std::uint8_t password_code[password_code_size];
};

#pragma pack(pop)

// The bits of each flag byte, typed by their byte.
namespace run_flag {
using F = Flag<&ResidentBlock::run_flags>;
inline constexpr F save_to_disk{0x01};
inline constexpr F unblank_sends_clear_key{0x02};
inline constexpr F keep_video_mode{0x04};
inline constexpr F keep_text{0x08};
inline constexpr F short_beep{0x10};
inline constexpr F blank_request{0x20};
inline constexpr F watch_mouse{0x40};  // option "+M": the mouse counts as activity
inline constexpr F mode_switched{0x80};
}  // namespace run_flag

namespace state_flag {
using F = Flag<&ResidentBlock::state_flags>;
inline constexpr F busy{0x01};
inline constexpr F in_tick{0x02};
inline constexpr F mouse_due{0x04};    // the mouse driver is to be asked at the next keyboard call
inline constexpr F save_to_xms{0x08};  // option "SX": the area goes to an extended memory block
inline constexpr F pass_unblank_key{0x10};
inline constexpr F move_due{0x20};
inline constexpr F blanked{0x80};
}  // namespace state_flag

namespace move_option {
using F = Flag<&ResidentBlock::move_options>;
inline constexpr F place_var_on_edge{0x01};
inline constexpr F place_seq_on_edge{0x02};
inline constexpr F colour_var_on_edge{0x04};
inline constexpr F colour_seq_on_edge{0x08};
inline constexpr F column_every_time{0x10};
inline constexpr F row_every_time{0x20};
inline constexpr F colour_every_time{0x40};
inline constexpr F colour_increment{0x80};
}  // namespace move_option

// Text output requests for the next call.
namespace out_flag {
using F = Flag<&ResidentBlock::out_flags>;
inline constexpr F return_end{0x01};
inline constexpr F clear_to_eol{0x02};
}  // namespace out_flag

namespace expand_flag {
using F = Flag<&ResidentBlock::expand_flags>;
inline constexpr F expanded_time{0x01};
inline constexpr F expanded_date{0x02};
}  // namespace expand_flag

namespace vbe_flag {
using F = Flag<&ResidentBlock::vbe_flags>;
inline constexpr F bios_has_vbe{0x01};  // 4F00h answered at installation
inline constexpr F screen_dark{0x02};   // blank with the sequencer's screen off, nothing drawn
inline constexpr F power_down_done{0x04};
}  // namespace vbe_flag

// Requests put off while DOS may not be entered.
namespace deferred {
using F = Flag<&ResidentBlock::deferred_work>;
inline constexpr F restore_deferred{0x01};  // the area waits on disk to come back
inline constexpr F mouse_wake{0x20};        // the mouse moved while blank: the dialogue is due
inline constexpr F hook_working{0x80};      // the hook has resident work open
}  // namespace deferred

// The published head and hook table, byte for byte.
static_assert(offsetof(ResidentBlock, run_flags) == 0);
static_assert(offsetof(ResidentBlock, state_flags) == 3);
static_assert(offsetof(ResidentBlock, resident_directory) == 4);
static_assert(sizeof(ResidentDirectory) == 16);
static_assert(offsetof(ResidentBlock, reserved_head) == 20);
static_assert(offsetof(ResidentBlock, save_file_path) == 84);
static_assert(sizeof(HookTable) == 31);
static_assert(offsetof(HookTable, prev_int11) == 5);
static_assert(offsetof(HookTable, equipment_hook) == 21);
static_assert(offsetof(HookTable, signature) == 29);
static_assert(offsetof(ResidentBlock, stack_top) + 2 == offsetof(ResidentBlock, series_claims));
// Exchanged in place through a reference, so at an even offset.
static_assert(offsetof(ResidentBlock, critical_error_vector_kept) % 2 == 0);

// Offsets of the five handlers in the resident segment, inside the code.
// Each starts with its SharingHeader; the real build's stubs follow the
// headers, and the reset routine, a far return, ends the first stub.
inline constexpr std::uint16_t resident_code_offset =
    static_cast<std::uint16_t>(offsetof(ResidentBlock, resident_code_before));
inline constexpr std::uint16_t equipment_hook_offset = resident_code_offset + 0x0000;
inline constexpr std::uint16_t sharing_reset_offset = resident_code_offset + 0x001D;
inline constexpr std::uint16_t keyboard_hook_offset = resident_code_offset + 0x001E;
inline constexpr std::uint16_t timer_hook_offset = resident_code_offset + 0x0034;
inline constexpr std::uint16_t multiplex_hook_offset = resident_code_offset + 0x004A;
inline constexpr std::uint16_t dos_call_hook_offset = resident_code_offset + 0x0068;
static_assert(sizeof(SharingHeader) == sharing_header_size);
static_assert(sizeof(MultiplexHook) == 3 && sizeof(MultiplexHotkeys) == 8);
// The critical-error handler is in no hook table: it stands in interrupt 24h
// only while the resident copy's own DOS calls run. It comes first in the
// resident code after the second section.
inline constexpr std::uint16_t critical_error_hook_offset =
    static_cast<std::uint16_t>(offsetof(ResidentBlock, resident_code_after));

// The save area follows the record: save_buffer in memory mode, the disk save
// routines and their six messages in disk mode. In memory mode without a
// password the cells start at the password code's area instead.
inline constexpr std::uint16_t password_code_offset =
    static_cast<std::uint16_t>(offsetof(ResidentBlock, password_code));
inline constexpr std::uint16_t save_area_offset = static_cast<std::uint16_t>(sizeof(ResidentBlock));
static_assert(password_code_offset % 2 == 0);
// Whether the copy has a password. In memory mode a copy without one lays
// its cells over the password code: only with one may anything call into it.
constexpr bool password_is_set(const ResidentBlock& b) {
    return b.password[0] != 0;
}
// The disk save and restore routines and their six messages, with the room
// the real build needs (its figures report the room left).
inline constexpr std::uint16_t disk_save_area_size = 1648;
// The cells are moved a word at a time, and the transient block behind the
// area holds words: both start at even offsets.
static_assert(save_area_offset % 2 == 0 && disk_save_area_size % 2 == 0);
inline constexpr std::uint16_t bytes_kept_beyond_save_area = 16;
// With SX the save area holds the extended memory save code, with the room
// the real build needs (its figures report the room left), and at its end
// the description of the driver's move.
inline constexpr std::uint16_t xms_move_description_size = 16;
inline constexpr std::uint16_t xms_save_area_size = 446;
inline constexpr std::uint16_t xms_move_offset =
    save_area_offset + xms_save_area_size - xms_move_description_size;
static_assert(xms_save_area_size <= disk_save_area_size);
inline constexpr std::uint16_t max_memory_save_words = 25000;
// The bytes of plane 2 that a text mode set loads its font into: 16 at the
// start of each of the 256 character slots of 32 bytes.
inline constexpr std::uint16_t font_slots = 256;
inline constexpr std::uint16_t font_slot_bytes = 32;
inline constexpr std::uint16_t font_bytes_kept_per_slot = 16;
inline constexpr std::uint16_t font_keep_size = font_slots * font_bytes_kept_per_slot;
// The video BIOS's state of the picture (its registers, the BIOS data's
// video fields, the DAC, a VESA BIOS's own) comes first in the keep, in
// blocks of 64 bytes: the largest a BIOS asks for is 16, and one more
// allows for a BIOS that counts its bytes' blocks down.
inline constexpr std::uint16_t video_state_block_bytes = 64;
inline constexpr std::uint16_t video_state_blocks = 17;
inline constexpr std::uint16_t video_state_size = video_state_blocks * video_state_block_bytes;
inline constexpr std::uint16_t video_state_paragraphs = video_state_size / 16;
// The keep resident: the state and the font plane's bytes, or with SX,
// whose extended memory block takes the font plane, the state alone.
constexpr std::uint16_t plane_keep_size(std::uint8_t state_flags) {
    return state_flag::save_to_xms.in(state_flags) ? video_state_size
                                                   : video_state_size + font_keep_size;
}
inline constexpr std::uint8_t adapter_kind_ega_vga = 2;

static_assert(256u + sizeof(ResidentBlock) + 2u * max_memory_save_words + 16u < 65536u);

}  // namespace quorvel
