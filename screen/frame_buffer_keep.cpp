#include "screen/frame_buffer_keep.h"

#include <cstddef>

#include "platform/block_move.h"
#include "resident/own_block.h"

namespace quorvel {
namespace {

constexpr std::uint16_t table_offset = offsetof(ResidentBlock, line_save);
constexpr std::uint16_t slot_offset = table_offset + sizeof(platform::BlockMoveTable);
constexpr std::uint16_t picture_slot_bytes = 4u * font_bytes_kept_per_slot;
static_assert(sizeof(platform::BlockMoveTable) + picture_slot_bytes <=
              sizeof(ResidentBlock::line_save));

// The slot whose plane 2 bytes start at AT. The BIOS lays the table's other
// descriptors itself.
bool move_slot(std::uint16_t at, bool from_picture) {
    auto& table = *reinterpret_cast<platform::BlockMoveTable*>(own_block().line_save);
    platform::MoveDescriptor* const ends = &table.source;
    ends[!from_picture] = platform::move_descriptor(own_block().vbe_frame_buffer + 4u * at);
    ends[from_picture] = platform::move_descriptor(
        platform::FarPointer::at(platform::code_segment(), slot_offset).linear());
    return platform::bios_block_move(platform::code_segment(), table_offset,
                                     picture_slot_bytes / 2);
}

}  // namespace

void check_frame_buffer() {
    if (!move_slot(0, true)) {
        own_block().vbe_frame_buffer = 0;
    }
}

platform::FarPointer frame_buffer_byte(std::uint16_t at, bool to_keep) {
    const std::uint16_t in_slot = at & (font_slot_bytes - 1);
    if (in_slot == 0) {
        if (!to_keep && at != 0) {
            move_slot(static_cast<std::uint16_t>(at - font_slot_bytes), false);
        }
        move_slot(at, true);
    }
    return platform::FarPointer::at(platform::code_segment(),
                                    static_cast<std::uint16_t>(slot_offset + 4u * in_slot + 2u));
}

}  // namespace quorvel
