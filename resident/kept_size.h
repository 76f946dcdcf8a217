#pragma once
// How many bytes stay resident, counted from the start of the program segment
// prefix: the prefix, the block with the resident code, the save area of the
// chosen mode, and 16 bytes beyond it. In memory mode a copy without a
// password keeps its cells over the password code's area.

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

// A blank that switches an EGA or VGA graphics mode to text writes no more
// than this from the start of text page 0: the rows of mode 12h, the
// largest a graphics mode gives, below the largest ROW. In memory mode an
// area with room for both keeps the font plane at its end, and a switched
// blank moves only the cells before it.
inline constexpr std::uint16_t switched_text_bytes = 2u * 80u * (30u + 24u);

// Where the save area starts. A copy in memory mode without a password never
// runs the password code, so its cells start over that code's area; the disk
// and extended memory save code is linked to run after it, so those modes
// keep the area with or without a password.
constexpr std::uint16_t save_area_start(std::uint8_t run_flags, std::uint8_t state_flags,
                                        bool password_set) {
    const bool in_memory =
        !run_flag::save_to_disk.in(run_flags) && !state_flag::save_to_xms.in(state_flags);
    return in_memory && !password_set ? password_code_offset : save_area_offset;
}

// Where the keep of the video state and the font plane lies on an EGA or
// VGA, in paragraphs from the code segment; 0 where none is kept resident.
// In memory mode it is the end of an area with room beside the text screen,
// or else the paragraphs after the area, unless they would take the kept
// size past INT 27h's count; in disk mode the paragraphs after the disk save
// code, the save file not being there when its create fails; with SX the
// paragraphs after the area, for the state alone: the BIOS saves it in
// conventional memory, and the extended memory block holds the font plane.
// AREA_START is where the save area starts (save_area_start).
constexpr std::uint16_t plane_keep_paragraph(std::uint8_t run_flags, std::uint8_t state_flags,
                                             std::uint16_t save_words, std::uint8_t adapter_kind,
                                             std::uint16_t area_start) {
    if (adapter_kind != adapter_kind_ega_vga) {
        return 0;
    }
    const std::uint32_t area = save_area_bytes(run_flags, state_flags, save_words);
    const std::uint32_t end = area_start + area;
    const std::uint16_t keep = plane_keep_size(state_flags);
    if (!run_flag::save_to_disk.in(run_flags) && area >= switched_text_bytes + keep + 15u) {
        return static_cast<std::uint16_t>((end - keep) / 16u);
    }
    const std::uint32_t paragraph = (end + 15u) / 16u;
    if (prefix_size + 16u * paragraph + keep + bytes_kept_beyond_save_area > 0xFFFFu) {
        return 0;
    }
    return static_cast<std::uint16_t>(paragraph);
}

constexpr std::uint16_t resident_bytes_to_keep(std::uint8_t run_flags, std::uint8_t state_flags,
                                               std::uint16_t save_words, std::uint8_t adapter_kind,
                                               std::uint16_t area_start) {
    const std::uint32_t area_end = area_start + save_area_bytes(run_flags, state_flags, save_words);
    const std::uint16_t keep =
        plane_keep_paragraph(run_flags, state_flags, save_words, adapter_kind, area_start);
    const std::uint32_t keep_end = keep != 0 ? 16u * keep + plane_keep_size(state_flags) : 0;
    const std::uint32_t end = keep_end > area_end ? keep_end : area_end;
    return static_cast<std::uint16_t>(prefix_size + end + bytes_kept_beyond_save_area);
}

// The most a copy keeps, counted from its own segment (the prefix below it
// not counted), with the largest save area and a password: what the program
// asks DOS for at most. A font plane's keep lies inside a large area and
// behind only the small ones, so no copy keeps more.
inline constexpr std::uint16_t largest_kept_from_segment =
    resident_bytes_to_keep(0, 0, max_memory_save_words, 0, save_area_offset) - prefix_size;
static_assert(resident_bytes_to_keep(0, 0, max_memory_save_words, adapter_kind_ega_vga,
                                     save_area_offset) ==
              resident_bytes_to_keep(0, 0, max_memory_save_words, 0, save_area_offset));

static_assert(resident_bytes_to_keep(0, 0, max_memory_save_words, 0, save_area_offset) ==
              256u + sizeof(ResidentBlock) + 50000u + 16u);
static_assert(resident_bytes_to_keep(0, 0, max_memory_save_words, 0,
                                     save_area_start(0, 0, false)) ==
              256u + password_code_offset + 50000u + 16u);

}  // namespace quorvel
