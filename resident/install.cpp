// Installation: the notice, the environment released, the four hooks, and
// termination staying resident with the block, the resident code and the
// save area of the chosen mode.
#include <cstddef>

#include "platform/dos.h"
#include "platform/mouse.h"
#include "resident/install.h"
#include "resident/kept_size.h"
#include "resident/mouse.h"
#include "resident/own_block.h"
#include "resident/prefix.h"

namespace quorvel {
namespace {

// Standard input, output, error, auxiliary and printer.
constexpr std::uint16_t standard_handles = 5;
constexpr std::uint8_t int_instruction = 0xCD;
constexpr std::uint8_t stay_resident_interrupt = 0x27;
constexpr std::uint8_t iret_instruction = 0xCF;

void point_vector_at(std::uint8_t number, std::uint16_t handler_offset) {
    platform::dos_set_vector(number,
                             platform::FarPointer::at(platform::code_segment(), handler_offset));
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
    platform::dos_print(platform::code_segment(), near_offset(b.notice_text[0]));
    platform::dos_free_memory(platform::far_read16(
        platform::FarPointer::at(prefix_segment(), platform::psp_field::environment)));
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
    note_mouse_driver();

    // Each previous vector is in its slot before the vector leads to the
    // handler, which passes its calls on through that slot at once.
    HookTable& table = b.hook_table;
    table.prev_int16 = platform::dos_get_vector(0x16);
    point_vector_at(0x16, table.keyboard_hook);
    table.prev_int11 = platform::dos_get_vector(0x11);
    point_vector_at(0x11, table.equipment_hook);
    table.prev_int1c = platform::dos_get_vector(0x1C);
    point_vector_at(0x1C, table.timer_hook);
    table.prev_int21 = platform::dos_get_vector(0x21);
    point_vector_at(0x21, table.dos_call_hook);

    wipe_command_tail();
    if (!any_flag(b, run_flag::save_to_disk) && b.save_words > max_memory_save_words) {
        b.save_words = max_memory_save_words;
    }
    const std::uint16_t keep = resident_bytes_to_keep(b.run_flags, b.save_words);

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
