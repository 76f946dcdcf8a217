#include "screen/key_read.h"

#include "platform/bios.h"
#include "resident/multiplex.h"
#include "resident/own_block.h"
#include "screen/pending_work.h"

namespace quorvel {
namespace {

constexpr std::uint16_t cga_status_port = 0x3DA;
constexpr std::uint16_t cga_mode_control_port = 0x3D8;
constexpr std::uint8_t vertical_retrace = 0x08;
constexpr std::uint8_t display_disabled_mode = 0x25;
constexpr std::uint16_t cells_needing_dark_display = 16000;
// The status function is one above its read: 01h for 00h, 11h for 10h.
constexpr std::uint16_t status_after_read = 0x0100;

struct KeyStatus {
    std::uint16_t key;
    bool waiting;
};

// The previous handler's status for key_read_function: ZF clear with the
// key in AX when one waits.
[[gnu::noinline]] KeyStatus key_status() {
    ResidentBlock& b = own_block();
    platform::Registers r{platform::call_out};
    r.ax = static_cast<std::uint16_t>(b.key_read_function + status_after_read);
    platform::call_as_interrupt(previous_handler(b, keyboard_hook_offset), r);
    return KeyStatus{r.ax, !r.zero()};
}

bool key_waiting() {
    return key_status().waiting;
}

// The colour display flickers during bulk copies in 80-column colour text,
// and any area above 16000 cells takes long enough to be seen.
bool display_switch_applies() {
    const ResidentBlock& b = own_block();
    if (b.save_words > cells_needing_dark_display) {
        return true;
    }
    return b.adapter_kind == 0 && (b.video_mode == 2 || b.video_mode == 3);
}

}  // namespace

// A read of the previous handler would keep the hook inside it until a key
// comes, with nothing of what the timer asks for done meanwhile. Each tick
// changes the low word of the count, midnight included.
bool wait_for_key(std::uint16_t tick_limit) {
    std::uint16_t tick_seen =
        platform::far_read16(platform::bda::field(platform::bda::tick_count_low));
    std::uint16_t ticks_waited = 0;
    while (!key_waiting()) {
        serve_pending_work();
        if (any_flag(own_block(), deferred::mouse_wake)) {
            return true;
        }
        platform::wait_for_interrupt();
        const std::uint16_t tick =
            platform::far_read16(platform::bda::field(platform::bda::tick_count_low));
        if (tick != tick_seen && tick_limit != wait_without_limit) {
            tick_seen = tick;
            if (++ticks_waited == tick_limit) {
                return false;
            }
        }
    }
    return true;
}

// The previous handler is called directly, so the key never passes through
// the keyboard hook and never reaches the running program.
std::uint16_t read_key() {
    wait_for_key(wait_without_limit);
    ResidentBlock& b = own_block();
    platform::Registers r{platform::call_out};
    r.ax = b.key_read_function;
    platform::call_as_interrupt(previous_handler(b, keyboard_hook_offset), r);
    b.last_key = r.ax;
    return r.ax;
}

std::uint16_t waiting_key() {
    return key_status().key;
}

void display_off() {
    if (!display_switch_applies()) {
        return;
    }
    while ((platform::port_in(cga_status_port) & vertical_retrace) == 0) {
    }
    platform::port_out(cga_mode_control_port, display_disabled_mode);
}

void display_on() {
    if (!display_switch_applies()) {
        return;
    }
    platform::port_out(cga_mode_control_port,
                       platform::far_read8(platform::bda::field(platform::bda::mode_control)));
}

}  // namespace quorvel
