/*
 * Copies the screen area between video memory and an extended memory block through the XMS driver.
 * Both public functions only choose a direction; move_area fills the single move description,
 * which lies in the code segment, and passes the driver that same segment and offset.
 */
#include "screen/xms_save.h"

#include "platform/xms.h"
#include "resident/own_block.h"
#include "screen/save_error.h"

namespace quorvel {
namespace {

// A literal, not an array: the text then takes no alignment in the area.
constexpr const char* move_failed_message = "  Extended memory error.  Any key to continue.";

static_assert(sizeof(platform::XmsMove) == xms_move_description_size);

enum class Towards { extended_memory, video };

bool move_area(Towards towards) {
    const ResidentBlock& b = own_block();
    auto& move = *reinterpret_cast<platform::XmsMove*>(
        static_cast<std::uint8_t*>(platform::code_segment_base()) + xms_move_offset);
    const std::uint32_t video =
        platform::conventional_offset(platform::FarPointer::at(b.video_segment, b.video_offset));
    // The driver counts bytes: 2000 saved words make a length of 4000.
    move.length = 2u * b.save_words;
    const bool to_block = towards == Towards::extended_memory;
    // In an XMS move, handle 0 marks its offset as a real-mode address; beside the block's handle,
    // 0 is the block's first byte.
    move.source_handle = to_block ? 0 : b.xms_handle;
    move.source_offset = to_block ? video : 0;
    move.target_handle = to_block ? b.xms_handle : 0;
    move.target_offset = to_block ? 0 : video;
    if (platform::xms_move(b.xms_entry, platform::code_segment(), xms_move_offset).ok) {
        return true;
    }
    return report_save_error(reinterpret_cast<const std::uint8_t*>(move_failed_message));
}

}  // namespace

bool save_screen_to_xms() {
    return move_area(Towards::extended_memory);
}

bool load_screen_from_xms() {
    return move_area(Towards::video);
}

}  // namespace quorvel
