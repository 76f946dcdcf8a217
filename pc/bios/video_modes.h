#pragma once
// The video modes each adapter offers, with their geometry and where their
// pages lie in video memory.

#include <cstdint>

#include "pc/bios/adapter.h"

namespace pc {

// How a mode keeps its picture in video memory.
enum class VideoLayout {
    text,             // 16-bit cells, character low, attribute high
    cga_interleaved,  // even pixel rows from offset 0, odd rows from 2000h
    planar,           // four bit planes behind the A000h window
    linear,           // one byte per pixel (mode 13h)
    banked,           // one byte per pixel across the whole video memory, seen
                      // through a 64 KiB window at A000h by banks (VBE modes)
};

struct VideoModeInfo {
    std::uint8_t number;
    VideoLayout layout;
    std::uint16_t segment;
    std::uint8_t columns;
    std::uint8_t rows;
    std::uint16_t width_pixels;  // 0 in text modes
    std::uint16_t height_pixels;
    std::uint8_t bits_per_pixel;
    std::uint8_t character_height;  // scan lines of one character cell
    std::uint16_t page_size;        // bytes, as kept at 0040:004C
    std::uint8_t pages;
    std::uint32_t window_bytes;  // video memory the CPU sees at `segment`; writes wrap in it
    std::uint8_t mode_control;   // the CGA mode register value, kept at 0040:0065
    std::uint8_t palette;        // the CGA colour register value, kept at 0040:0066

    bool text() const { return layout == VideoLayout::text; }
};

// The mode on the adapter, or nullptr when the adapter has no such mode.
const VideoModeInfo* video_mode_info(Adapter adapter, std::uint8_t mode);

// The VBE modes of the VGA's extended BIOS: 256 colours, one byte a pixel,
// scan lines of `width_pixels` bytes. Their BIOS mode byte (0040:0049 and
// function 0Fh) is FFh: no standard mode number names them.
struct VbeModeInfo {
    std::uint16_t number;
    VideoModeInfo video;
};
inline constexpr std::uint8_t vbe_bios_mode_byte = 0xFF;
const VbeModeInfo* vbe_mode_info(std::uint16_t number);
// Every VBE mode, in the order the controller information lists them.
const VbeModeInfo* vbe_modes_begin();
const VbeModeInfo* vbe_modes_end();

}  // namespace pc
