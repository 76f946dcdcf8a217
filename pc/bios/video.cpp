/*
 * Carries out the INT 10h video functions on machine memory and the BIOS data area. service()
 * decodes the registers, hands the work to a method and returns from the interrupt once at the
 * end, for VBE calls too. mode_ points at the record of the current mode; addressing, scrolling
 * and text output work from it together with rows_, page_size_ and pages_, which a font load
 * changes while the record stays the same. Cursor positions, cursor shape and active page live in
 * the data area, so a program that writes there directly is heeded at the next call. Mode sets go
 * through enter_mode, which expects the VBE fields and bank window to be set already.
 */
#include "pc/bios/video.h"

#include <algorithm>

#include "pc/bios/display_ports.h"
#include "pc/bios/speaker.h"
#include "pc/bios/vbe.h"
#include "pc/bios/video_state.h"
#include "platform/bios_data_area.h"

namespace pc {
namespace {

// A space (20h) in the low byte and attribute 07h in the high byte, the order in which a cell lies
// in memory.
constexpr std::uint16_t blank_cell = 0x0720;
constexpr std::uint16_t colour_cursor_shape = 0x0607;
constexpr std::uint16_t mono_cursor_shape = 0x0B0C;
// The data area has cursor slots for this many pages, whatever number the mode itself offers.
constexpr int bda_pages = 8;

}  // namespace

// mode_ is dereferenced by the initialisers after it, so it must stay declared ahead of rows_,
// page_size_ and pages_. Only the object's own copy of the mode is set here; the data area gets
// its fields from enter_mode.
Video::Video(Machine& machine, Adapter adapter, Speaker& speaker, DisplayPorts& ports)
    : machine_(machine),
      adapter_(adapter),
      speaker_(speaker),
      ports_(ports),
      mode_(video_mode_info(adapter, adapter == Adapter::mda ? 0x07 : 0x03)),
      rows_(mode_->rows),
      page_size_(mode_->page_size),
      pages_(mode_->pages),
      text_scan_lines_(adapter == Adapter::vga ? 400 : 350),
      planes_(machine, adapter),
      dac_(machine) {
    if (is_ega_class(adapter)) {
        planes_.attach();
    }
    if (adapter == Adapter::vga) {
        dac_.attach();
        vbe_ = std::make_unique<Vbe>(machine, *this);
    }
}

Video::~Video() = default;

void Video::install_extended_bios() {
    if (vbe_) {
        vbe_->install();
    }
}

void Video::remove_extended_bios() {
    if (vbe_) {
        // The window routine registered by install() holds a pointer to the Vbe, so it has to be
        // unregistered before the object is deleted. From then on AH=4Fh is only logged.
        vbe_->uninstall();
        vbe_.reset();
    }
}

// A program can store any value in this byte; the remainder keeps it within the eight cursor
// slots, so 9 is taken as page 1.
std::uint8_t Video::active_page() const {
    return static_cast<std::uint8_t>(
        machine_.memory.read8(platform::bda::base + platform::bda::active_page) % bda_pages);
}

// Offsets past the end of the mode's window wrap to its start, so no page, row or column can lead
// to an address outside it. With segment B800h and a window of 8000h bytes, offset 8010h gives
// B8010h.
std::uint32_t Video::in_window(std::uint32_t offset) const {
    return (static_cast<std::uint32_t>(mode_->segment) << 4) + offset % mode_->window_bytes;
}

std::uint32_t Video::page_base(std::uint8_t page) const {
    return in_window(static_cast<std::uint32_t>(page) * page_size_);
}

// A cell takes two bytes, the character first. With 80 columns and pages of 1000h bytes, page 1,
// row 2, column 5 is cell 165 and lies at offset 1000h + 14Ah = 114Ah. Row and column are not
// checked here: a column past the line runs into the next row.
std::uint32_t Video::cell_address(std::uint8_t page, std::uint8_t row, std::uint8_t column) const {
    const std::uint32_t index = static_cast<std::uint32_t>(row) * mode_->columns + column;
    return in_window(static_cast<std::uint32_t>(page) * page_size_ + index * 2);
}

// 00h: the mode, with bit 80h keeping video memory as it is.
bool Video::set_mode(std::uint8_t mode_and_keep_bit) {
    const auto number = static_cast<std::uint8_t>(mode_and_keep_bit & 0x7F);
    const bool keep_memory = (mode_and_keep_bit & 0x80) != 0;
    // The record is kept by pointer in mode_, so it must outlive this object.
    const VideoModeInfo* info = video_mode_info(adapter_, number);
    if (info == nullptr) {
        machine_.log("INT 10h AH=00h: mode " + hex2(number) + "h not on this adapter, ignored");
        return false;
    }
    // The VBE state and the bank window are taken back before enter_mode, because that clears
    // memory through the window of the new mode.
    vbe_mode_ = 0;
    vbe_linear_ = false;
    bank_ = 0;
    planes_.set_bank_window(false, 0);
    enter_mode(info, keep_memory);
    return true;
}

// A VBE mode: the window at bank 0, and the whole video memory cleared
// unless the caller keeps it.
bool Video::set_vbe_mode(std::uint16_t number, bool keep_memory, bool linear) {
    // Both checks come before the first assignment, so a refused call leaves the running mode as
    // it was.
    const VbeModeInfo* info = vbe_mode_info(number);
    if (info == nullptr || adapter_ != Adapter::vga) {
        return false;
    }
    vbe_mode_ = number;
    vbe_linear_ = linear;
    bank_ = 0;
    planes_.set_bank_window(true, 0);
    enter_mode(&info->video, keep_memory);
    return true;
}

// Valid banks start inside video memory. With 2 MiB in 64 KiB banks these are 0 to 31; bank 32
// would start at 200000h, just past the end, and is refused with the old bank still in place.
bool Video::select_bank(std::uint16_t bank) {
    const std::uint32_t start = static_cast<std::uint32_t>(bank) * VideoPlanes::bank_bytes;
    if (vbe_mode_ == 0 || start >= planes_.memory_bytes()) {
        return false;
    }
    bank_ = bank;
    planes_.set_bank_window(true, start);
    return true;
}

bool Video::set_display_start(std::uint16_t x, std::uint16_t y) {
    const std::uint32_t width = mode_->width_pixels;
    // A pixel is one byte in the VBE modes, so this is also the byte offset of the picture's first
    // pixel.
    const std::uint64_t start = static_cast<std::uint64_t>(y) * width + x;
    if (vbe_mode_ == 0 || x >= width ||
        start + width * mode_->height_pixels > planes_.memory_bytes()) {
        return false;
    }
    display_x_ = x;
    display_y_ = y;
    return true;
}

Video::ModeState Video::mode_state() const {
    // The values are matched to the members by position, so their order has to follow the
    // declaration of ModeState.
    return ModeState{vbe_mode_, mode_->number, rows_,      page_size_,
                     pages_,    bank_,         display_x_, display_y_};
}

// Takes the state back only as a whole: everything is checked first, and a false return means no
// field has changed. Unlike enter_mode it writes no data area fields and clears no video memory,
// so the caller restores those itself if it wants them.
bool Video::restore_mode_state(const ModeState& state) {
    const VideoModeInfo* info = nullptr;
    if (state.vbe_mode != 0) {
        const VbeModeInfo* vbe = vbe_mode_info(state.vbe_mode);
        info = vbe == nullptr ? nullptr : &vbe->video;
    } else {
        info = video_mode_info(adapter_, state.bios_mode);
    }
    const std::uint32_t start = static_cast<std::uint32_t>(state.bank) * VideoPlanes::bank_bytes;
    // No rows or no pages would break later code, such as the last-row calculation in scroll_page.
    // A bank other than 0 makes sense only in a VBE mode, since standard modes run without the
    // bank window.
    if (info == nullptr || state.rows == 0 || state.pages == 0 ||
        (state.vbe_mode == 0 && state.bank != 0) || start >= planes_.memory_bytes()) {
        return false;
    }
    // One past the last byte shown, the same limit as in set_display_start: (y + height) * width +
    // x equals the start plus a full picture.
    const std::uint64_t end =
        (static_cast<std::uint64_t>(state.display_y) + info->height_pixels) * info->width_pixels +
        state.display_x;
    if (state.vbe_mode == 0
            ? (state.display_x != 0 || state.display_y != 0)
            : (state.display_x >= info->width_pixels || end > planes_.memory_bytes())) {
        return false;
    }
    mode_ = info;
    vbe_mode_ = state.vbe_mode;
    bank_ = state.bank;
    display_x_ = state.display_x;
    display_y_ = state.display_y;
    rows_ = state.rows;
    page_size_ = state.page_size;
    pages_ = state.pages;
    planes_.set_bank_window(vbe_mode_ != 0, start);
    return true;
}

// mode_ has to be replaced first, as every step after it reads the new record. Setting rows_,
// page_size_ and pages_ from the record also undoes an earlier load_text_font.
void Video::enter_mode(const VideoModeInfo* info, bool keep_memory) {
    mode_ = info;
    display_x_ = 0;
    display_y_ = 0;
    rows_ = mode_->rows;
    page_size_ = mode_->page_size;
    pages_ = mode_->pages;
    store_mode_fields();
    if (is_ega_class(adapter_)) {
        Memory& m = machine_.memory;
        // Bit 7 remembers whether memory was kept. Function 0Fh and Vbe::current_mode report it
        // from here, so it is written on every mode set, in both directions.
        const std::uint8_t control = m.read8(platform::bda::base + platform::bda::ega_control);
        m.write8(platform::bda::base + platform::bda::ega_control,
                 static_cast<std::uint8_t>(keep_memory ? (control | 0x80) : (control & 0x7F)));
    }
    if (adapter_ == Adapter::vga) {
        dac_.load_defaults();
    }
    // On EGA and VGA the clearing is left to program_planes, which has to set the registers first;
    // the older adapters have plain memory that can be filled at once.
    if (is_ega_class(adapter_)) {
        program_planes(keep_memory);
    } else if (!keep_memory) {
        clear_memory();
    }
    ports_.set_mode_control(mode_->mode_control);
}

void Video::store_mode_fields() {
    Memory& m = machine_.memory;
    m.write8(platform::bda::base + platform::bda::video_mode, mode_->number);
    m.write16(platform::bda::base + platform::bda::video_columns, mode_->columns);
    m.write16(platform::bda::base + platform::bda::video_page_size, page_size_);
    m.write16(platform::bda::base + platform::bda::video_page_start, 0);
    // All eight cursor slots go to row 0, column 0, including those of pages the mode does not
    // have.
    m.fill(platform::bda::base + platform::bda::cursor_positions, bda_pages * 2, 0);
    m.write16(platform::bda::base + platform::bda::cursor_shape,
              mode_->number == 0x07 ? mono_cursor_shape : colour_cursor_shape);
    m.write8(platform::bda::base + platform::bda::active_page, 0);
    // Monochrome modes, known by their segment B000h, have the CRT controller at 3B4h, the others
    // at 3D4h.
    m.write16(platform::bda::base + platform::bda::crtc_port,
              mode_->segment == 0xB000 ? 0x03B4 : 0x03D4);
    m.write8(platform::bda::base + platform::bda::mode_control, mode_->mode_control);
    m.write8(platform::bda::base + platform::bda::palette, mode_->palette);
    if (is_ega_class(adapter_)) {
        m.write8(platform::bda::base + platform::bda::rows_minus_one,
                 static_cast<std::uint8_t>(mode_->rows - 1));
        m.write16(platform::bda::base + platform::bda::character_height, mode_->character_height);
    } else {
        // These two fields belong to the EGA and VGA BIOS; on the older adapters they are held at
        // zero.
        m.write8(platform::bda::base + platform::bda::rows_minus_one, 0);
        m.write16(platform::bda::base + platform::bda::character_height, 0);
    }
}

void Video::clear_memory() {
    Memory& m = machine_.memory;
    const std::uint32_t base = static_cast<std::uint32_t>(mode_->segment) << 4;
    // Text memory is filled with visible-attribute blanks instead of zeros, so that output which
    // keeps the attribute, such as teletype, shows up on the cleared screen.
    if (mode_->text()) {
        for (std::uint32_t i = 0; i < mode_->window_bytes; i += 2) {
            m.write16(base + i, blank_cell);
        }
        return;
    }
    m.fill(base, mode_->window_bytes, 0);
}

// The registers of the mode as the card's BIOS programs them; then the
// mode's memory is cleared (unless the caller keeps it) and a text mode gets
// its font in plane 2 whether or not the rest is kept.
void Video::program_planes(bool keep_memory) {
    using R = VideoPlanes::Registers;
    R registers{0x0F, 0x06, 0x00, 0x00, 0x05};  // the 16-colour modes
    // The planar modes use the values already set above. Linear and banked 256-colour modes share
    // one set; what sets them apart is the bank window, which the callers of enter_mode have
    // arranged by now.
    switch (mode_->layout) {
        case VideoLayout::text:
            registers = R{0x03, 0x02, 0x00, 0x10,
                          static_cast<std::uint8_t>(mode_->segment == 0xB000 ? 0x0A : 0x0E)};
            break;
        case VideoLayout::cga_interleaved:
            registers = mode_->bits_per_pixel == 2 ? R{0x03, 0x02, 0x00, 0x30, 0x0F}
                                                   : R{0x01, 0x06, 0x00, 0x00, 0x0D};
            break;
        case VideoLayout::linear:
        case VideoLayout::banked:
            registers = R{0x0F, 0x0E, 0x00, 0x40, 0x05};
            break;
        case VideoLayout::planar:
            break;
    }
    // Must come before any clearing, since the registers decide which planes a write through the
    // window reaches.
    planes_.set_registers(registers);
    // 9-dot characters in text, 8-dot in graphics; the screen on.
    planes_.set_clocking_mode(mode_->text() ? 0x00 : 0x01);
    // The BIOS clears through the mode's own window: a mode that uses
    // planes 0 and 1 alone leaves plane 2, and the font in it, as it is.
    // A VBE mode clears all of video memory.
    if (!keep_memory) {
        if (mode_->layout == VideoLayout::banked) {
            planes_.clear_memory();
        } else {
            clear_memory();
        }
    }
    if (mode_->text()) {
        planes_.load_font(mode_->character_height);
    }
}

std::vector<std::uint8_t> Video::display_memory() const {
    if (vbe_mode_ != 0) {
        return planes_.memory_bytes(
            0, display_start() +
                   static_cast<std::uint32_t>(mode_->width_pixels) * mode_->height_pixels);
    }
    if (is_ega_class(adapter_)) {
        return planes_.all_bytes();
    }
    const std::uint32_t base = static_cast<std::uint32_t>(mode_->segment) << 4;
    // Always 64 KiB from the mode's segment, even if the window is smaller; from B800h it runs
    // through C7FFFh.
    std::vector<std::uint8_t> out(0x10000);
    machine_.memory.copy_out(base, out.data(), static_cast<std::uint32_t>(out.size()));
    return out;
}

// 11h AL=11h, 12h, 14h: a ROM font of 14, 8 or 16 lines for the text mode,
// and with it as many rows as the text mode's scan lines hold: 43 or 50
// with the 8-line font on EGA and VGA.
bool Video::load_text_font(std::uint8_t character_lines) {
    // Refused outside text modes, in monochrome text and, for the 16-line font, on anything but a
    // VGA; nothing has been changed at that point.
    if (!is_ega_class(adapter_) || !mode_->text() || mode_->segment == 0xB000 ||
        (character_lines == 16 && adapter_ != Adapter::vga)) {
        return false;
    }
    const int lines = adapter_ == Adapter::vga ? text_scan_lines_ : 350;
    // Whole rows only: 350 lines give 43 rows of 8 and 25 of 14, 400 lines give 50 rows of 8 and
    // 25 of 16.
    rows_ = static_cast<std::uint8_t>(lines / character_lines);
    // The page takes the rows' cells, rounded up to 256 bytes.
    page_size_ = static_cast<std::uint16_t>((rows_ * mode_->columns * 2 + 255) / 256 * 256);
    // Taller screens leave fewer pages. 50 rows of 80 columns take 8000 bytes, rounded to 8192, so
    // a 32 KiB window holds 4; the cap of 8 matters for small pages, such as 2048 bytes, where 16
    // would fit.
    pages_ = static_cast<std::uint8_t>(
        std::min<std::uint32_t>(mode_->window_bytes / page_size_, bda_pages));
    planes_.load_font(character_lines);
    Memory& m = machine_.memory;
    m.write8(platform::bda::base + platform::bda::rows_minus_one,
             static_cast<std::uint8_t>(rows_ - 1));
    m.write16(platform::bda::base + platform::bda::character_height, character_lines);
    m.write16(platform::bda::base + platform::bda::video_page_size, page_size_);
    return true;
}

// 01h: CH start line (bit 5 hides the cursor), CL end line.
void Video::set_cursor_shape(std::uint16_t start_end) {
    // Stored as given; view() works out from it whether the cursor shows.
    machine_.memory.write16(platform::bda::base + platform::bda::cursor_shape, start_end);
}

// 02h
void Video::set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
    // The position is not checked against the screen. The page number wraps at 8, here and in
    // cursor(), so both use the same slot: page 9 shares the one of page 1.
    machine_.memory.write16(
        platform::bda::base + platform::bda::cursor_positions + (page % bda_pages) * 2u,
        platform::make_word(row, column));
}

