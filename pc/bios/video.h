#pragma once
// The video side of the BIOS: interrupt 10h over the modes of the adapter,
// with the data area fields a real BIOS keeps, and a read side for the front
// end. On a CGA and the monochrome adapter text and pixels lie in machine
// memory at B800h or B000h. An EGA or VGA keeps every mode in its four planes
// (VideoPlanes): the mode set programs how the CPU's window reaches them and,
// in text modes, loads the font into plane 2, as the card's BIOS does. The
// VGA's extended BIOS (Vbe) answers function 4Fh over the VBE modes, which
// Video sets and draws in like the others.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/bios/adapter.h"
#include "pc/bios/dac.h"
#include "pc/bios/video_modes.h"
#include "pc/bios/video_planes.h"
#include "pc/machine.h"

namespace pc {

// Which way a window's rows move: functions 06h and 07h.
enum class Scroll { up, down };

class Speaker;
class DisplayPorts;
class Vbe;

struct VideoView {
    std::uint8_t mode;
    std::uint8_t columns;
    std::uint8_t rows;
    std::uint8_t page;
    std::uint8_t cursor_row;
    std::uint8_t cursor_column;
    bool cursor_visible;
    bool text;
    std::uint16_t segment;
    std::uint16_t page_start;    // bytes from `segment`
    std::uint16_t width_pixels;  // 0 in text modes
    std::uint16_t height_pixels;
    std::uint16_t vbe_mode;  // 0 in the standard modes
    std::uint16_t bank;
    bool vbe_linear;  // the VBE mode set with its linear frame buffer
};

class Video {
  public:
    Video(Machine& machine, Adapter adapter, Speaker& speaker, DisplayPorts& ports);
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    Adapter adapter() const { return adapter_; }

    // Interrupt 10h, entered with its frame on the stack.
    void service();

    // The services behind the functions.
    bool set_mode(std::uint8_t mode_and_keep_bit);   // 00h; false when the adapter has no such mode
    void set_cursor_shape(std::uint16_t start_end);  // 01h
    void set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column);  // 02h
    std::uint16_t cursor(std::uint8_t page) const;                              // 03h
    bool select_page(std::uint8_t page);                                        // 05h
    void scroll(Scroll direction, std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                std::uint8_t left, std::uint8_t bottom, std::uint8_t right);  // 06h / 07h
    std::uint16_t read_cell(std::uint8_t page) const;                         // 08h
    void write_cells(std::uint8_t page, std::uint8_t character, std::uint8_t attribute,
                     std::uint16_t count, bool keep_attribute);                     // 09h / 0Ah
    void teletype(std::uint8_t page, std::uint8_t character, std::uint8_t colour);  // 0Eh
    void write_string(std::uint8_t how, std::uint8_t page, std::uint8_t attribute,
                      std::uint16_t count, std::uint8_t row, std::uint8_t column,
                      platform::FarPointer text);  // 13h
    // 11h: false when the mode or the adapter has no such font.
    bool load_text_font(std::uint8_t character_lines);
    void write_pixel(std::uint8_t page, std::uint16_t x, std::uint16_t y, std::uint8_t colour);
    std::uint8_t read_pixel(std::uint8_t page, std::uint16_t x, std::uint16_t y) const;

    // The VBE modes (Vbe's services reach them here). A standard mode set
    // leaves the VBE mode and puts the window back at bank 0.
    // With `linear` the picture is reached through the linear frame buffer
    // (4F02h bit 14) instead of the window.
    bool set_vbe_mode(std::uint16_t number, bool keep_memory,
                      bool linear = false);               // false: no such mode
    std::uint16_t vbe_mode() const { return vbe_mode_; }  // 0 in the standard modes
    bool vbe_linear() const { return vbe_linear_; }
    bool select_bank(std::uint16_t bank);  // false: past the memory
    std::uint16_t bank() const { return bank_; }
    // Where the picture shown starts in video memory: the first pixel of
    // the scan line and the first scan line. A mode set puts it at 0, 0.
    bool set_display_start(std::uint16_t x, std::uint16_t y);  // false: the picture would not fit
    std::uint16_t display_x() const { return display_x_; }
    std::uint16_t display_y() const { return display_y_; }
    // What the VBE state's register part keeps: the mode the BIOS is in and
    // the geometry a font gave it, and the bank; restoring it sets nothing
    // on the card and clears nothing.
    struct ModeState {
        std::uint16_t vbe_mode;
        std::uint8_t bios_mode;
        std::uint8_t rows;
        std::uint16_t page_size;
        std::uint8_t pages;
        std::uint16_t bank;
        std::uint16_t display_x;
        std::uint16_t display_y;
    };
    ModeState mode_state() const;
    bool restore_mode_state(const ModeState& state);  // false: names no mode
    // The extended BIOS, or nullptr on an adapter without one.
    Vbe* vbe() { return vbe_.get(); }
    const Vbe* vbe() const { return vbe_.get(); }
    // Lays the extended BIOS's tables and routines in the BIOS segment.
    void install_extended_bios();
    // A VGA without one: function 4Fh is then unknown, as on an EGA.
    void remove_extended_bios();

