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
constexpr std::uint16_t resident_bytes_to_keep(std::uint8_t run_flags, std::uint8_t state_flags,
                                               std::uint16_t save_words) {
    std::uint32_t save_area = disk_save_area_size;
    if (state_flag::save_to_xms.in(state_flags)) {
        save_area = xms_save_area_size;
    } else if (!run_flag::save_to_disk.in(run_flags)) {
        const std::uint32_t cells =
            save_words > max_memory_save_words ? max_memory_save_words : save_words;
        save_area = 2u * cells;
    }
    return static_cast<std::uint16_t>(prefix_size + sizeof(ResidentBlock) + save_area +
                                      bytes_kept_beyond_save_area);
}

// The most a copy keeps, counted from its own segment (the prefix below it
// not counted): memory mode with the largest save area. What the program
// asks DOS for at most, so that it needs no more memory at installation.
inline constexpr std::uint16_t largest_kept_from_segment =
    resident_bytes_to_keep(0, 0, max_memory_save_words) - prefix_size;

static_assert(resident_bytes_to_keep(0, 0, max_memory_save_words) ==
              256u + sizeof(ResidentBlock) + 50000u + 16u);

}  // namespace quorvel