// 03h: row high, column low.
std::uint16_t Video::cursor(std::uint8_t page) const {
    return machine_.memory.read16(platform::bda::base + platform::bda::cursor_positions +
                                  (page % bda_pages) * 2u);
}

// 05h
bool Video::select_page(std::uint8_t page) {
    // Compared with pages_, not the mode record, because a font load may have reduced the number
    // of pages.
    if (page >= pages_) {
        machine_.log("INT 10h AH=05h: page " + hex2(page) + "h not in mode " + hex2(mode_->number) +
                     "h, ignored");
        return false;
    }
    Memory& m = machine_.memory;
    m.write8(platform::bda::base + platform::bda::active_page, page);
    // The start is in bytes: page 2 with pages of 1000h bytes gives 2000h.
    m.write16(platform::bda::base + platform::bda::video_page_start,
              static_cast<std::uint16_t>(static_cast<std::uint32_t>(page) * page_size_));
    return true;
}

// 06h / 07h: the rectangle on the active page, moved by `lines` (0 clears it).
void Video::scroll(Scroll direction, std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                   std::uint8_t left, std::uint8_t bottom, std::uint8_t right) {
    scroll_page(active_page(), direction, lines, attribute, top, left, bottom, right);
}

void Video::scroll_page(std::uint8_t page, Scroll direction, std::uint8_t lines,
                        std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                        std::uint8_t bottom, std::uint8_t right) {
    // Uses rows_ so that a 43 or 50 line screen scrolls in full. Callers often pass a corner
    // beyond the screen to mean its edge, so bottom and right are clamped; a rectangle that is
    // empty after that is ignored.
    const auto last_row = static_cast<std::uint8_t>(rows_ - 1);
    const auto last_column = static_cast<std::uint8_t>(mode_->columns - 1);
    bottom = bottom > last_row ? last_row : bottom;
    right = right > last_column ? last_column : right;
    if (top > bottom || left > right) {
        return;
    }
    if (!mode_->text()) {
        scroll_graphics(page, direction, lines, attribute, top, left, bottom, right);
        return;
    }
    const bool up = direction == Scroll::up;
    const int height = bottom - top + 1;
    // With 0 lines, or as many as the rectangle is high, the shift equals the height. Every source
    // row then falls outside, and the whole rectangle is blanked.
    const int shift = (lines == 0 || lines >= height) ? height : lines;
    Memory& m = machine_.memory;
    const auto blank = static_cast<std::uint16_t>((attribute << 8) | 0x20);
    for (int i = 0; i < height; ++i) {
        // Rows are handled from the edge the text moves towards, so each source row is read before
        // it is overwritten. Rows 5 to 10 moved up by 2: row 5 takes row 7, row 8 takes row 10,
        // and rows 9 and 10 become blank because their sources, 11 and 12, lie outside.
        const int row = up ? top + i : bottom - i;
        const int from = up ? row + shift : row - shift;
        const bool from_inside = up ? from <= bottom : from >= top;
        for (int column = left; column <= right; ++column) {
            const auto c = static_cast<std::uint8_t>(column);
            const std::uint16_t value =
                from_inside ? m.read16(cell_address(page, static_cast<std::uint8_t>(from), c))
                            : blank;
            m.write16(cell_address(page, static_cast<std::uint8_t>(row), c), value);
        }
    }
}

