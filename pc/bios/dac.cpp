/*
 * Keeps a palette of 256 colours and plays the four VGA ports through which programs read and
 * change it. The colours lie in one flat array, three bytes each, and an index together with the
 * part counter selects the byte that the data port touches. Writing an index port starts at red,
 * and every third data access moves that index on. The defaults are computed by
 * default_dac_colour(), and state() and set_state() carry the whole device through a save and
 * restore.
 */
#include "pc/bios/dac.h"

#include <algorithm>

namespace pc {
namespace {

constexpr std::uint16_t mask_port = 0x3C6;
constexpr std::uint16_t read_index_port = 0x3C7;
constexpr std::uint16_t write_index_port = 0x3C8;
constexpr std::uint16_t data_port = 0x3C9;
// Colour parts are stored through this mask, which keeps them in 0 to 63 whichever way they
// arrive.
constexpr std::uint8_t part_bits = 0x3F;

}  // namespace

// Splits the numbers into four ranges: 0-15 from a table, 16-31 grey, 32-247 computed hues and
// 248-255 black.
DacColour default_dac_colour(std::uint8_t number) {
    static constexpr DacColour ega[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                          {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                          {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    if (number < 16) {
        return ega[number];
    }
    if (number < 32) {
        static constexpr std::uint8_t grey[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                                  28, 32, 36, 40, 45, 50, 56, 63};
        const std::uint8_t g = grey[number - 16];
        return {g, g, g};
    }
    if (number >= 248) {
        return {0, 0, 0};
    }
    // The 216 numbers left form nine blocks of 24 hues. block / 3 picks the peak h and block % 3
    // the floor l; a higher floor makes the hue paler. Number 130 gives index 98, block 4 and hue
    // 2, so h is 28 and l is 14.
    const int index = number - 32;
    const int block = index / 24;  // brightness and saturation
    const int hue = index % 24;
    static constexpr int high[3] = {63, 28, 16};
    static constexpr int low[3][3] = {{0, 31, 45}, {0, 14, 20}, {0, 8, 11}};
    const int h = high[block / 3];
    const int l = low[block / 3][block % 3];
    // Around the wheel: blue, magenta, red, yellow, green, cyan, each in four steps.
    const auto ramp = [&](int step) { return l + (h - l) * step / 4; };
    const int step = hue % 4;
    int r = l;
    int g = l;
    int b = h;
    // Each case moves one part between l and h and holds the other two. Number 37 has index 5,
    // block 0 and hue 5, so h is 63 and l is 0; case 1 holds red at 63 and sets blue to ramp(3),
    // 63 * 3 / 4 = 47, giving {63, 0, 47}.
    switch (hue / 4) {
        case 0:
            r = ramp(step);
            break;
        case 1:
            r = h;
            b = ramp(4 - step);
            break;
        case 2:
            r = h;
            g = ramp(step);
            b = l;
            break;
        case 3:
            r = ramp(4 - step);
            g = h;
            b = l;
            break;
        case 4:
            g = h;
            b = ramp(step);
            break;
        default:
            g = ramp(4 - step);
            break;
    }
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

Dac::Dac(Machine& machine) : machine_(machine) {
    load_defaults();
}

void Dac::attach() {
    for (const std::uint16_t port : {mask_port, read_index_port, write_index_port, data_port}) {
        machine_.attach_port(port, this);
    }
}

// Resets the colours and the mask but leaves the indices and the part counter where a program put
// them.
void Dac::load_defaults() {
    for (int n = 0; n < colours; ++n) {
        set_colour(static_cast<std::uint8_t>(n), default_dac_colour(static_cast<std::uint8_t>(n)));
    }
    mask_ = 0xFF;
}

// Returns the stored colour without applying the mask; a caller that wants the masked number has
// to combine it with mask() first.
DacColour Dac::colour(std::uint8_t number) const {
    const std::size_t at = static_cast<std::size_t>(number) * 3;
    return {parts_[at], parts_[at + 1], parts_[at + 2]};
}

void Dac::set_colour(std::uint8_t number, DacColour colour) {
    const std::size_t at = static_cast<std::size_t>(number) * 3;
    parts_[at] = static_cast<std::uint8_t>(colour.red & part_bits);
    parts_[at + 1] = static_cast<std::uint8_t>(colour.green & part_bits);
    parts_[at + 2] = static_cast<std::uint8_t>(colour.blue & part_bits);
}

// The layout is the 768 colour bytes followed by five single bytes, and set_state() reads them
// back in the same order, so the two must change together.
std::array<std::uint8_t, Dac::state_bytes> Dac::state() const {
    std::array<std::uint8_t, state_bytes> out{};
    std::copy(parts_.begin(), parts_.end(), out.begin());
    out[parts_.size()] = write_index_;
    out[parts_.size() + 1] = read_index_;
    out[parts_.size() + 2] = part_;
    out[parts_.size() + 3] = mask_;
    out[parts_.size() + 4] = reading_ ? 1 : 0;
    return out;
}

void Dac::set_state(const std::array<std::uint8_t, state_bytes>& state) {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        // The block may hold arbitrary bytes, so the parts are cut to six bits again.
        parts_[i] = static_cast<std::uint8_t>(state[i] & part_bits);
    }
    write_index_ = state[parts_.size()];
    read_index_ = state[parts_.size() + 1];
    // The remainder keeps the counter in 0 to 2; a larger value would make the data port index
    // past the chosen colour, and past the array at colour 255.
    part_ = static_cast<std::uint8_t>(state[parts_.size() + 2] % 3);
    mask_ = state[parts_.size() + 3];
    reading_ = state[parts_.size() + 4] != 0;
}

std::uint8_t Dac::port_in(std::uint16_t port) {
    switch (port) {
        case mask_port:
            return mask_;
        case read_index_port:
            return reading_ ? 0x03 : 0x00;
        case write_index_port:
            return write_index_;
        case data_port: {
            // The largest offset is 255 * 3 + 2 = 767, the last byte of the array. After blue the
            // 8-bit index moves on and wraps from 255 to 0, so a program can read on without end.
            const std::uint8_t value = parts_[static_cast<std::size_t>(read_index_) * 3 + part_];
            if (++part_ == 3) {
                part_ = 0;
                ++read_index_;
            }
            return value;
        }
        default:
            return 0xFF;
    }
}

void Dac::port_out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case mask_port:
            mask_ = value;
            return;
        case read_index_port:
            read_index_ = value;
            // Reads and writes share this counter, so setting either index starts again at red and
            // drops a triple left half done.
            part_ = 0;
            reading_ = true;
            return;
        case write_index_port:
            write_index_ = value;
            part_ = 0;
            reading_ = false;
            return;
        case data_port:
            // Each part takes effect as it is written, without waiting for blue, so a colour can
            // be seen partly changed between two writes.
            parts_[static_cast<std::size_t>(write_index_) * 3 + part_] =
                static_cast<std::uint8_t>(value & part_bits);
            if (++part_ == 3) {
                part_ = 0;
                ++write_index_;
            }
            return;
        default:
            return;
    }
}

}  // namespace pc
