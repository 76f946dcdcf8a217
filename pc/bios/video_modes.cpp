/*
 * Answers what a video mode looks like on a given adapter, and lists the VBE modes. One base
 * table, written for an EGA, is copied once per adapter with `adapted` correcting the fields that
 * differ. Since every copy holds every mode, `adapter_has` decides which numbers an adapter
 * answers to before its copy is searched. Results are pointers into static tables, so callers may
 * keep them but must not free them.
 */
#include "pc/bios/video_modes.h"

#include <array>

namespace pc {
namespace {

// Four pages of 1000h bytes fill the CGA's 4000h-byte window.
constexpr std::uint8_t cga_text_pages_80 = 4;

// The modes as an EGA/VGA with 256 KiB shows them; the CGA and monochrome
// adapters differ in memory size (fewer pages) and character height.
constexpr std::array<VideoModeInfo, 14> ega_vga_modes{{
    {0x00, VideoLayout::text, 0xB800, 40, 25, 0, 0, 0, 14, 0x0800, 8, 0x8000, 0x2C, 0x30},
    {0x01, VideoLayout::text, 0xB800, 40, 25, 0, 0, 0, 14, 0x0800, 8, 0x8000, 0x28, 0x30},
    {0x02, VideoLayout::text, 0xB800, 80, 25, 0, 0, 0, 14, 0x1000, 8, 0x8000, 0x2D, 0x30},
    {0x03, VideoLayout::text, 0xB800, 80, 25, 0, 0, 0, 14, 0x1000, 8, 0x8000, 0x29, 0x30},
    {0x04, VideoLayout::cga_interleaved, 0xB800, 40, 25, 320, 200, 2, 8, 0x4000, 1, 0x8000, 0x2A,
     0x30},
    {0x05, VideoLayout::cga_interleaved, 0xB800, 40, 25, 320, 200, 2, 8, 0x4000, 1, 0x8000, 0x2E,
     0x30},
    {0x06, VideoLayout::cga_interleaved, 0xB800, 80, 25, 640, 200, 1, 8, 0x4000, 1, 0x8000, 0x1E,
     0x3F},
    {0x07, VideoLayout::text, 0xB000, 80, 25, 0, 0, 0, 14, 0x1000, 8, 0x8000, 0x29, 0x30},
    {0x0D, VideoLayout::planar, 0xA000, 40, 25, 320, 200, 4, 8, 0x2000, 8, 0x10000, 0x29, 0x30},
    {0x0E, VideoLayout::planar, 0xA000, 80, 25, 640, 200, 4, 8, 0x4000, 4, 0x10000, 0x29, 0x30},
    {0x0F, VideoLayout::planar, 0xA000, 80, 25, 640, 350, 2, 14, 0x8000, 2, 0x10000, 0x29, 0x30},
    {0x10, VideoLayout::planar, 0xA000, 80, 25, 640, 350, 4, 14, 0x8000, 2, 0x10000, 0x29, 0x30},
    {0x11, VideoLayout::planar, 0xA000, 80, 30, 640, 480, 1, 16, 0xA000, 1, 0x10000, 0x29, 0x30},
    {0x12, VideoLayout::planar, 0xA000, 80, 30, 640, 480, 4, 16, 0xA000, 1, 0x10000, 0x29, 0x30},
}};

// The page is 320 * 200 = FA00h bytes, one byte a pixel, so only one fits in the 64 KiB window.
constexpr VideoModeInfo vga_mode_13{
    0x13, VideoLayout::linear, 0xA000, 40, 25, 320, 200, 8, 8, 0xFA00, 1, 0x10000, 0x29, 0x30};

// 8x16 characters: 80x30 and 100x37 cells. A page is more than 16 bits
// hold, so the data area's page size says 0.
constexpr std::array<VbeModeInfo, 2> vbe_mode_table{{
    {0x101,
     {vbe_bios_mode_byte, VideoLayout::banked, 0xA000, 80, 30, 640, 480, 8, 16, 0, 1, 0x10000, 0x29,
      0x30}},
    {0x103,
     {vbe_bios_mode_byte, VideoLayout::banked, 0xA000, 100, 37, 800, 600, 8, 16, 0, 1, 0x10000,
      0x29, 0x30}},
}};

VideoModeInfo adapted(const VideoModeInfo& m, Adapter adapter) {
    VideoModeInfo out = m;
    switch (adapter) {
        case Adapter::cga:
            out.character_height = 8;
            out.window_bytes = 0x4000;
            // The 40-column modes need no change: their 8 pages of 0800h bytes already come to
            // 4000h.
            if (out.number == 0x02 || out.number == 0x03) {
                out.pages = cga_text_pages_80;
            }
            break;
        case Adapter::mda:
            // One page of 80 * 25 cells takes 4000 bytes, which fits in 1000h (4096).
            out.window_bytes = 0x1000;
            out.pages = 1;
            break;
        case Adapter::ega:
            break;
        case Adapter::vga:
            // Graphics modes keep the cell height from the table, since their rows times that
            // height must fit `height_pixels`.
            if (out.text()) {
                out.character_height = 16;
            }
            break;
    }
    return out;
}

// Without this test a CGA asking for mode 12h would get a row, because its table copy holds that
// mode too.
bool adapter_has(Adapter adapter, std::uint8_t mode) {
    switch (adapter) {
        case Adapter::cga:
            return mode <= 0x06;
        case Adapter::mda:
            return mode == 0x07;
        case Adapter::ega:
            // An EGA on a colour display: no monochrome mode.
            return mode <= 0x06 || (mode >= 0x0D && mode <= 0x10);
        case Adapter::vga:
            return mode <= 0x07 || (mode >= 0x0D && mode <= 0x13);
    }
    return false;
}

}  // namespace

const VideoModeInfo* video_mode_info(Adapter adapter, std::uint8_t mode) {
    // One adapted table per adapter, built on first use.
    static const auto tables = [] {
        std::array<std::array<VideoModeInfo, 15>, 4> t{};
        // `a` is cast to an Adapter here and the lookup casts back to index, so the four
        // enumerators must have the values 0 to 3.
        for (int a = 0; a < 4; ++a) {
            for (std::size_t i = 0; i < ega_vga_modes.size(); ++i) {
                t[a][i] = adapted(ega_vga_modes[i], static_cast<Adapter>(a));
            }
            // Slot 14 follows the 14 rows of `ega_vga_modes`; a row added there has to move this
            // index and widen the 15.
            t[a][14] = adapted(vga_mode_13, static_cast<Adapter>(a));
        }
        return t;
    }();
    if (!adapter_has(adapter, mode)) {
        return nullptr;
    }
    for (const VideoModeInfo& m : tables[static_cast<int>(adapter)]) {
        if (m.number == mode) {
            return &m;
        }
    }
    return nullptr;
}

// The match is exact: 0101h is found, but 4101h, with a VBE flag bit set, gives nullptr, so flags
// must be stripped first.
const VbeModeInfo* vbe_mode_info(std::uint16_t number) {
    for (const VbeModeInfo& m : vbe_mode_table) {
        if (m.number == number) {
            return &m;
        }
    }
    return nullptr;
}

const VbeModeInfo* vbe_modes_begin() {
    return vbe_mode_table.data();
}

// One past the last entry, for a half-open loop; it must not be dereferenced.
const VbeModeInfo* vbe_modes_end() {
    return vbe_mode_table.data() + vbe_mode_table.size();
}

}  // namespace pc
