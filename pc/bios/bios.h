#pragma once
// The BIOS of the virtual PC. Building it lays the BIOS data area and the
// interrupt vector table and stands its routines in segment F000h: the timer
// tick (08h), the user tick (1Ch), video (10h), equipment list (11h), memory
// size (12h), keyboard (16h) and time of day (1Ah). Every other vector leads
// to a routine that logs the call and returns, as an unused vector of a real
// PC would, until DOS or a program takes it. It also attaches the hardware
// ports: the CRT status and mode ports, timer channel 2 and the speaker.
//
// The caller sets up the stack and the flags of the program it runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/bios/adapter.h"
#include "pc/bios/display_ports.h"
#include "pc/bios/key_table.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/speaker.h"
#include "pc/bios/video.h"
#include "pc/machine.h"

namespace pc {

// Where the BIOS routines stand.
namespace bios_entry {
inline constexpr std::uint16_t segment = 0xF000;
inline constexpr std::uint16_t timer_tick = 0xFEA5;
inline constexpr std::uint16_t video = 0xF065;
inline constexpr std::uint16_t equipment = 0xF84D;
inline constexpr std::uint16_t memory_size = 0xF841;
inline constexpr std::uint16_t keyboard = 0xE82E;
inline constexpr std::uint16_t time_of_day = 0xFE6E;
inline constexpr std::uint16_t system_services = 0xF859;
inline constexpr std::uint16_t user_tick = 0xFF53;
// The unused vector n leads to F000:(unused_base + n).
inline constexpr std::uint16_t unused_base = 0xFC00;
}  // namespace bios_entry

class Bios {
  public:
    Bios(Machine& machine, Adapter adapter);
    Bios(const Bios&) = delete;
    Bios& operator=(const Bios&) = delete;

    Machine& machine() { return machine_; }
    Adapter adapter() const { return adapter_; }

    // A BIOS that acknowledges the timer (EOI) before it raises INT 1Ch, so
    // that a 1Ch handler running with interrupts enabled can be entered by
    // the next tick. Off by default: the usual BIOS acknowledges afterwards.
    void set_acknowledge_timer_before_user_tick(bool on) { early_timer_acknowledge_ = on; }

    // Keyboard input side.
    bool press_key(std::uint16_t key_value) { return keyboard_.press_key(key_value); }
    bool key_buffer_empty() const { return keyboard_.buffer_empty(); }
    std::size_t keys_in_buffer() const { return keyboard_.keys_in_buffer(); }
    void set_scroll_lock(bool on) { keyboard_.set_scroll_lock(on); }
    bool scroll_lock() const { return keyboard_.scroll_lock(); }
    static std::optional<std::uint16_t> key_value_for(char label, KeyModifiers modifiers) {
        return pc::key_value_for(label, modifiers);
    }
    static std::optional<std::uint16_t> named_key(std::string_view name) {
        return pc::named_key(name);
    }
    static std::optional<std::uint16_t> key_for_character(unsigned char c) {
        return pc::key_for_character(c);
    }

    // Display read side.
    VideoView video_view() const { return video_.view(); }
    std::uint16_t cell(std::uint8_t row, std::uint8_t column) const {
        return video_.cell(row, column);
    }
    std::vector<std::uint16_t> visible_cells() const { return video_.visible_cells(); }
    std::uint8_t pixel_colour(std::uint16_t x, std::uint16_t y) const {
        return video_.pixel_colour(x, y);
    }
    bool display_enabled() const { return display_ports_.display_enabled(); }

    // Sound.
    std::vector<SoundEvent> take_sound_events() { return speaker_.take_sound_events(); }

    // The parts, for tests and the front end.
    Keyboard& keyboard() { return keyboard_; }
    Video& video() { return video_; }
    const Video& video() const { return video_; }
    Speaker& speaker() { return speaker_; }
    DisplayPorts& display_ports() { return display_ports_; }

    // The equipment-list word for the adapter (also at 0040:0010).
    static std::uint16_t equipment_word(Adapter adapter);

    // A warm boot: the data area, the vectors and the video mode as at
    // power-on; the time of day goes on.
    void restart();

  private:
    void lay_data_area();
    void install_routines();
    void timer_tick();
    void time_of_day();
    void system_services();
    void unused_vector(std::uint8_t number);

    Machine& machine_;
    Adapter adapter_;
    Speaker speaker_;
    DisplayPorts display_ports_;
    Keyboard keyboard_;
    Video video_;
    bool early_timer_acknowledge_ = false;
};

}  // namespace pc
