#include "screen/save_area.h"

#include "resident/flag_byte.h"
#include "resident/own_block.h"

namespace quorvel {
namespace {

constexpr std::uint16_t paragraph = 16;

// A far address that walks the buffer in runs of cells. The buffer need not
// start on a paragraph, so an area of up to 65534 bytes may reach past the
// end of one segment value; a run ends before the offset would wrap, and the
// segment moves on.
struct BufferWalk {
    static constexpr std::uint16_t last_safe_offset = 0xFFF0;
    platform::FarPointer at;

    std::uint16_t run_of(std::uint16_t wanted) const {
        const std::uint16_t room =
            static_cast<std::uint16_t>((last_safe_offset - at.offset + 1) / 2);
        return wanted < room ? wanted : room;
    }

    void advance(std::uint16_t cells) {
        at.offset = static_cast<std::uint16_t>(at.offset + 2 * cells);
        if (at.offset >= last_safe_offset) {
            at.segment = static_cast<std::uint16_t>(at.segment + 0x0F00);
            at.offset = static_cast<std::uint16_t>(at.offset - 0xF000);
        }
    }
};

// A switched blank moves the cells before the font plane's keep when that
// lies at the end of the area, beyond the text screen; the cells after it
// are never written.
std::uint16_t area_cells() {
    const ResidentBlock& b = own_block();
    const auto cells_before_keep = static_cast<std::uint16_t>(
        (b.plane_keep_paragraph * paragraph - b.resident_directory.save_area) / 2u);
    if ((b.run_flags & (run_flag::mode_switched.mask | run_flag::save_to_disk.mask)) ==
            run_flag::mode_switched.mask &&
        !any_flag(b, state_flag::save_to_xms) && cells_before_keep < b.save_words) {
        return cells_before_keep;
    }
    return b.save_words;
}

enum class Towards { buffer, video };

// The area's cells between video memory and the buffer, in ascending order.
void copy_area(Towards towards) {
    const ResidentBlock& b = own_block();
    BufferWalk buffer{save_buffer_address()};
    std::uint16_t video = b.video_offset;
    for (std::uint16_t left = area_cells(); left != 0;) {
        const std::uint16_t run = buffer.run_of(left);
        if (towards == Towards::buffer) {
            platform::far_copy16(buffer.at, platform::FarPointer::at(b.video_segment, video), run);
        } else {
            platform::far_copy16(platform::FarPointer::at(b.video_segment, video), buffer.at, run);
        }
        buffer.advance(run);
        video = static_cast<std::uint16_t>(video + 2 * run);
        left = static_cast<std::uint16_t>(left - run);
    }
}

}  // namespace

// The installation names where the cells start: over the password code's
// area in a copy without a password, after it with one.
platform::FarPointer save_buffer_address() {
    const std::uint16_t start = own_block().resident_directory.save_area;
    return platform::FarPointer::at(
        static_cast<std::uint16_t>(platform::code_segment() + start / paragraph),
        static_cast<std::uint16_t>(start % paragraph));
}

void copy_video_to_buffer() {
    copy_area(Towards::buffer);
}

void copy_buffer_to_video() {
    copy_area(Towards::video);
}

void fill_video() {
    const ResidentBlock& b = own_block();
    platform::far_fill16(platform::FarPointer::at(b.video_segment, b.video_offset), b.fill_cell,
                         area_cells());
}

}  // namespace quorvel