// 08h: AL character, AH attribute at the cursor of the page.
std::uint16_t Video::read_cell(std::uint8_t page) const {
    const std::uint16_t at = cursor(page);
    const auto row = static_cast<std::uint8_t>(at >> 8);
    const auto column = static_cast<std::uint8_t>(at);
    if (!mode_->text()) {
        // Graphics memory holds no character codes, so the answer has to be worked out by
        // character_at instead of read from a cell.
        return character_at(page, row, column);
    }
    return machine_.memory.read16(cell_address(page, row, column));
}

// 09h / 0Ah: `count` cells from the cursor on, further along memory past the
// end of the line; the cursor stays.
void Video::write_cells(std::uint8_t page, std::uint8_t character, std::uint8_t attribute,
                        std::uint16_t count, bool keep_attribute) {
    const std::uint16_t at = cursor(page);
    const auto row = static_cast<std::uint8_t>(at >> 8);
    const auto column = static_cast<std::uint8_t>(at);
    if (!mode_->text()) {
        std::uint32_t r = row;
        std::uint32_t c = column;
        // In graphics the run goes on at the start of the next row and stops after the last one;
        // in text it has no such stop.
        for (std::uint16_t i = 0; i < count && r < rows_; ++i) {
            draw_character(page, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c),
                           character, attribute);
            if (++c >= mode_->columns) {
                c = 0;
                ++r;
            }
        }
        return;
    }
    Memory& m = machine_.memory;
    // Cells are counted from the top of the page, so a run simply continues on the next line: from
    // row 0, column 78 of 80, four cells fill 78 and 79 and then columns 0 and 1 of row 1. A
    // longer run can leave the page, and in_window wraps it at the end of the window.
    const std::uint32_t first = static_cast<std::uint32_t>(row) * mode_->columns + column;
    const std::uint32_t page_offset = static_cast<std::uint32_t>(page) * page_size_;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t address = in_window(page_offset + (first + i) * 2);
        m.write8(address, character);
        // Set for function 0Ah. It matters only in text modes; the graphics branch above hands the
        // value to draw_character as the colour in either case.
        if (!keep_attribute) {
            m.write8(address + 1, attribute);
        }
    }
}

