// Installation: the notice, the environment released, the five hooks, and
// termination staying resident with the block, the resident code and the
// save area of the chosen mode, in an upper memory block when one holds them.
#include <cstddef>

#include "platform/dos.h"
#include "platform/mouse.h"
#include "platform/xms.h"
#include "resident/critical_errors.h"
#include "resident/install.h"
#include "resident/kept_size.h"
#include "resident/mouse.h"
#include "resident/multiplex.h"
#include "resident/own_block.h"
#include "resident/prefix.h"
#include "resident/transient_text.h"
#include "resident/upper_memory.h"

namespace quorvel {
namespace {

// Standard input, output, error, auxiliary and printer.
constexpr std::uint16_t standard_handles = 5;
constexpr std::uint8_t int_instruction = 0xCD;
constexpr std::uint8_t stay_resident_interrupt = 0x27;
constexpr std::uint8_t first_dos_with_upper_memory = 5;
constexpr std::uint8_t exit_error = 1;
constexpr std::uint8_t first_dos_with_fail = 3;
constexpr std::uint8_t iret_instruction = 0xCF;

constexpr char kept_high_text[] = "QUORVEL is kept in upper memory.\r\n";
constexpr char kept_low_text[] = "QUORVEL is kept in conventional memory.\r\n";
constexpr char no_multiplex_text[] =
    "No number of the multiplex interrupt 2Dh is free: QUORVEL is kept without it.\r\n";
constexpr char no_room_text[] =
    "Not enough memory to keep QUORVEL resident; nothing is installed.\r\n";

// The installation check (AL = 00h) of the alternate multiplex interrupt
// (2Dh) answers AL = 00h on a free number.
bool multiplex_number_free(std::uint8_t number) {
    platform::Registers r{platform::call_out};
    r.ax = platform::make_word(number, 0);
    platform::interrupt(multiplex_interrupt, r);
    return r.al() == 0;
}

// The first free number; a vector that leads nowhere has every number free.
bool take_multiplex_number(ResidentBlock& b) {
    const platform::FarPointer vector = platform::dos_get_vector(multiplex_interrupt);
    const bool leads_nowhere = vector.segment == 0 && vector.offset == 0;
    for (std::uint16_t number = 0; number < 0x100; ++number) {
        if (leads_nowhere || multiplex_number_free(static_cast<std::uint8_t>(number))) {
            b.multiplex_number = static_cast<std::uint8_t>(number);
            b.multiplex_hooked = 1;
            return true;
        }
    }
    return false;
}

// The prefix stays resident with the block; a password given with W must
// not stay there in the clear, so the tail becomes blanks up to its CR.
void wipe_command_tail() {
    const std::uint16_t psp = prefix_segment();
    for (std::uint16_t at = tail_start; at < prefix_size; ++at) {
        if (platform::far_read8(platform::FarPointer::at(psp, at)) == carriage_return) {
            return;
        }
        platform::far_write8(platform::FarPointer::at(psp, at), ' ');
    }
}

// The upper memory block the kept part moves to, or 0 when it stays where it
// is: with L, under DOS before 5, when it was loaded high already, or when no
// upper block holds it.
std::uint16_t upper_block_for(std::uint16_t paragraphs) {
    const ResidentBlock& b = own_block();
    if (transient().keep_low != 0 || b.dos_major < first_dos_with_upper_memory ||
        prefix_segment() >= upper_memory_start) {
        return 0;
    }
    return take_upper_block(paragraphs);
}

// Staying where it is, the program's own block must hold the kept part:
// DOS gave at least the transient part and its stack, which a large memory
// save area may pass.
void make_room_in_place(std::uint16_t paragraphs) {
    const std::uint16_t psp = prefix_segment();
    const std::uint16_t top =
        platform::far_read16(platform::FarPointer::at(psp, platform::psp_field::memory_top));
    if (static_cast<std::uint16_t>(top - psp) >= paragraphs ||
        platform::dos_resize_memory(psp, paragraphs).ok) {
        return;
    }
    // Nothing is installed, so the extended memory block that SX took for
    // the area goes back to the driver.
    const ResidentBlock& b = own_block();
    if (any_flag(b, state_flag::save_to_xms)) {
        platform::xms_free(b.xms_entry, b.xms_handle);
    }
    print_text(no_room_text);
    platform::dos_exit(exit_error);
}

// A PC without a mouse driver may leave its vector null or pointing at a
// bare IRET; neither is called. A driver answers its software reset, which
// leaves the hardware and its interrupt alone; the first report follows, so
// that only a change from here on counts.
void note_mouse_driver() {
    ResidentBlock& b = own_block();
    const platform::FarPointer vector = platform::dos_get_vector(platform::mouse_interrupt);
    if ((vector.segment == 0 && vector.offset == 0) ||
        platform::far_read8(vector) == iret_instruction || !platform::mouse_software_reset()) {
        return;
    }
    b.mouse_driver = 1;
    take_mouse_report();
}

}  // namespace

void install() {
    ResidentBlock& b = own_block();
    const bool in_memory =
        !any_flag(b, run_flag::save_to_disk) && !any_flag(b, state_flag::save_to_xms);
    if (in_memory && b.save_words > max_memory_save_words) {
        b.save_words = max_memory_save_words;
    }
    // Without a password in memory mode the cells go over the password
    // code, which the password's storing has already run, if at all.
    const std::uint16_t area_start =
        save_area_start(b.run_flags, b.state_flags, password_is_set(b));
    b.resident_directory.save_area = area_start;
    b.plane_keep_paragraph =
        plane_keep_paragraph(b.run_flags, b.state_flags, b.save_words, b.adapter_kind, area_start);
    const std::uint16_t keep = resident_bytes_to_keep(b.run_flags, b.state_flags, b.save_words,
                                                      b.adapter_kind, area_start);
    const auto paragraphs = static_cast<std::uint16_t>((std::uint32_t{keep} + 15u) / 16u);
    const std::uint16_t upper = upper_block_for(paragraphs);
    if (upper == 0) {
        make_room_in_place(paragraphs);
    }

    const bool multiplex = take_multiplex_number(b);
    platform::dos_print(platform::code_segment(), near_offset(b.notice_text[0]));
    const bool high = upper != 0 || prefix_segment() >= upper_memory_start;
    print_text(high ? kept_high_text : kept_low_text);
    if (!multiplex) {
        print_text(no_multiplex_text);
    }
    // From here on the installation runs to its end: Ctrl-Break no longer
    // stops it (cmdline/break_handler.h), so no hook is left half set.
    transient().hooks_going_in = 1;
    // The environment is released, and the kept prefix no longer names it,
    // so that nothing that finds the copy frees that memory a second time.
    const platform::FarPointer environment =
        platform::FarPointer::at(prefix_segment(), platform::psp_field::environment);
    platform::dos_free_memory(platform::far_read16(environment));
    platform::far_write16(environment, 0);
    // Staying resident closes no file, and the resident copy never writes to
    // the standard handles: closed now, a redirected notice is written out
    // whole and its file closed as it would be at a normal exit. The results
    // are not examined.
    for (std::uint16_t handle = 0; handle < standard_handles; ++handle) {
        platform::dos_close(handle);
    }
    // Known before the first hook is live: the keyboard hook asks it whether
    // DOS may be entered.
    b.indos_flag = platform::dos_indos_address();
    // DOS's critical-error flag is the byte after InDOS in DOS 2, the byte
    // before it from DOS 3 on; DOS 2 has no Fail.
    b.critical_error_flag = b.indos_flag.plus(1);
    if (b.dos_major >= first_dos_with_fail) {
        b.critical_error_flag = b.indos_flag.plus(0xFFFF);
    } else {
        b.critical_error_answer = critical_answer_ignore;
    }
    note_mouse_driver();

    // Each previous vector is in its handler's sharing header, in the copy
    // that stays, before the vector leads to the handler, which passes its
    // calls on through the header at once; the hook table keeps the same
    // vectors for other programs. Each is copied from a value of its own:
    // the block's far pointers lie at odd offsets.
    HookTable& table = b.hook_table;
    const platform::FarPointer keyboard = platform::dos_get_vector(0x16);
    const platform::FarPointer equipment = platform::dos_get_vector(0x11);
    const platform::FarPointer timer = platform::dos_get_vector(0x1C);
    const platform::FarPointer dos = platform::dos_get_vector(0x21);
    const platform::FarPointer multiplexer = platform::dos_get_vector(multiplex_interrupt);
    table.prev_int16 = keyboard;
    table.prev_int11 = equipment;
    table.prev_int1c = timer;
    table.prev_int21 = dos;
    sharing_header(b, equipment_hook_offset).previous = equipment;
    sharing_header(b, keyboard_hook_offset).previous = keyboard;
    sharing_header(b, timer_hook_offset).previous = timer;
    sharing_header(b, dos_call_hook_offset).previous = dos;
    sharing_header(b, multiplex_hook_offset).previous = multiplexer;
    wipe_command_tail();
    const std::uint16_t resident =
        upper != 0 ? static_cast<std::uint16_t>(upper + (prefix_size >> 4)) : b.resident_segment;
    b.resident_segment = resident;
    // The critical-error handler, in the segment that stays: kept whenever
    // it is not in interrupt 24h.
    b.critical_error_vector_kept.segment = resident;
    if (upper != 0) {
        move_kept_part(upper, keep);
    }
    platform::dos_set_vector(0x16, platform::FarPointer::at(resident, table.keyboard_hook));
    platform::dos_set_vector(0x11, platform::FarPointer::at(resident, table.equipment_hook));
    platform::dos_set_vector(0x1C, platform::FarPointer::at(resident, table.timer_hook));
    platform::dos_set_vector(0x21, platform::FarPointer::at(resident, table.dos_call_hook));
    if (multiplex) {
        platform::dos_set_vector(multiplex_interrupt,
                                 platform::FarPointer::at(resident, multiplex_hook_offset));
    }

    if (upper != 0) {
        // The copy in upper memory owns its block; the program ends as any
        // other, and DOS frees its conventional memory.
        platform::dos_exit(0);
    }
    // INT 27h takes the prefix from CS, which lies 10h paragraphs below this
    // segment: the two bytes of the instruction go into line_save, free now,
    // and a far return reaches them through the prefix segment.
    b.line_save[0] = int_instruction;
    b.line_save[1] = stay_resident_interrupt;
    platform::cpu().dx = keep;
    platform::far_return_to(platform::FarPointer::at(
        prefix_segment(),
        static_cast<std::uint16_t>(prefix_size + offsetof(ResidentBlock, line_save))));
}

}  // namespace quorvel
