/*
 * Emulates EGA and VGA display memory together with the sequencer and graphics controller
 * registers that steer access to it. A CPU address is first turned into a window offset by the
 * memory map bits, then into a plane and plane offset by the chained, odd/even or planar rule, and
 * lastly into an index in one interleaved byte array. Port writes and `set_registers` change the
 * same register state, so the next memory access follows whichever came last. The machine reaches
 * the object only after `attach`.
 */
#include "pc/bios/video_planes.h"

#include <algorithm>

namespace pc {
namespace {

constexpr std::uint16_t sequencer_index_port = 0x3C4;
constexpr std::uint16_t sequencer_data_port = 0x3C5;
constexpr std::uint16_t graphics_index_port = 0x3CE;
constexpr std::uint16_t graphics_data_port = 0x3CF;

constexpr std::uint8_t clocking_mode_index = 0x01;
constexpr std::uint8_t map_mask_index = 0x02;
constexpr std::uint8_t memory_mode_index = 0x04;
// The same number as `memory_mode_index`, but in the other chip: the port pair used tells them
// apart.
constexpr std::uint8_t read_map_index = 0x04;
constexpr std::uint8_t graphics_mode_index = 0x05;
constexpr std::uint8_t misc_index = 0x06;

// The machine's own font pattern: every character has bytes of its own on
// every line, so a font written over a picture always shows.
std::uint8_t font_byte(int character, int line) {
    return static_cast<std::uint8_t>(0x81 ^ (character * 7 + line * 29));
}

}  // namespace

// Any adapter other than the VGA gets the 256 KiB size. Memory starts zeroed, with no font in it.
VideoPlanes::VideoPlanes(Machine& machine, Adapter adapter)
    : machine_(machine),
      adapter_(adapter),
      memory_(adapter == Adapter::vga ? vga_memory_bytes : ega_memory_bytes, 0) {}

void VideoPlanes::attach() {
    // The machine is given this object's address, so the object must live as long as the machine
    // may use it.
    machine_.memory.attach_video(this);
    for (const std::uint16_t port :
         {sequencer_index_port, sequencer_data_port, graphics_index_port, graphics_data_port}) {
        machine_.attach_port(port, this);
    }
}

void VideoPlanes::load_font(int lines) {
    for (int character = 0; character < 256; ++character) {
        for (int line = 0; line < lines; ++line) {
            at(2, static_cast<std::uint32_t>(character) * font_slot_bytes +
                      static_cast<std::uint32_t>(line)) = font_byte(character, line);
        }
    }
}

// Undoes the interleaving: byte o of plane p lands at index p * 65536 + o. On a VGA this covers
// just the first 256 KiB of the 2 MiB.
std::vector<std::uint8_t> VideoPlanes::all_bytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(plane_bytes * plane_count);
    for (int plane = 0; plane < plane_count; ++plane) {
        for (std::uint32_t offset = 0; offset < plane_bytes; ++offset) {
            out.push_back(at(plane, offset));
        }
    }
    return out;
}

std::vector<std::uint8_t> VideoPlanes::memory_bytes(std::uint32_t from, std::uint32_t count) const {
    std::vector<std::uint8_t> out(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // `byte` wraps at the memory's size, so a range running past the end continues from byte
        // 0.
        out[i] = byte(from + i);
    }
    return out;
}

// This also wipes the font in plane 2, so a text mode needs `load_font` afterwards. Registers and
// bank stay as they are.
void VideoPlanes::clear_memory() {
    std::fill(memory_.begin(), memory_.end(), std::uint8_t{0});
}

std::size_t VideoPlanes::window_plane_index(int plane, std::uint32_t offset) const {
    if (!banked_) {
        return interleaved(plane, offset & (plane_bytes - 1));
    }
    // On the VGA a plane spans 2 MiB / 4 = 80000h bytes. With the bank at 10000h, offset 5 is
    // plane offset 10005h, beyond the 64 KiB that `at` can reach.
    const std::uint32_t plane_span = memory_bytes() / plane_count;
    return interleaved(plane, (bank_start_ + offset) % plane_span);
}

// Bits 2 and 3 of `misc` choose 128 KiB at A0000h, 64 KiB at A0000h, 32 KiB at B0000h or 32 KiB at
// B8000h. The caller must pass an address from A0000h to BFFFFh, as not every case checks both
// ends.
std::uint32_t VideoPlanes::window_offset(std::uint32_t linear) const {
    switch ((registers_.misc >> 2) & 0x03) {
        case 0:
            return linear - 0xA0000;
        case 1:
            return linear < 0xB0000 ? linear - 0xA0000 : no_offset;
        case 2:
            return linear >= 0xB0000 && linear < 0xB8000 ? linear - 0xB0000 : no_offset;
        default:
            return linear >= 0xB8000 ? linear - 0xB8000 : no_offset;
    }
}