    // The read side.
    const VideoModeInfo& mode() const { return *mode_; }
    // The bytes that make the picture: every plane of an EGA or VGA, plane 0
    // first, or the 64 KiB of the mode's window on the other adapters; in a
    // VBE mode every byte of video memory up to the end of the picture shown.
    std::vector<std::uint8_t> display_memory() const;
    const VideoPlanes& planes() const { return planes_; }
    VideoPlanes& planes() { return planes_; }
    DisplayPorts& ports() { return ports_; }
    // The VGA's colours; unused on the other adapters.
    Dac& dac() { return dac_; }
    const Dac& dac() const { return dac_; }
    const DisplayPorts& ports() const { return ports_; }
    VideoView view() const;
    // The cell at a position of the visible page (text modes).
    std::uint16_t cell(std::uint8_t row, std::uint8_t column) const;
    std::vector<std::uint16_t> visible_cells() const;
    // The colour number of a pixel of the visible page (graphics modes).
    std::uint8_t pixel_colour(std::uint16_t x, std::uint16_t y) const;

  private:
    // 1Ch on a VGA: AL=00h BX the size in blocks, 01h saves, 02h restores
    // at ES:BX the parts CX selects (the registers, the BIOS data, the DAC);
    // AL=1Ch when it did so. Other parts, or another adapter, are ignored.
    void vga_state_service(platform::Registers& r);
    std::uint8_t active_page() const;
    // The display start as a byte of video memory (VBE modes).
    std::uint32_t display_start() const {
        return static_cast<std::uint32_t>(display_y_) * mode_->width_pixels + display_x_;
    }
    std::uint32_t page_base(std::uint8_t page) const;  // linear
    // The linear address of a byte `offset` bytes into the mode's window,
    // wrapped inside the adapter's memory.
    std::uint32_t in_window(std::uint32_t offset) const;
    std::uint32_t cell_address(std::uint8_t page, std::uint8_t row, std::uint8_t column) const;
    void clear_memory();
    void program_planes(bool keep_memory);
    void enter_mode(const VideoModeInfo* info, bool keep_memory);
    void store_mode_fields();
    void draw_character(std::uint8_t page, std::uint8_t row, std::uint8_t column,
                        std::uint8_t character, std::uint8_t colour);
    std::uint8_t character_at(std::uint8_t page, std::uint8_t row, std::uint8_t column) const;
    void scroll_page(std::uint8_t page, Scroll direction, std::uint8_t lines,
                     std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                     std::uint8_t bottom, std::uint8_t right);
    void scroll_graphics(std::uint8_t page, Scroll direction, std::uint8_t lines,
                         std::uint8_t colour, std::uint8_t top, std::uint8_t left,
                         std::uint8_t bottom, std::uint8_t right);
    void teletype_cell(std::uint8_t page, std::uint8_t character, std::uint8_t colour,
                       bool with_attribute);
    std::uint8_t pixel_on_page(std::uint32_t page_offset, std::uint16_t x, std::uint16_t y) const;
    void set_pixel_on_page(std::uint32_t page_offset, std::uint16_t x, std::uint16_t y,
                           std::uint8_t colour);

    Machine& machine_;
    Adapter adapter_;
    Speaker& speaker_;
    DisplayPorts& ports_;
    const VideoModeInfo* mode_;
    // The text rows and page geometry of the mode, which a font changes.
    std::uint8_t rows_;
    std::uint16_t page_size_;
    std::uint8_t pages_;
    int text_scan_lines_;  // of the text modes set next (VGA: 12h BL=30h)
    // The EGA's and VGA's display memory; unused on the other adapters.
    VideoPlanes planes_;
    Dac dac_;
    std::uint16_t vbe_mode_ = 0;
    bool vbe_linear_ = false;
    std::uint16_t bank_ = 0;
    std::uint16_t display_x_ = 0;
    std::uint16_t display_y_ = 0;
    std::unique_ptr<Vbe> vbe_;
};

}  // namespace pc