// 0Eh: BEL sounds, CR, LF and BS move the cursor, anything else is written
// and the cursor advances; below the last row the page scrolls up a line.
void Video::teletype(std::uint8_t page, std::uint8_t character, std::uint8_t colour) {
    teletype_cell(page, character, colour, false);
}

// In text modes `with_attribute` writes `colour` as the cell's attribute too
// (as function 13h does); teletype keeps the attribute that is there.
void Video::teletype_cell(std::uint8_t page, std::uint8_t character, std::uint8_t colour,
                          bool with_attribute) {
    // Works from the stored cursor of the page and writes it back at the end, so a run of calls
    // continues where the last one stopped. Callers that want another position use set_cursor
    // first, as write_string does.
    const std::uint16_t at = cursor(page);
    int row = at >> 8;
    int column = at & 0xFF;
    switch (character) {
        case 0x07:
            // Returns at once: a bell moves no cursor and cannot cause a scroll.
            speaker_.record_bell();
            return;
        case 0x0D:
            column = 0;
            break;
        case 0x0A:
            ++row;
            break;
        case 0x08:
            // Backspace stops at column 0 instead of going back a line, and it erases nothing.
            if (column > 0) {
                --column;
            }
            break;
        default:
            if (mode_->text()) {
                const std::uint32_t address = cell_address(page, static_cast<std::uint8_t>(row),
                                                           static_cast<std::uint8_t>(column));
                machine_.memory.write8(address, character);
                if (with_attribute) {
                    machine_.memory.write8(address + 1, colour);
                }
            } else {
                draw_character(page, static_cast<std::uint8_t>(row),
                               static_cast<std::uint8_t>(column), character, colour);
            }
            // The cursor wraps as soon as the last column is written. A character in the bottom
            // right corner therefore scrolls the page straight away.
            if (++column >= mode_->columns) {
                column = 0;
                ++row;
            }
            break;
    }
    // Reached by a line feed or a wrap on the last row. In 25 rows, a character at row 24, column
    // 79 leaves row 25, column 0; the row goes back to 24, the attribute is read from row 24,
    // column 0 before the scroll moves it, and the page goes up one line.
    if (row >= rows_) {
        row = rows_ - 1;
        const std::uint8_t last_row = static_cast<std::uint8_t>(row);
        const auto last_column = static_cast<std::uint8_t>(mode_->columns - 1);
        // The new line takes the attribute found at the cursor, as the BIOS does.
        const std::uint8_t fill =
            mode_->text() ? static_cast<std::uint8_t>(
                                machine_.memory.read16(cell_address(
                                    page, last_row, static_cast<std::uint8_t>(column))) >>
                                8)
                          : std::uint8_t{0};
        scroll_page(page, Scroll::up, 1, fill, 0, 0, last_row, last_column);
    }
    set_cursor(page, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
}

// 13h: AL bit 0 leaves the cursor after the string, bit 1 means the string
// alternates characters and attributes; controls act as in teletype.
void Video::write_string(std::uint8_t how, std::uint8_t page, std::uint8_t attribute,
                         std::uint16_t count, std::uint8_t row, std::uint8_t column,
                         platform::FarPointer text) {
    // Saved before the cursor is moved, because teletype_cell can only write at the stored cursor.
    // If the string scrolls the page, the old coordinates are restored all the same, not the old
    // place in the text.
    const std::uint16_t saved = cursor(page);
    set_cursor(page, row, column);
    const bool attributes_inline = (how & 0x02) != 0;
    // `count` is in characters, not bytes: with attributes in the string, a count of 5 reads 10
    // bytes. Control characters have an attribute byte too, which must be skipped to stay in step.
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint8_t character = machine_.memory.read8(text);
        text = text.plus(1);
        std::uint8_t cell_attribute = attribute;
        if (attributes_inline) {
            cell_attribute = machine_.memory.read8(text);
            text = text.plus(1);
        }
        teletype_cell(page, character, cell_attribute, true);
    }
    if ((how & 0x01) == 0) {
        set_cursor(page, static_cast<std::uint8_t>(saved >> 8), static_cast<std::uint8_t>(saved));
    }
}

