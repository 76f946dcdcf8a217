#pragma once
// The VGA's DAC: 256 colours of three 6-bit parts (red, green, blue) that
// programs write through ports 3C8h (the index to write) and 3C9h (the
// parts, the index moving on after blue) and read through 3C7h (the index to
// read; read back, 00h after a write index and 03h after a read index) and
// 3C9h; 3C6h masks the colour numbers. A mode set loads the VGA's default
// colours, as the card's BIOS does.

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

struct DacColour {
    std::uint8_t red, green, blue;  // 0 to 63
    bool operator==(const DacColour&) const = default;
};

// The VGA's colour `number` before any program changes it: the sixteen of
// the EGA, a grey ramp, hues in three brightnesses and saturations, black.
DacColour default_dac_colour(std::uint8_t number);

class Dac : public PortDevice {
  public:
    static constexpr int colours = 256;
    // What 4F04h keeps: every part, both indices, the part reached, the mask
    // and which index was set last.
    static constexpr std::size_t state_bytes = colours * 3 + 5;

    explicit Dac(Machine& machine);
    Dac(const Dac&) = delete;
    Dac& operator=(const Dac&) = delete;
    void attach();

    void load_defaults();
    DacColour colour(std::uint8_t number) const;
    void set_colour(std::uint8_t number, DacColour colour);
    std::uint8_t mask() const { return mask_; }

    std::array<std::uint8_t, state_bytes> state() const;
    void set_state(const std::array<std::uint8_t, state_bytes>& state);

    std::uint8_t port_in(std::uint16_t port) override;
    void port_out(std::uint16_t port, std::uint8_t value) override;

  private:
    Machine& machine_;
    std::array<std::uint8_t, colours * 3> parts_{};
    std::uint8_t write_index_ = 0;
    std::uint8_t read_index_ = 0;
    std::uint8_t part_ = 0;  // 0 red, 1 green, 2 blue
    std::uint8_t mask_ = 0xFF;
    bool reading_ = false;
};

}  // namespace pc
