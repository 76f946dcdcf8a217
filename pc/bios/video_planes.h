#pragma once
// The display memory of an EGA or VGA: four bit planes of 64 KiB, which the
// CPU reaches through one window at A000h, B000h or B800h as the graphics
// controller's memory map says. Text modes and the CGA modes 4 and 5 address
// planes 0 and 1 as odd and even bytes, and the font lies in plane 2; the
// 16-colour modes write the planes the sequencer's map mask enables and read
// the one the read map names; mode 13h chains the four planes, the address's
// low two bits choosing the plane. Writes are write mode 0 with neither
// set/reset nor a bit mask, which is how the BIOS leaves every mode.

#include <array>
#include <cstdint>
#include <vector>

#include "pc/bios/adapter.h"
#include "pc/machine.h"

namespace pc {

class VideoPlanes : public PortDevice, public VideoWindow {
  public:
    static constexpr std::uint32_t plane_bytes = 0x10000;
    static constexpr int plane_count = 4;
    static constexpr std::uint32_t font_slot_bytes = 32;

    // The registers that decide how the CPU reaches the planes.
    struct Registers {
        std::uint8_t map_mask;       // sequencer 02h: the planes a write goes to
        std::uint8_t memory_mode;    // sequencer 04h: 08h chain four, 04h odd/even off
        std::uint8_t read_map;       // graphics controller 04h
        std::uint8_t graphics_mode;  // graphics controller 05h
        std::uint8_t misc;           // graphics controller 06h: memory map in bits 2 and 3
    };

    VideoPlanes(Machine& machine, Adapter adapter);
    VideoPlanes(const VideoPlanes&) = delete;
    VideoPlanes& operator=(const VideoPlanes&) = delete;
    void attach();

    // What a BIOS mode set programs.
    void set_registers(const Registers& registers) { registers_ = registers; }
    const Registers& registers() const { return registers_; }
    // The character generator's first block in plane 2: `lines` bytes a
    // character at the start of each 32-byte slot.
    void load_font(int lines);

    std::uint8_t& at(int plane, std::uint32_t offset) {
        return planes_[static_cast<std::size_t>(plane)][offset & (plane_bytes - 1)];
    }
    std::uint8_t at(int plane, std::uint32_t offset) const {
        return planes_[static_cast<std::size_t>(plane)][offset & (plane_bytes - 1)];
    }
    // Every byte of every plane, plane 0 first.
    std::vector<std::uint8_t> all_bytes() const;

    bool maps(std::uint32_t linear) const override;
    std::uint8_t read(std::uint32_t linear) const override;
    void write(std::uint32_t linear, std::uint8_t value) override;

    std::uint8_t port_in(std::uint16_t port) override;
    void port_out(std::uint16_t port, std::uint8_t value) override;

  private:
    // The byte's offset in the window, or no_offset where the window does
    // not reach.
    static constexpr std::uint32_t no_offset = 0xFFFFFFFF;
    std::uint32_t window_offset(std::uint32_t linear) const;
    bool chained() const { return (registers_.memory_mode & 0x08) != 0; }
    bool odd_even() const { return (registers_.memory_mode & 0x04) == 0; }

    Machine& machine_;
    Adapter adapter_;
    std::array<std::vector<std::uint8_t>, plane_count> planes_;
    Registers registers_{0x03, 0x02, 0x00, 0x10, 0x0E};
    std::uint8_t sequencer_index_ = 0;
    std::uint8_t graphics_index_ = 0;
};

}  // namespace pc
