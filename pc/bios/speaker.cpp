/*
 * Turns port writes to timer channel 2 and the speaker gate into a list of timed sound events.
 * port_out assembles the divisor and watches the gate; start_tone notes when a tone begins and at
 * what pitch, and end_tone adds the finished event. Times come from the machine's cycle counter,
 * and take_sound_events hands the list over and empties it. attach must be called before programs
 * can reach the ports.
 */
#include "pc/bios/speaker.h"

namespace pc {
namespace {

constexpr std::uint16_t timer_mode_port = 0x43;
constexpr std::uint16_t channel_2_port = 0x42;
constexpr std::uint16_t gate_port = 0x61;
constexpr std::uint8_t gate_and_data = 0x03;
constexpr std::uint64_t refresh_cycles = 72;  // 15 us at 4.77 MHz

std::uint64_t tick_of(std::uint64_t cycle) {
    return cycle / Machine::cycles_per_tick;
}

}  // namespace

Speaker::Speaker(Machine& machine) : machine_(machine) {}

void Speaker::attach() {
    machine_.attach_port(timer_mode_port, this);
    machine_.attach_port(channel_2_port, this);
    machine_.attach_port(gate_port, this);
}

double Speaker::frequency_hz() const {
    // A divisor of 0 counts 65536.
    return timer_hz / (divisor_ == 0 ? 65536.0 : static_cast<double>(divisor_));
}

std::uint8_t Speaker::port_in(std::uint16_t port) {
    if (port == gate_port) {
        // Bits 0-3 read back as written; bit 4 toggles with each memory
        // refresh (every 15 us) and bit 5 follows the output of channel 2,
        // as on an AT.
        const std::uint64_t now = machine_.cycles();
        std::uint8_t value = static_cast<std::uint8_t>(gate_ & 0x0F);
        if ((now / refresh_cycles) & 1) {
            value |= 0x10;
        }
        // The output is high for the first half of each period, counted from cycle 0 of the
        // machine: with a divisor of 1000, counts 0 to 499 read as high. Gate bit 0 alone decides
        // here, so a program can time with channel 2 while the speaker is silent.
        const std::uint64_t period = divisor_ == 0 ? 65536 : divisor_;
        if ((gate_ & 0x01) != 0 && (now / Machine::cycles_per_timer_count) % period < period / 2) {
            value |= 0x20;
        }
        return value;
    }
    if (port == channel_2_port) {
        return static_cast<std::uint8_t>(divisor_);  // no latch: the divisor's low byte
    }
    return 0xFF;  // the mode register cannot be read
}

void Speaker::port_out(std::uint16_t port, std::uint8_t value) {
    if (port == timer_mode_port) {
        // Only channel 2 (bits 7-6 = 10) is the speaker's; a new mode word
        // restarts the low-then-high sequence.
        if ((value & 0xC0) == 0x80) {
            channel_2_mode_ = value;
            expecting_high_ = false;
        }
        return;
    }
    if (port == channel_2_port) {
        // Access 1 sets the low byte and clears the high one, access 2 does the reverse, and
        // access 3 takes two writes: 33h and then 05h give 0533h.
        const std::uint8_t access = (channel_2_mode_ >> 4) & 0x03;
        if (access == 0x01) {
            divisor_ = value;
        } else if (access == 0x02) {
            divisor_ = static_cast<std::uint16_t>(value << 8);
        } else if (!expecting_high_) {
            // The first half of a pair leaves divisor and tone alone, so no event gets a
            // half-written pitch.
            pending_low_ = value;
            expecting_high_ = true;
            return;
        } else {
            divisor_ = static_cast<std::uint16_t>(pending_low_ | (value << 8));
            expecting_high_ = false;
        }
        if (sounding_) {
            // end_tone reports the frequency saved at the start, so it is right although divisor_
            // has already changed.
            end_tone();  // the pitch changes: a new tone starts
            start_tone();
            ++sounds_started_;
        }
        return;
    }
    if (port == gate_port) {
        gate_ = value;
        update();
    }
}

void Speaker::update() {
    const bool on = (gate_ & gate_and_data) == gate_and_data;
    // Only a change between on and off counts; writing the same gate bits again neither splits the
    // tone nor counts a new one.
    if (on && !sounding_) {
        start_tone();
        ++sounds_started_;
    } else if (!on && sounding_) {
        end_tone();
    }
}

void Speaker::start_tone() {
    sounding_ = true;
    tone_start_cycle_ = machine_.cycles();
    tone_frequency_ = frequency_hz();
}

void Speaker::end_tone() {
    sounding_ = false;
    const std::uint64_t now = machine_.cycles();
    events_.push_back(SoundEvent{SoundEvent::tone, tone_frequency_, tick_of(tone_start_cycle_),
                                 tick_of(now), tone_start_cycle_, now});
}

void Speaker::record_bell() {
    ++sounds_started_;
    // A bell is stored at once with an end in the future. One that falls within a tone therefore
    // comes before that tone in the list.
    const std::uint64_t now = machine_.cycles();
    events_.push_back(SoundEvent{SoundEvent::bell, timer_hz / bell_divisor, tick_of(now),
                                 tick_of(now + bell_cycles), now, now + bell_cycles});
}

std::vector<SoundEvent> Speaker::take_sound_events() {
    if (sounding_) {
        // Splitting the tone reports its part so far and lets the rest follow later.
        // sounds_started_ stays as it is, because no new sound has begun.
        end_tone();
        start_tone();
    }
    std::vector<SoundEvent> out;
    out.swap(events_);
    return out;
}

}  // namespace pc
