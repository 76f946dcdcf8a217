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

platform::BlockMoveTable& table() {
    return *reinterpret_cast<platform::BlockMoveTable*>(own_block().line_save);
}

void set_base(platform::MoveDescriptor& d, std::uint32_t base) {
    d.base_low = static_cast<std::uint16_t>(base);
    d.base_middle = static_cast<std::uint8_t>(base >> 16);
    d.base_high = static_cast<std::uint8_t>(base >> 24);
}

// The slot whose plane 2 bytes start at AT.
bool move_slot(std::uint16_t at, bool from_picture) {
    platform::BlockMoveTable& t = table();
    set_base(from_picture ? t.source : t.target, own_block().vbe_frame_buffer + 4u * at);
    set_base(from_picture ? t.target : t.source,
             platform::FarPointer::at(platform::code_segment(), slot_offset).linear());
    return platform::bios_block_move(platform::code_segment(), table_offset,
                                     picture_slot_bytes / 2);
}

}  // namespace

void prepare_frame_buffer_moves() {
    platform::BlockMoveTable& t = table();
    t = platform::BlockMoveTable{};
    t.source = platform::move_descriptor(0);
    t.target = t.source;
}

bool frame_buffer_reachable() {
    prepare_frame_buffer_moves();
    return move_slot(0, true);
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

void put_back_last_frame_buffer_slot() {
    move_slot(font_slots * font_slot_bytes - font_slot_bytes, false);
}

}  // namespace quorvel