VideoView Video::view() const {
    const std::uint8_t page = active_page();
    const std::uint16_t at = cursor(page);
    const std::uint16_t shape =
        machine_.memory.read16(platform::bda::base + platform::bda::cursor_shape);
    // Looks at bits 5 and 6 of the start line byte and hides the cursor only when bit 5 alone is
    // set: 2000h hides it, 0607h and 6607h show it.
    const bool hidden = ((shape >> 8) & 0x60) == 0x20;
    VideoView v{};
    v.mode = mode_->number;
    v.columns = mode_->columns;
    v.rows = rows_;
    v.page = page;
    v.cursor_row = static_cast<std::uint8_t>(at >> 8);
    v.cursor_column = static_cast<std::uint8_t>(at);
    v.cursor_visible = mode_->text() && !hidden;
    v.text = mode_->text();
    v.segment = mode_->segment;
    // Calculated from the page, not read from the data area, so it agrees with the addresses that
    // cell() uses.
    v.page_start = static_cast<std::uint16_t>(static_cast<std::uint32_t>(page) * page_size_);
    v.width_pixels = mode_->width_pixels;
    v.height_pixels = mode_->height_pixels;
    v.vbe_mode = vbe_mode_;
    v.bank = bank_;
    v.vbe_linear = vbe_linear_;
    return v;
}

