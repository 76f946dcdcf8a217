// Z: the monitor's power state while the screen is blank, through the VESA
// BIOS's power management (function 4F10h).

#include "cmdline/messages.h"
#include "cmdline/options.h"
#include "cmdline/scanner_parts.h"
#include "cmdline/tail.h"
#include "platform/vbe.h"
#include "resident/own_block.h"

namespace quorvel {

namespace {

constexpr std::uint8_t power_standby = 0x01;
constexpr std::uint8_t power_suspend = 0x02;
constexpr std::uint8_t power_off = 0x04;
constexpr std::uint32_t most_power_minutes = 59;

}  // namespace

// ZS n, ZU n, ZO n: standby, suspend or off n minutes after the blank; ZN:
// the monitor stays on. A state the BIOS does not offer is refused here, so
// that neither an installation nor a resident copy ever asks for it.
std::uint16_t option_power(std::uint16_t position) {
    const std::uint8_t letter = upper_case(tail_byte(position++));
    ResidentBlock& b = own_block();
    std::uint8_t state = 0;
    switch (letter) {
        case 'S':
            state = power_standby;
            break;
        case 'U':
            state = power_suspend;
            break;
        case 'O':
            state = power_off;
            break;
        case 'N':
            break;
        default:
            option_error(power_message, position);
    }
    std::uint8_t minutes = 0;
    if (state != 0) {
        const Decimal n = read_decimal(position);
        if (!in_range(n, 0, most_power_minutes)) {
            option_error(power_message, n.position);
        }
        if ((platform::vbe_power_states_offered() & state) == 0) {
            option_error(no_power_state_message, n.position);
        }
        minutes = static_cast<std::uint8_t>(n.value);
        position = n.position;
    }
    b.power_state = state;
    b.power_minutes = minutes;
    transient().changed_b |= changed::power;
    return position;
}

}  // namespace quorvel
