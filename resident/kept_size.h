#pragma once
// How many bytes stay resident, counted from the start of the program segment
// prefix: the prefix, the block with the resident code, the save area of the
// chosen mode, and 16 bytes beyond it.

#include <cstdint>

#include "resident/prefix.h"
#include "resident/resident_block.h"

namespace quorvel {

// In memory mode save_buffer takes two bytes a cell; the option scanner keeps
// save_words at most max_memory_save_words there, and the count is limited to
// that again so that the kept size always fits the 16-bit count of INT 27h.
// With SX the save area holds the driver's move and the code that makes it.
constexpr std::uint32_t save_area_bytes(std::uint8_t run_flags, std::uint8_t state_flags,
                                        std::uint16_t save_words) {
    if (state_flag::save_to_xms.in(state_flags)) {
        return xms_save_area_size;
    }
    if (run_flag::save_to_disk.in(run_flags)) {
        return disk_save_area_size;
    }
    return 2u * (save_words > max_memory_save_words ? max_memory_save_words : save_words);
}

// On an EGA or VGA in memory mode (and with SX) the font plane's keep follows
// the save area, from the next paragraph, unless it would take the kept size
// past INT 27h's count (the largest areas): a switched graphics blank then
// keeps no font plane. In disk mode the save file carries it.
constexpr std::uint16_t plane_keep_paragraph(std::uint8_t run_flags, std::uint8_t state_flags,
                                             std::uint16_t save_words, std::uint8_t adapter_kind) {
    if (adapter_kind != adapter_kind_ega_vga || run_flag::save_to_disk.in(run_flags)) {
        return 0;
    }
    const std::uint32_t paragraph =
        (save_area_offset + save_area_bytes(run_flags, state_flags, save_words) + 15u) / 16u;
    if (prefix_size + 16u * paragraph + plane_keep_size + bytes_kept_beyond_save_area > 0xFFFFu) {
        return 0;
    }
    return static_cast<std::uint16_t>(paragraph);
}

constexpr std::uint16_t resident_bytes_to_keep(std::uint8_t run_flags, std::uint8_t state_flags,
                                               std::uint16_t save_words,
                                               std::uint8_t adapter_kind) {
    const std::uint16_t keep =
        plane_keep_paragraph(run_flags, state_flags, save_words, adapter_kind);
    const std::uint32_t end =
        keep != 0 ? 16u * keep + plane_keep_size
                  : save_area_offset + save_area_bytes(run_flags, state_flags, save_words);
    return static_cast<std::uint16_t>(prefix_size + end + bytes_kept_beyond_save_area);
}

// The most a copy keeps, counted from its own segment (the prefix below it
// not counted), with the largest save area: what the program asks DOS for at
// most. A font plane's keep beside a large area may need more, which the
// installation then asks for.
inline constexpr std::uint16_t largest_kept_from_segment =
    resident_bytes_to_keep(0, 0, max_memory_save_words, 0) - prefix_size;

static_assert(resident_bytes_to_keep(0, 0, max_memory_save_words, 0) ==
              256u + sizeof(ResidentBlock) + 50000u + 16u);

}  // namespace quorvel
