#pragma once
// The display memory of an EGA or VGA: four bit planes of 64 KiB, which the
// CPU reaches through one window at A000h, B000h or B800h as the graphics
// controller's memory map says. Text modes and the CGA modes 4 and 5 address
// planes 0 and 1 as odd and even bytes, and the font lies in plane 2; the
// 16-colour modes write the planes the sequencer's map mask enables and read
// the one the read map names; mode 13h chains the four planes, the address's
// low two bits choosing the plane. Writes are write mode 0 with neither
// set/reset nor a bit mask, which is how the BIOS leaves every mode.
//
// The planes are the start of one video memory (2 MiB on the VGA, 256 KiB on
// the EGA), interleaved as a VGA keeps them: byte o of plane p is byte
// 4 * o + p of the memory. The VBE modes use the memory as one byte a pixel,
// so a text mode set and its font overwrite bytes of their picture: the
// character and attribute of cell n are bytes 8n and 8n + 1, line l of
// character c's font is byte 128c + 4l + 2. In a VBE mode the window at
// A000h shows the selected bank: chained (as the mode set leaves it) byte
// bank * 64 KiB + offset of the memory, unchained plane offset
// bank * 64 KiB + offset of the planes, so that only bank 0 reaches the
// bytes the VGA modes use.

#include <cstdint>
#include <vector>

#include "pc/bios/adapter.h"
#include "pc/machine.h"

namespace pc {

class VideoPlanes : public PortDevice, public VideoWindow {
  public:
    static constexpr std::uint32_t plane_bytes = 0x10000;  // as the VGA modes use them
    static constexpr int plane_count = 4;
    static constexpr std::uint32_t vga_memory_bytes = 0x200000;
    static constexpr std::uint32_t ega_memory_bytes = plane_bytes * plane_count;
    static constexpr std::uint32_t bank_bytes = 0x10000;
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
    // The sequencer's clocking mode (01h), whose bit 20h turns the screen off
    // with video memory and the mode left as they are.
    static constexpr std::uint8_t screen_off_bit = 0x20;
    void set_clocking_mode(std::uint8_t value) { clocking_mode_ = value; }
    std::uint8_t clocking_mode() const { return clocking_mode_; }
    bool screen_off() const { return (clocking_mode_ & screen_off_bit) != 0; }
    // The character generator's first block in plane 2: `lines` bytes a
    // character at the start of each 32-byte slot.
    void load_font(int lines);

    // A byte of a plane as the VGA modes reach it (the offset wraps at 64 KiB).
    std::uint8_t& at(int plane, std::uint32_t offset) {
        return memory_[interleaved(plane, offset & (plane_bytes - 1))];
    }
    std::uint8_t at(int plane, std::uint32_t offset) const {
        return memory_[interleaved(plane, offset & (plane_bytes - 1))];
    }
    // A byte of the whole memory, as the VBE modes use it.
    std::uint8_t& byte(std::uint32_t address) { return memory_[address % memory_.size()]; }
    std::uint8_t byte(std::uint32_t address) const { return memory_[address % memory_.size()]; }
    std::uint32_t memory_bytes() const { return static_cast<std::uint32_t>(memory_.size()); }
    // Every byte of every plane as the VGA modes use them, plane 0 first.
    std::vector<std::uint8_t> all_bytes() const;
    // `count` bytes of the memory from `from`.
    std::vector<std::uint8_t> memory_bytes(std::uint32_t from, std::uint32_t count) const;
    void clear_memory();

    // A VBE mode's window: the bank's start in bytes, or none in the VGA modes.
    void set_bank_window(bool banked, std::uint32_t bank_start) {
        banked_ = banked;
        bank_start_ = bank_start;
    }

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
    static std::size_t interleaved(int plane, std::uint32_t plane_offset) {
        return static_cast<std::size_t>(plane_offset) * plane_count +
               static_cast<std::size_t>(plane);
    }
    // A plane's byte behind the window: in a VBE mode past the bank's start,
    // wrapping in the memory's planes.
    std::size_t window_plane_index(int plane, std::uint32_t offset) const;
    bool odd_even() const { return (registers_.memory_mode & 0x04) == 0; }

    Machine& machine_;
    Adapter adapter_;
    std::vector<std::uint8_t> memory_;
    bool banked_ = false;
    std::uint32_t bank_start_ = 0;
    Registers registers_{0x03, 0x02, 0x00, 0x10, 0x0E};
    std::uint8_t clocking_mode_ = 0x00;
    std::uint8_t sequencer_index_ = 0;
    std::uint8_t graphics_index_ = 0;
};

}  // namespace pc
