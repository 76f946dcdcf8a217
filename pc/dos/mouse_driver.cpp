#include "pc/dos/mouse_driver.h"

#include <algorithm>

#include "pc/hex.h"

namespace pc {
namespace {

constexpr std::uint16_t virtual_width = 640;
constexpr std::uint16_t cell_height = 8;
constexpr std::uint16_t driver_answer = 0xFFFF;
// Function 24h: version 7.05 of a PS/2 mouse driver (type 4, IRQ reported as 0).
constexpr std::uint16_t driver_version = 0x0705;
constexpr std::uint16_t ps2_type_and_irq = 0x0400;
constexpr std::int16_t mickeys_per_pixel_x = 1;
constexpr std::int16_t mickeys_per_pixel_y = 2;

std::uint16_t clamp_to(std::uint16_t value, std::uint16_t low, std::uint16_t high) {
    return std::clamp(value, low, high);
}

}  // namespace

MouseDriver::MouseDriver(Machine& machine, const Video& video) : machine_(machine), video_(video) {
    install();
}

void MouseDriver::install() {
    const platform::FarPointer at = platform::FarPointer::at(segment, entry);
    machine_.register_routine(
        at, [this] { service(); }, "DOS mouse driver (INT 33h)");
    machine_.set_vector(0x33, at);
    reset();
}

std::uint16_t MouseDriver::cell_width() const {
    return static_cast<std::uint16_t>(virtual_width /
                                      std::max<std::uint16_t>(video_.view().columns, 1));
}

std::uint16_t MouseDriver::rows() const {
    return std::max<std::uint16_t>(video_.view().rows, 1);
}

void MouseDriver::service() {
    platform::Registers& r = machine_.cpu;
    switch (r.ax) {
        case 0x0000:  // reset: the software state, then what a driver answers
        case 0x0021:  // software reset
            reset();
            r.ax = driver_answer;
            r.bx = buttons;
            break;
        case 0x0001:
            show_cursor();
            break;
        case 0x0002:
            hide_cursor();
            break;
        case 0x0003:  // position and buttons
            r.bx = pressed_;
            r.cx = x_;
            r.dx = y_;
            break;
        case 0x0004:
            set_position(r.cx, r.dx);
            break;
        case 0x0007:
            set_range_x(r.cx, r.dx);
            break;
        case 0x0008:
            set_range_y(r.cx, r.dx);
            break;
        case 0x000A:  // the text cursor's masks (BX = 0: the software cursor)
            if (r.bx == 0) {
                undraw();
                screen_mask_ = r.cx;
                cursor_mask_ = r.dx;
                draw();
            }
            break;
        case 0x000B:  // motion since the last call, in mickeys
            r.cx = static_cast<std::uint16_t>(motion_x_);
            r.dx = static_cast<std::uint16_t>(motion_y_);
            motion_x_ = 0;
            motion_y_ = 0;
            break;
        case 0x0024:  // version, type and interrupt
            r.bx = driver_version;
            r.cx = ps2_type_and_irq;
            break;
        default:
            machine_.log("INT 33h AX=" + hex4(r.ax) + "h: unknown function, returned");
            break;
    }
    machine_.return_from_interrupt();
}

// The software state: the cursor hidden in the middle of the screen, the
// whole screen its range, the default masks, no motion counted.
void MouseDriver::reset() {
    undraw();
    hide_count_ = -1;
    screen_mask_ = default_screen_mask;
    cursor_mask_ = default_cursor_mask;
    range_x_ = Range{0, virtual_width - 1};
    range_y_ = Range{0, static_cast<std::uint16_t>(rows() * cell_height - 1)};
    x_ = static_cast<std::uint16_t>(virtual_width / 2);
    y_ = static_cast<std::uint16_t>(rows() * cell_height / 2);
    motion_x_ = 0;
    motion_y_ = 0;
}

void MouseDriver::show_cursor() {
    if (hide_count_ < 0) {
        ++hide_count_;
    }
    draw();
}

void MouseDriver::hide_cursor() {
    undraw();
    if (hide_count_ > -32768) {
        --hide_count_;
    }
}

void MouseDriver::set_position(std::uint16_t x, std::uint16_t y) {
    place(x, y);
}

void MouseDriver::set_range_x(std::uint16_t low, std::uint16_t high) {
    range_x_ = Range{std::min(low, high), std::max(low, high)};
    place(x_, y_);
}

void MouseDriver::set_range_y(std::uint16_t low, std::uint16_t high) {
    range_y_ = Range{std::min(low, high), std::max(low, high)};
    place(x_, y_);
}

void MouseDriver::move_to_cell(std::uint16_t column, std::uint16_t row) {
    const auto x = static_cast<std::uint16_t>(column * cell_width());
    const auto y = static_cast<std::uint16_t>(row * cell_height);
    const std::uint16_t old_x = x_;
    const std::uint16_t old_y = y_;
    place(x, y);
    motion_x_ = static_cast<std::int16_t>(motion_x_ + (x_ - old_x) * mickeys_per_pixel_x);
    motion_y_ = static_cast<std::int16_t>(motion_y_ + (y_ - old_y) * mickeys_per_pixel_y);
    machine_.note_input_arrived();
}

void MouseDriver::set_buttons(std::uint16_t pressed) {
    pressed_ = static_cast<std::uint16_t>(pressed & 0x0007);
    machine_.note_input_arrived();
}

void MouseDriver::place(std::uint16_t x, std::uint16_t y) {
    undraw();
    x_ = clamp_to(x, range_x_.low, range_x_.high);
    y_ = clamp_to(y, range_y_.low, range_y_.high);
    draw();
}

// The cursor goes on the cell under the position, in the visible page, and
// the cell under it is kept.
void MouseDriver::draw() {
    const VideoView v = video_.view();
    if (drawn_ || hide_count_ != 0 || !v.text) {
        return;
    }
    const unsigned column = std::min<unsigned>(x_ / cell_width(), v.columns - 1u);
    const unsigned row = std::min<unsigned>(y_ / cell_height, rows() - 1u);
    drawn_at_ = platform::FarPointer::at(v.segment, 0).linear() + v.page_start +
                (static_cast<std::uint32_t>(row) * v.columns + column) * 2u;
    drawn_mode_ = v.mode;
    kept_cell_ = machine_.memory.read16(drawn_at_);
    machine_.memory.write16(drawn_at_,
                            static_cast<std::uint16_t>((kept_cell_ & screen_mask_) ^ cursor_mask_));
    drawn_ = true;
}

// The kept cell goes back, unless a mode set has cleared the screen since
// it was drawn: the cell is then gone with the rest.
void MouseDriver::undraw() {
    if (!drawn_) {
        return;
    }
    drawn_ = false;
    if (video_.view().mode == drawn_mode_) {
        machine_.memory.write16(drawn_at_, kept_cell_);
    }
}

}  // namespace pc
