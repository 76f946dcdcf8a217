#pragma once
// The VGA's extended BIOS: VBE 2.0 functions 4F00h to 4F05h and 4F07h (the
// display start) over the banked 256-colour modes 101h (640x480) and 103h
// (800x600), with a 64 KiB window at A000h in 64 KiB banks across 2 MiB of
// video memory, or the whole memory as a linear frame buffer at
// linear_frame_buffer when 4F02h asks for it (the window then refused, as
// 4F05h is on such a BIOS); and VBE power management (4F10h), which puts the monitor
// in standby, suspend or off. Each function is a plain service below; service() only moves
// registers. AX says 004Fh on success, 014Fh when the call failed, 034Fh when it is not valid in
// the mode; a function this BIOS does not have answers AX=0100h (AL is not 4Fh).

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/machine.h"
#include "platform/far_pointer.h"

namespace pc {

class Video;

enum class VbeStatus : std::uint8_t {
    success = 0x00,
    failed = 0x01,
    invalid_in_mode = 0x03,
};

// The monitor's power state as 4F10h names it.
enum class MonitorPower : std::uint8_t {
    on = 0x00,
    standby = 0x01,
    suspend = 0x02,
    off = 0x04,
    reduced_on = 0x08,
};
std::string_view monitor_power_name(MonitorPower power);

class Vbe {
  public:
    static constexpr std::uint16_t version = 0x0200;
    static constexpr std::uint16_t total_memory_blocks = 32;  // 64 KiB each
    static constexpr std::uint16_t granularity_kib = 64;
    static constexpr std::uint16_t window_segment = 0xA000;
    // Where the linear frame buffer lies in physical memory (PhysBasePtr).
    static constexpr std::uint32_t linear_frame_buffer = 0xE0000000;
    // In the BIOS segment: the strings, the mode list and the window routine
    // that the tables point at.
    static constexpr std::uint16_t rom_offset = 0xD000;
    static constexpr std::uint16_t window_routine_offset = 0xD080;
    // Standby, suspend and off; reduced-on is a flat panel's.
    static constexpr std::uint8_t default_power_states = 0x07;

    Vbe(Machine& machine, Video& video);
    Vbe(const Vbe&) = delete;
    Vbe& operator=(const Vbe&) = delete;

    // Lays the tables and the window routine; the monitor is on.
    void install();
    // Takes them away again.
    void uninstall();
    // INT 10h AH=4Fh, AL the function; answers in AX and the function's
    // registers. The caller returns from the interrupt.
    void service();

    // 4F00h: 256 bytes, or 512 when the buffer starts with "VBE2".
    VbeStatus controller_info(platform::FarPointer buffer);
    // 4F01h: 256 bytes.
    VbeStatus mode_info(std::uint16_t mode, platform::FarPointer buffer);
    // 4F02h: bits 0-8 the mode (below 100h a standard one), bit 14 the
    // linear frame buffer, bit 15 keeps memory.
    VbeStatus set_mode(std::uint16_t mode_and_flags);
    // 4F03h: the VBE mode (or the standard one), bit 14 with the linear
    // frame buffer, bit 15 when the last mode set kept memory.
    std::uint16_t current_mode() const;
    // 4F05h: BH=00h sets window BL's bank to DX, BH=01h reads it into DX;
    // refused with the linear frame buffer.
    VbeStatus window(std::uint8_t what, std::uint8_t which, std::uint16_t& bank);

    // 4F07h: BL=00h (or 80h, at the retrace) sets the display start to
    // pixel CX of scan line DX, BL=01h reads it into CX and DX.
    VbeStatus display_start(std::uint8_t what, std::uint16_t& x, std::uint16_t& y);

    // 4F10h; no value: the BIOS has no power management (AX=0100h).
    void set_power_states_offered(std::optional<std::uint8_t> states) { power_states_ = states; }
    std::optional<std::uint8_t> power_states_offered() const { return power_states_; }
    VbeStatus set_power(std::uint8_t state);  // BL=01h, BH the state
    MonitorPower power() const { return power_; }

  private:
    // 4F05h with the caller's registers, for the interrupt and the far call alike.
    void window_service(platform::Registers& r);
    void window_far_call();
    void power_service();
    // 4F04h: DL=00h the size, 01h save, 02h restore, over the parts CX
    // selects (the unknown ones left out).
    void state_service(platform::Registers& r);

    Machine& machine_;
    Video& video_;
    std::optional<std::uint8_t> power_states_ = default_power_states;
    MonitorPower power_ = MonitorPower::on;
};

}  // namespace pc
