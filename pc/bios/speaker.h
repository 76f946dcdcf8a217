#pragma once
// Timer channel 2 (ports 43h and 42h) and the speaker gate (port 61h). The
// speaker records each tone it plays, from the moment gate and data are both
// on until either goes off or the divisor changes, and each BIOS bell.

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace pc {

struct SoundEvent {
    enum Kind { tone, bell } kind;
    double frequency_hz;
    std::uint64_t start_tick, end_tick;    // timer ticks since the machine started
    std::uint64_t start_cycle, end_cycle;  // the same, in CPU cycles
};

class Speaker : public PortDevice {
  public:
    static constexpr double timer_hz = 1193182.0;
    // The BIOS bell: divisor 0533h for about half a second.
    static constexpr std::uint16_t bell_divisor = 0x0533;
    static constexpr std::uint64_t bell_cycles = Machine::cpu_hz / 2;

    explicit Speaker(Machine& machine);
    void attach();

    std::uint8_t port_in(std::uint16_t port) override;
    void port_out(std::uint16_t port, std::uint8_t value) override;

    void record_bell();
    // The events so far (a tone still sounding is reported up to now and stays on).
    std::vector<SoundEvent> take_sound_events();

    // How many tones (a new pitch counts as a new tone) and bells have begun
    // since the machine started; the front end turns new ones into bells.
    std::uint64_t sounds_started() const { return sounds_started_; }
    bool sounding() const { return sounding_; }
    std::uint16_t divisor() const { return divisor_; }
    std::uint8_t channel_2_mode() const { return channel_2_mode_; }
    double frequency_hz() const;

  private:
    void update();
    void start_tone();
    void end_tone();

    Machine& machine_;
    std::vector<SoundEvent> events_;
    std::uint8_t gate_ = 0;  // port 61h
    std::uint8_t channel_2_mode_ = 0x36;
    std::uint16_t divisor_ = 0;
    std::uint16_t pending_low_ = 0;
    bool expecting_high_ = false;
    bool sounding_ = false;
    std::uint64_t sounds_started_ = 0;
    std::uint64_t tone_start_cycle_ = 0;
    double tone_frequency_ = 0;
};

}  // namespace pc
