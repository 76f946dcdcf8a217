// The video state in the caller's buffer, part after part in the order of
// CX's bits: the VGA's registers that the PC models (the planes' five, the
// sequencer's clocking mode and the mode control register), the BIOS data
// area's video fields (0040:0049-0066 and 0040:0084-008A), the DAC (every
// colour, its indices and mask) and the VBE mode with its bank, its display
// start and the rows a font gave a text mode. Restoring sets no mode and
// clears nothing.

#include <algorithm>
#include <array>
#include <vector>

#include "pc/bios/video_state.h"

#include "pc/bios/display_ports.h"
#include "pc/bios/memory_cursor.h"
#include "pc/bios/video.h"
#include "platform/bios_data_area.h"

namespace pc {
namespace {

constexpr std::uint16_t block_bytes = 64;
constexpr std::uint16_t hardware_bytes = 7;
constexpr std::uint16_t dac_bytes = Dac::state_bytes;
constexpr std::uint16_t extended_bytes = 13;

struct BdaSpan {
    std::uint16_t first;
    std::uint16_t bytes;
};
constexpr std::array<BdaSpan, 2> bios_data_spans{{{0x0049, 0x1E}, {0x0084, 0x07}}};
constexpr std::uint16_t bios_data_bytes = 0x1E + 0x07;

std::uint32_t bytes_of(std::uint16_t parts) {
    std::uint32_t bytes = 0;
    bytes += (parts & video_state::hardware) != 0 ? hardware_bytes : 0u;
    bytes += (parts & video_state::bios_data) != 0 ? bios_data_bytes : 0u;
    bytes += (parts & video_state::dac) != 0 ? dac_bytes : 0u;
    bytes += (parts & video_state::extended) != 0 ? extended_bytes : 0u;
    return bytes;
}

}  // namespace

std::uint16_t video_state_blocks(std::uint16_t parts) {
    // At least a block, as a BIOS never asks for no buffer.
    return static_cast<std::uint16_t>(
        std::max<std::uint32_t>(1, (bytes_of(parts) + block_bytes - 1) / block_bytes));
}

void save_video_state(Machine& machine, const Video& video, std::uint16_t parts,
                      platform::FarPointer buffer) {
    Memory& m = machine.memory;
    MemoryWriter out(m, buffer);
    if ((parts & video_state::hardware) != 0) {
        const VideoPlanes::Registers& g = video.planes().registers();
        for (const std::uint8_t b :
             {g.map_mask, g.memory_mode, g.read_map, g.graphics_mode, g.misc,
              video.planes().clocking_mode(), video.ports().mode_control()}) {
            out.byte(b);
        }
    }
    if ((parts & video_state::bios_data) != 0) {
        for (const BdaSpan& span : bios_data_spans) {
            for (std::uint16_t i = 0; i < span.bytes; ++i) {
                out.byte(m.read8(platform::bda::base + span.first + i));
            }
        }
    }
    if ((parts & video_state::dac) != 0) {
        for (const std::uint8_t b : video.dac().state()) {
            out.byte(b);
        }
    }
    if ((parts & video_state::extended) != 0) {
        const Video::ModeState s = video.mode_state();
        out.word(s.vbe_mode);
        out.byte(s.bios_mode);
        out.byte(s.rows);
        out.word(s.page_size);
        out.byte(s.pages);
        out.word(s.bank);
        out.word(s.display_x);
        out.word(s.display_y);
    }
}

bool restore_video_state(Machine& machine, Video& video, std::uint16_t parts,
                         platform::FarPointer buffer) {
    Memory& m = machine.memory;
    MemoryReader in(m, buffer);
    // Read every part first: a mode part that names no mode restores nothing.
    VideoPlanes::Registers registers{};
    std::uint8_t clocking_mode = 0;
    std::uint8_t mode_control = 0;
    if ((parts & video_state::hardware) != 0) {
        registers = {in.byte(), in.byte(), in.byte(), in.byte(), in.byte()};
        clocking_mode = in.byte();
        mode_control = in.byte();
    }
    std::vector<std::uint8_t> bios_data;
    if ((parts & video_state::bios_data) != 0) {
        for (std::uint16_t i = 0; i < bios_data_bytes; ++i) {
            bios_data.push_back(in.byte());
        }
    }
    std::array<std::uint8_t, Dac::state_bytes> dac{};
    if ((parts & video_state::dac) != 0) {
        for (std::uint8_t& b : dac) {
            b = in.byte();
        }
    }
    if ((parts & video_state::extended) != 0) {
        Video::ModeState s{};
        s.vbe_mode = in.word();
        s.bios_mode = in.byte();
        s.rows = in.byte();
        s.page_size = in.word();
        s.pages = in.byte();
        s.bank = in.word();
        s.display_x = in.word();
        s.display_y = in.word();
        if (!video.restore_mode_state(s)) {
            machine.log("INT 10h AX=4F04h DL=02h: the state names no mode, nothing restored");
            return false;
        }
    }
    if ((parts & video_state::hardware) != 0) {
        video.planes().set_registers(registers);
        video.planes().set_clocking_mode(clocking_mode);
        video.ports().set_mode_control(mode_control);
    }
    if ((parts & video_state::dac) != 0) {
        video.dac().set_state(dac);
    }
    std::size_t next = 0;
    for (const BdaSpan& span : bios_data_spans) {
        for (std::uint16_t i = 0; i < span.bytes && next < bios_data.size(); ++i) {
            m.write8(platform::bda::base + span.first + i, bios_data[next++]);
        }
    }
    return true;
}

}  // namespace pc
