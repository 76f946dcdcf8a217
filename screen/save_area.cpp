#include "screen/save_area.h"

#include "resident/own_block.h"

namespace quorvel {

platform::FarPointer save_buffer_address() {
    constexpr std::uint16_t paragraph = 16;
    return platform::FarPointer{
        static_cast<std::uint16_t>(save_area_offset % paragraph),
        static_cast<std::uint16_t>(platform::code_segment() + save_area_offset / paragraph)};
}

void copy_video_to_buffer() {
    const ResidentBlock& b = own_block();
    const platform::FarPointer buffer = save_buffer_address();
    for (std::uint16_t cell = 0; cell < b.save_words; ++cell) {
        const std::uint16_t at = static_cast<std::uint16_t>(2u * cell);
        platform::far_write16(
            buffer.segment, static_cast<std::uint16_t>(buffer.offset + at),
            platform::far_read16(b.video_segment, static_cast<std::uint16_t>(b.video_offset + at)));
    }
}

void copy_buffer_to_video() {
    const ResidentBlock& b = own_block();
    const platform::FarPointer buffer = save_buffer_address();
    for (std::uint16_t cell = 0; cell < b.save_words; ++cell) {
        const std::uint16_t at = static_cast<std::uint16_t>(2u * cell);
        platform::far_write16(
            b.video_segment, static_cast<std::uint16_t>(b.video_offset + at),
            platform::far_read16(buffer.segment, static_cast<std::uint16_t>(buffer.offset + at)));
    }
}

void fill_video() {
    const ResidentBlock& b = own_block();
    for (std::uint16_t cell = 0; cell < b.save_words; ++cell) {
        platform::far_write16(b.video_segment,
                              static_cast<std::uint16_t>(b.video_offset + 2u * cell), b.fill_cell);
    }
}

}  // namespace quorvel
