#include "screen/save_area.h"

#include "resident/own_block.h"

namespace quorvel {
namespace {

constexpr std::uint16_t paragraph = 16;

// A far address that walks the buffer cell by cell. The buffer need not start
// on a paragraph, so an area of up to 65534 bytes may reach past the end of
// one segment value; the segment moves on before the offset would wrap.
struct BufferWalk {
    std::uint16_t segment;
    std::uint16_t offset;

    void next_cell() {
        constexpr std::uint16_t last_safe_offset = 0xFFF0;
        offset = static_cast<std::uint16_t>(offset + 2);
        if (offset >= last_safe_offset) {
            segment = static_cast<std::uint16_t>(segment + 0x0F00);
            offset = static_cast<std::uint16_t>(offset - 0xF000);
        }
    }
};

BufferWalk buffer_start() {
    const platform::FarPointer start = save_buffer_address();
    return BufferWalk{start.segment, start.offset};
}

}  // namespace

platform::FarPointer save_buffer_address() {
    return platform::FarPointer{
        static_cast<std::uint16_t>(save_area_offset % paragraph),
        static_cast<std::uint16_t>(platform::code_segment() + save_area_offset / paragraph)};
}

void copy_video_to_buffer() {
    const ResidentBlock& b = own_block();
    BufferWalk buffer = buffer_start();
    std::uint16_t video = b.video_offset;
    for (std::uint16_t cell = 0; cell < b.save_words; ++cell) {
        platform::far_write16(buffer.segment, buffer.offset,
                              platform::far_read16(b.video_segment, video));
        buffer.next_cell();
        video = static_cast<std::uint16_t>(video + 2);
    }
}

void copy_buffer_to_video() {
    const ResidentBlock& b = own_block();
    BufferWalk buffer = buffer_start();
    std::uint16_t video = b.video_offset;
    for (std::uint16_t cell = 0; cell < b.save_words; ++cell) {
        platform::far_write16(b.video_segment, video,
                              platform::far_read16(buffer.segment, buffer.offset));
        buffer.next_cell();
        video = static_cast<std::uint16_t>(video + 2);
    }
}

void fill_video() {
    const ResidentBlock& b = own_block();
    std::uint16_t video = b.video_offset;
    for (std::uint16_t cell = 0; cell < b.save_words; ++cell) {
        platform::far_write16(b.video_segment, video, b.fill_cell);
        video = static_cast<std::uint16_t>(video + 2);
    }
}

}  // namespace quorvel