std::uint16_t Video::cell(std::uint8_t row, std::uint8_t column) const {
    return machine_.memory.read16(cell_address(active_page(), row, column));
}

std::vector<std::uint16_t> Video::visible_cells() const {
    std::vector<std::uint16_t> cells;
    // Graphics modes have no cells, and the caller gets an empty list; otherwise the cells come
    // row by row, rows_ times the column count.
    if (!mode_->text()) {
        return cells;
    }
    cells.reserve(static_cast<std::size_t>(rows_) * mode_->columns);
    for (std::uint8_t row = 0; row < rows_; ++row) {
        for (std::uint8_t column = 0; column < mode_->columns; ++column) {
            cells.push_back(cell(row, column));
        }
    }
    return cells;
}

void Video::vga_state_service(platform::Registers& r) {
    const std::uint16_t parts = r.cx;
    // Stricter than the VBE form of this call: a single unknown part refuses the whole request. AL
    // then stays as it was, and since only the end of this method puts 1Ch there, the caller can
    // tell the difference.
    if (adapter_ != Adapter::vga || parts == 0 || (parts & ~video_state::vga) != 0 ||
        r.al() > 0x02) {
        machine_.log("INT 10h AX=" + hex4(r.ax) + "h CX=" + hex4(r.cx) +
                     "h: no such video state here, ignored");
        return;
    }
    const platform::FarPointer buffer = platform::FarPointer::at(r.es, r.bx);
    switch (r.al()) {
        case 0x00:
            r.bx = video_state_blocks(parts);
            break;
        case 0x01:
            save_video_state(machine_, *this, parts, buffer);
            break;
        default:
            restore_video_state(machine_, *this, parts, buffer);
            break;
    }
    r.set_al(0x1C);
}

