#include "message/move_message.h"

#include "platform/bios.h"
#include "resident/own_block.h"
#include "resident/word_field.h"

namespace quorvel {
namespace {

// The narrowest mask of low bits that covers n, of at least five bits.
std::uint8_t mask_for(std::uint8_t n) {
    std::uint8_t mask = 0x1F;
    while (mask < n) {
        mask = static_cast<std::uint8_t>(mask << 1 | 1);
    }
    return mask;
}

}  // namespace

// No state of its own: each pass mixes the BIOS tick count, the resident
// clock, the last DOS seconds and the message position. Every pass reads the
// tick count again, and that read itself takes time, so the timer moves the
// count on until some byte fits.
std::uint8_t random_upto(std::uint8_t n) {
    if (n <= 1) {
        return n;
    }
    const std::uint8_t mask = mask_for(n);
    ResidentBlock& b = own_block();
    std::uint16_t mixer =
        platform::far_read16(platform::bda::field(platform::bda::tick_count_high));
    for (;;) {
        mixer = static_cast<std::uint16_t>(mixer + read_word_at(&b.clock_minute));
        const std::uint16_t ticks =
            platform::far_read16(platform::bda::field(platform::bda::tick_count_low));
        const std::uint16_t mixed =
            static_cast<std::uint16_t>(ticks - b.dos_seconds + read_word_at(&b.msg_column));
        std::uint32_t product = static_cast<std::uint32_t>(mixed) * mixer;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t candidate = static_cast<std::uint8_t>(product & mask);
            if (candidate <= n) {
                return candidate;
            }
            product >>= 8;
        }
        mixer = static_cast<std::uint16_t>(mixer >> 1);
    }
}

// No cell may vanish into the fill or show the same colour for text and
// background: attributes without any colour bit, and those whose two nibbles
// match unless the blink or bright-background bit sets them apart.
bool attribute_refused(std::uint8_t attribute) {
    if ((attribute & 0x77) == 0) {
        return true;
    }
    return (attribute & 0x80) == 0 && (attribute >> 4) == (attribute & 0x0F);
}

// Draws until an attribute is not refused. In the minute after midnight, in
// the first hour of the tick count, every draw is 00h; rather than hold the
// keyboard call for up to a minute, after a few refused draws the last one is
// stepped on to the next attribute that is not refused.
void random_colour() {
    constexpr int draws_before_stepping = 32;
    std::uint8_t c = 0;
    for (int draw = 0; draw < draws_before_stepping; ++draw) {
        c = random_upto(255);
        if (!attribute_refused(c)) {
            own_block().text_attr = c;
            return;
        }
    }
    do {
        c = static_cast<std::uint8_t>(c + 1);
    } while (attribute_refused(c));
    own_block().text_attr = c;
}

void next_colour() {
    ResidentBlock& b = own_block();
    std::uint8_t c = b.text_attr;
    do {
        c = static_cast<std::uint8_t>(c + 1);
    } while (attribute_refused(c));
    b.text_attr = c;
}

}  // namespace quorvel
