#pragma once
// The virtual PC's mouse driver: interrupt 33h, loaded with DOS as a driver
// of a real PC would be from CONFIG.SYS. Its functions are 00h to 08h, 0Bh,
// 21h and 24h; any other leaves the registers as they came. The host moves
// the mouse and presses its buttons (the terminal's mouse, a script), as
// the mouse's own interrupt would.
//
// Positions are in the driver's virtual screen: 640 by 8 per text row, so a
// text cell is 8 by 8 (16 by 8 in 40 columns). In a text mode the cursor is
// drawn as real drivers draw it: the cell under it is kept by the driver and
// replaced in video memory by the cell ANDed with the screen mask and XORed
// with the cursor mask (by default the attribute inverted, the character
// kept); the cell comes back when the cursor moves or is hidden. Graphics
// modes get no cursor.

#include <cstdint>

#include "pc/bios/video.h"
#include "pc/machine.h"

namespace pc {

class MouseDriver {
  public:
    static constexpr std::uint16_t segment = 0x0070;
    static constexpr std::uint16_t entry = 0x00C0;
    static constexpr std::uint16_t buttons = 2;
    static constexpr std::uint16_t default_screen_mask = 0x77FF;
    static constexpr std::uint16_t default_cursor_mask = 0x7700;

    MouseDriver(Machine& machine, const Video& video);
    MouseDriver(const MouseDriver&) = delete;
    // Stands on interrupt 33h again with a reset state, as after a restart,
    // which clears the routines in low memory.
    void install();
    MouseDriver& operator=(const MouseDriver&) = delete;

    // Interrupt 33h, entered with its frame on the stack.
    void service();

    // The host's side: the mouse moved to a text cell, or its buttons
    // (bit 0 left, bit 1 right, bit 2 middle) changed.
    void move_to_cell(std::uint16_t column, std::uint16_t row);
    void set_buttons(std::uint16_t pressed);

    // The read side, for tests and the front end.
    std::uint16_t x() const { return x_; }
    std::uint16_t y() const { return y_; }
    std::uint16_t pressed() const { return pressed_; }
    bool cursor_shown() const { return hide_count_ == 0; }
    std::uint16_t cell_width() const;

    // The services behind the functions.
    void reset();                                             // 00h and 21h: the software state
    void show_cursor();                                       // 01h
    void hide_cursor();                                       // 02h
    void set_position(std::uint16_t x, std::uint16_t y);      // 04h
    void set_range_x(std::uint16_t low, std::uint16_t high);  // 07h
    void set_range_y(std::uint16_t low, std::uint16_t high);  // 08h

  private:
    struct Range {
        std::uint16_t low;
        std::uint16_t high;
    };
    std::uint16_t rows() const;
    void place(std::uint16_t x, std::uint16_t y);
    void draw();
    void undraw();

    Machine& machine_;
    const Video& video_;
    std::uint16_t x_ = 0;
    std::uint16_t y_ = 0;
    std::uint16_t pressed_ = 0;
    Range range_x_{0, 639};
    Range range_y_{0, 199};
    std::int16_t hide_count_ = -1;  // the cursor shows at 0
    std::int16_t motion_x_ = 0;     // mickeys since the last function 0Bh
    std::int16_t motion_y_ = 0;
    std::uint16_t screen_mask_ = default_screen_mask;
    std::uint16_t cursor_mask_ = default_cursor_mask;
    // The cell under the drawn cursor, where it lies and in which mode.
    bool drawn_ = false;
    std::uint32_t drawn_at_ = 0;
    std::uint16_t kept_cell_ = 0;
    std::uint8_t drawn_mode_ = 0;
};

}  // namespace pc