void Video::service() {
    platform::Registers& r = machine_.cpu;
    switch (r.ah()) {
        case 0x00:  // set mode
            set_mode(r.al());
            break;
        case 0x01:  // cursor shape
            set_cursor_shape(r.cx);
            break;
        case 0x02:  // set cursor position
            set_cursor(r.bh(), r.dh(), r.dl());
            break;
        case 0x03:  // read cursor position and shape
            r.dx = cursor(r.bh());
            // There is one cursor shape for all pages, so it is returned whatever page BH names.
            r.cx = machine_.memory.read16(platform::bda::base + platform::bda::cursor_shape);
            break;
        case 0x04:  // light pen: never triggered
            r.set_ah(0);
            break;
        case 0x05:  // select active page
            select_page(r.al());
            break;
        case 0x06:  // scroll up / clear window
        case 0x07:  // scroll down
            scroll(r.ah() == 0x06 ? Scroll::up : Scroll::down, r.al(), r.bh(), r.ch(), r.cl(),
                   r.dh(), r.dl());
            break;
        case 0x08:  // read character and attribute at the cursor
            r.ax = read_cell(r.bh());
            break;
        case 0x09:  // write character and attribute
        case 0x0A:  // write character only
            write_cells(r.bh(), r.al(), r.bl(), r.cx, r.ah() == 0x0A);
            break;
        case 0x0B: {  // CGA colour register: background/border or palette
            Memory& m = machine_.memory;
            std::uint8_t colour = m.read8(platform::bda::base + platform::bda::palette);
            // BH=0 replaces bits 0 to 4 and keeps the top three: 30h with BL=01h becomes 21h. Any
            // other BH changes bit 5 alone, from bit 0 of BL: 21h with BL=00h becomes 01h.
            if (r.bh() == 0) {
                colour = static_cast<std::uint8_t>((colour & 0xE0) | (r.bl() & 0x1F));
            } else {
                colour = static_cast<std::uint8_t>((colour & ~0x20) | ((r.bl() & 1) << 5));
            }
            m.write8(platform::bda::base + platform::bda::palette, colour);
            break;
        }
        case 0x0C:  // write pixel
            write_pixel(r.bh(), r.cx, r.dx, r.al());
            break;
        case 0x0D:  // read pixel
            r.set_al(read_pixel(r.bh(), r.cx, r.dx));
            break;
        case 0x0E:  // teletype
            teletype(r.bh(), r.al(), r.bl());
            break;
        case 0x0F:  // video state; on EGA/VGA bit 80h: the mode was set with memory kept
            r.set_al(static_cast<std::uint8_t>(
                mode_->number |
                (machine_.memory.read8(platform::bda::base + platform::bda::ega_control) & 0x80)));
            r.set_ah(mode_->columns);
            r.set_bh(active_page());
            break;
        case 0x11:  // character generator: the ROM fonts that set the rows
            if (r.al() == 0x11 || r.al() == 0x12 || r.al() == 0x14) {
                // 11h selects the 14-line font, 12h the 8-line one and 14h the 16-line one.
                const std::uint8_t lines = r.al() == 0x11 ? 14 : (r.al() == 0x12 ? 8 : 16);
                if (!load_text_font(lines)) {
                    machine_.log("INT 10h AX=11" + hex2(r.al()) + "h: not in this mode, ignored");
                }
            } else {
                machine_.log("INT 10h AX=11" + hex2(r.al()) + "h: unknown, ignored");
            }
            break;
        case 0x12:  // EGA/VGA alternate functions
            // The test on AL also guards the index into the three-entry table below.
            if (r.bl() == 0x30 && adapter_ == Adapter::vga && r.al() <= 2) {
                // The scan lines of the text modes set next: 200, 350, 400.
                static constexpr int scan_lines[] = {200, 350, 400};
                // Used by the next load_text_font: with 350 here the 8-line font gives 43 rows on
                // a VGA, with 400 it gives 50.
                text_scan_lines_ = scan_lines[r.al()];
                r.set_al(0x12);
            } else if (r.bl() == 0x10 && is_ega_class(adapter_)) {
                // Colour display, 256 KiB, no feature bits, switches of an
                // enhanced colour display.
                r.set_bh(mode_->segment == 0xB000 ? 1 : 0);
                r.set_bl(0x03);
                r.cx = 0x0009;
            } else if (r.bl() != 0x10) {
                // BL=10h on an adapter older than an EGA arrives at none of the branches and is
                // not logged. BL coming back unchanged is how programs learn that there is no EGA,
                // so it must not be touched.
                machine_.log("INT 10h AH=12h BL=" + hex2(r.bl()) + "h: unknown, ignored");
            }
            break;
        case 0x13:  // write string
            write_string(r.al(), r.bh(), r.bl(), r.cx, r.dh(), r.dl(),
                         platform::FarPointer::at(r.es, r.bp));
            break;
        case 0x4F:  // VBE: the VGA's extended BIOS
            if (vbe_) {
                // Vbe::service only sets registers; the return from the interrupt is the common
                // one at the end of this method.
                vbe_->service();
            } else {
                machine_.log("INT 10h AX=" + hex4(r.ax) + "h: no VBE on this adapter, ignored");
            }
            break;
        case 0x1C:  // video state
            vga_state_service(r);
            break;
        case 0x1A:  // display combination: only a VGA answers
            if (adapter_ == Adapter::vga && r.al() == 0x00) {
                // Programs look for 1Ah in AL to recognise a VGA, so the other adapters must leave
                // AL alone.
                r.set_al(0x1A);
                r.bx = mode_->segment == 0xB000 ? 0x0007 : 0x0008;
            } else {
                machine_.log("INT 10h AH=1Ah: no display combination on this adapter");
            }
            break;
        default:
            machine_.log("INT 10h AH=" + hex2(r.ah()) + "h: unknown function, ignored");
            break;
    }
    // Shared by every function, known or not, so a case must leave the switch with break;
    // returning early would leave the interrupt frame on the stack.
    machine_.return_from_interrupt();
}

}  // namespace pc
