#include "pc/bios/display_ports.h"

namespace pc {
namespace {

constexpr std::uint16_t colour_mode_port = 0x3D8;
constexpr std::uint16_t colour_status_port = 0x3DA;
constexpr std::uint16_t mono_mode_port = 0x3B8;
constexpr std::uint16_t mono_status_port = 0x3BA;

}  // namespace

DisplayPorts::DisplayPorts(Machine& machine, Adapter adapter)
    : machine_(machine), adapter_(adapter) {}

void DisplayPorts::attach() {
    // A monochrome adapter answers at 3Bxh only; the colour ports then read
    // as an open bus. The EGA/VGA status register sits at 3DAh in colour
    // modes, but the CGA mode register at 3D8h is not there.
    if (adapter_ == Adapter::mda) {
        machine_.attach_port(mono_mode_port, this);
        machine_.attach_port(mono_status_port, this);
        return;
    }
    machine_.attach_port(colour_status_port, this);
    if (adapter_ == Adapter::cga) {
        machine_.attach_port(colour_mode_port, this);
    }
}

std::uint8_t DisplayPorts::status_at(std::uint64_t cycle) {
    const std::uint64_t in_frame = cycle % cycles_per_frame;
    const std::uint64_t line = in_frame * lines_per_frame / cycles_per_frame;
    const std::uint64_t cycles_per_line = cycles_per_frame / lines_per_frame;
    const std::uint64_t in_line = in_frame % cycles_per_line;
    std::uint8_t status = 0;
    if (line >= lines_per_frame - retrace_lines) {
        status |= retrace_bit;
    }
    // Display enable is off outside the visible lines and in each line's
    // horizontal blank (its last quarter).
    if (line >= visible_lines || in_line >= cycles_per_line * 3 / 4) {
        status |= display_inactive_bit;
    }
    return status;
}

std::uint8_t DisplayPorts::port_in(std::uint16_t port) {
    if (port == colour_status_port || port == mono_status_port) {
        // The other bits read as ones on the CGA.
        return static_cast<std::uint8_t>(0xF0 | status_at(machine_.cycles()));
    }
    return 0xFF;  // the mode registers are write-only
}

void DisplayPorts::port_out(std::uint16_t port, std::uint8_t value) {
    if (port == colour_mode_port || port == mono_mode_port) {
        mode_control_ = value;
    }
}

void DisplayPorts::set_mode_control(std::uint8_t value) {
    mode_control_ = value;
}

bool DisplayPorts::display_enabled() const {
    // Only the CGA and monochrome mode registers can blank the picture.
    if (is_ega_class(adapter_)) {
        return true;
    }
    return (mode_control_ & video_enable_bit) != 0;
}

}  // namespace pc