// `read` and `write` use the offset without testing for `no_offset`, so this has to be asked
// first, and again after `misc` changes.
bool VideoPlanes::maps(std::uint32_t linear) const {
    return window_offset(linear) != no_offset;
}

// Chained, the address's low bits pick the plane and every fourth byte of
// each plane is used; odd/even, bit 0 picks plane 0 or 1 (2 or 3 with read
// map 2) and the even bytes are used.
std::uint8_t VideoPlanes::read(std::uint32_t linear) const {
    const std::uint32_t offset = window_offset(linear);
    // Chaining is tested before odd/even because memory mode 08h satisfies both tests, and
    // chaining must win.
    if (chained()) {
        if (banked_) {
            return byte(bank_start_ + offset);
        }
        // Offset 141h reads plane 1 at plane offset 140h; the read map plays no part.
        return at(static_cast<int>(offset & 3), offset & ~3u);
    }
    if (odd_even()) {
        // With read map 0, offset 3 reads plane 1 at offset 2, the attribute of cell 1.
        return memory_[window_plane_index(
            static_cast<int>((registers_.read_map & 2) | (offset & 1)), offset & ~1u)];
    }
    // The mask keeps the plane within 0 to 3 even when `set_registers` stored a larger value; only
    // the port write trims it.
    return memory_[window_plane_index(registers_.read_map & 3, offset)];
}

void VideoPlanes::write(std::uint32_t linear, std::uint8_t value) {
    const std::uint32_t offset = window_offset(linear);
    // In a chained VBE bank the memory is plain consecutive bytes, and the map mask is not
    // consulted.
    if (chained() && banked_) {
        byte(bank_start_ + offset) = value;
        return;
    }
    std::uint8_t planes = registers_.map_mask;
    std::uint32_t in_plane = offset;
    if (chained()) {
        // The address picks one plane, but the map mask can still block it. With mask 0Fh, offset
        // 6 writes plane 2 at plane offset 4.
        planes = static_cast<std::uint8_t>(planes & (1u << (offset & 3)));
        in_plane = offset & ~3u;
    } else if (odd_even()) {
        // Odd addresses may reach planes 1 and 3, even ones 0 and 2. With map mask 03h that leaves
        // plane 0 or 1, so text writes cannot touch the font in plane 2.
        planes = static_cast<std::uint8_t>(planes & ((offset & 1) != 0 ? 0x0A : 0x05));
        in_plane = offset & ~1u;
    }
    // Every enabled plane receives the same value; a mask of 0 writes nothing.
    for (int plane = 0; plane < plane_count; ++plane) {
        if ((planes >> plane) & 1) {
            memory_[window_plane_index(plane, in_plane)] = value;
        }
    }
}

// The EGA's registers are write-only; the VGA reads them back.
std::uint8_t VideoPlanes::port_in(std::uint16_t port) {
    if (adapter_ != Adapter::vga) {
        return 0xFF;
    }
    switch (port) {
        case sequencer_index_port:
            return sequencer_index_;
        case graphics_index_port:
            return graphics_index_;
        case sequencer_data_port:
            // The data port answers for the register last selected through the index port, so the
            // index must be written first.
            switch (sequencer_index_) {
                case clocking_mode_index:
                    return clocking_mode_;
                case map_mask_index:
                    return registers_.map_mask;
                case memory_mode_index:
                    return registers_.memory_mode;
                default:
                    return 0;
            }
        case graphics_data_port:
            switch (graphics_index_) {
                case read_map_index:
                    return registers_.read_map;
                case graphics_mode_index:
                    return registers_.graphics_mode;
                case misc_index:
                    return registers_.misc;
                default:
                    return 0;
            }
        default:
            return 0xFF;
    }
}

// Writes are accepted on the EGA as well, though it cannot read them back. Data for an index not
// handled here is dropped.
void VideoPlanes::port_out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case sequencer_index_port:
            sequencer_index_ = value;
            return;
        case graphics_index_port:
            graphics_index_ = value;
            return;
        case sequencer_data_port:
            if (sequencer_index_ == clocking_mode_index) {
                clocking_mode_ = value;
            } else if (sequencer_index_ == map_mask_index) {
                // Only four planes exist, so the upper bits are discarded and read back as 0.
                registers_.map_mask = static_cast<std::uint8_t>(value & 0x0F);
            } else if (sequencer_index_ == memory_mode_index) {
                registers_.memory_mode = value;
            }
            return;
        case graphics_data_port:
            if (graphics_index_ == read_map_index) {
                registers_.read_map = static_cast<std::uint8_t>(value & 0x03);
            } else if (graphics_index_ == graphics_mode_index) {
                registers_.graphics_mode = value;
            } else if (graphics_index_ == misc_index) {
                // Bits 2 and 3 move the CPU window at once, which changes what `maps` answers.
                registers_.misc = value;
            }
            return;
        default:
            return;
    }
}

}  // namespace pc
