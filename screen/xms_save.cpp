#include "screen/xms_save.h"

#include "platform/xms.h"
#include "resident/own_block.h"
#include "screen/plane_keep.h"
#include "screen/save_error.h"

namespace quorvel {
namespace {

// A literal, not an array: the text then takes no alignment in the area.
constexpr const char* move_failed_message = "  Extended memory error.  Any key to continue.";

static_assert(sizeof(platform::XmsMove) == xms_move_description_size);

// Bytes between conventional memory at `at` and the block from `offset`.
bool move(bool to_block, platform::FarPointer at, std::uint32_t offset, std::uint32_t bytes) {
    const ResidentBlock& b = own_block();
    auto& move = *reinterpret_cast<platform::XmsMove*>(
        static_cast<std::uint8_t*>(platform::code_segment_base()) + xms_move_offset);
    const std::uint32_t conventional = platform::conventional_offset(at);
    move.length = bytes;
    move.source_handle = to_block ? 0 : b.xms_handle;
    move.source_offset = to_block ? conventional : offset;
    move.target_handle = to_block ? b.xms_handle : 0;
    move.target_offset = to_block ? offset : conventional;
    return platform::xms_move(b.xms_entry, platform::code_segment(), xms_move_offset).ok;
}

bool move_area(bool to_block) {
    const ResidentBlock& b = own_block();
    if (move(to_block, platform::FarPointer::at(b.video_segment, b.video_offset), 0,
             2u * b.save_words)) {
        return true;
    }
    return report_save_error(reinterpret_cast<const std::uint8_t*>(move_failed_message));
}

}  // namespace

bool save_screen_to_xms() {
    return move_area(true);
}

bool load_screen_from_xms() {
    return move_area(false);
}

// Behind the area; a failed move is not said: the picture comes back
// either way.
void move_font_plane_xms(bool to_block) {
    move(to_block, platform::FarPointer::at(graphics_segment, 0), 2u * own_block().save_words,
         font_block_size());
}

}  // namespace quorvel
