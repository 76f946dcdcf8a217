#pragma once
// The CRT controller's status and mode ports as programs poll them: 3DAh
// (colour) and 3BAh (monochrome) report vertical retrace (bit 08h) and
// display-enable-off (bit 01h) from the cycle clock, at about 60 frames a
// second; 3D8h on a CGA (and 3B8h on the monochrome adapter) takes the mode
// control value, whose video-enable bit 08h switches the picture on and off.

#include <cstdint>

#include "pc/bios/adapter.h"
#include "pc/machine.h"

namespace pc {

class DisplayPorts : public PortDevice {
  public:
    static constexpr std::uint64_t cycles_per_frame = Machine::cpu_hz / 60;
    static constexpr std::uint64_t lines_per_frame = 262;
    static constexpr std::uint64_t visible_lines = 200;
    // Vertical retrace: the sync pulse, the last 16 lines of the frame.
    static constexpr std::uint64_t retrace_lines = 16;
    static constexpr std::uint8_t retrace_bit = 0x08;
    static constexpr std::uint8_t display_inactive_bit = 0x01;
    static constexpr std::uint8_t video_enable_bit = 0x08;

    DisplayPorts(Machine& machine, Adapter adapter);
    void attach();

    std::uint8_t port_in(std::uint16_t port) override;
    void port_out(std::uint16_t port, std::uint8_t value) override;

    // What the BIOS writes at a mode set.
    void set_mode_control(std::uint8_t value);
    std::uint8_t mode_control() const { return mode_control_; }
    bool display_enabled() const;

    // The status bits at a given cycle.
    static std::uint8_t status_at(std::uint64_t cycle);

  private:
    Machine& machine_;
    Adapter adapter_;
    std::uint8_t mode_control_ = 0x29;
};

}  // namespace pc
