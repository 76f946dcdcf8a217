#include "cmdline/xms_block.h"

#include "cmdline/exits.h"
#include "cmdline/messages.h"
#include "platform/save_area_code.h"
#include "platform/xms.h"
#include "resident/own_block.h"
#include "screen/vbe_keep.h"

namespace quorvel {

void take_xms_block() {
    constexpr std::uint32_t bytes_per_kib = 1024;
    ResidentBlock& b = own_block();
    const platform::FarPointer entry = platform::xms_driver_entry();
    if (entry == platform::FarPointer{}) {
        error_exit(no_xms_driver_message, Echo::none, 0);
    }
    // On an EGA or VGA the font's block of plane 2 follows the area, as a
    // VESA mode lays it out in bank 0.
    std::uint32_t bytes = 2u * b.save_words;
    if (b.adapter_kind == adapter_kind_ega_vga) {
        bytes += vbe_font_window_bytes;
    }
    const platform::XmsResult block = platform::xms_allocate(
        entry, static_cast<std::uint16_t>((bytes + bytes_per_kib - 1) / bytes_per_kib));
    if (!block.ok) {
        error_exit(no_xms_block_message, Echo::none, 0);
    }
    b.xms_entry = entry;
    b.xms_handle = block.value;
    platform::lay_out_xms_save_code();
}

}  // namespace quorvel
