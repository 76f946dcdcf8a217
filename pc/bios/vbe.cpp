/*
 * Answers the VBE calls that Video::service hands over for AH=4Fh. service() picks the function
 * from AL, passes register values to plain methods that return a VbeStatus, and packs that status
 * into AX. The information tables go straight into the caller's buffer through a MemoryWriter,
 * while the mode, bank and display start live in Video, so the only state kept here is the
 * monitor's power. install() has to run before a caller follows the pointers in those tables,
 * since it lays the strings, mode list and window routine they lead to.
 */
#include "pc/bios/vbe.h"

#include <string>

#include "pc/bios/bios.h"
#include "pc/bios/memory_cursor.h"
#include "pc/bios/video.h"
#include "pc/bios/video_state.h"
#include "platform/bios_data_area.h"

namespace pc {
namespace {

// Ends up in AL of every answer built by vbe_answer; a caller takes AL=4Fh as the sign that the
// function exists.
constexpr std::uint8_t vbe_present = 0x4F;
constexpr std::uint16_t no_such_function = 0x0100;
constexpr std::uint16_t mode_list_end = 0xFFFF;
// Strips the flag bits before a lookup, so C101h (memory kept, linear) is found as mode 101h.
constexpr std::uint16_t mode_number_bits = 0x01FF;
constexpr std::uint16_t linear_frame_buffer_bit = 0x4000;
constexpr std::uint16_t keep_memory_bit = 0x8000;
constexpr std::uint8_t retf_instruction = 0xCB;
constexpr std::uint8_t power_management_version = 0x10;

// Where the tables lie in the BIOS segment, from rom_offset on.
constexpr std::uint16_t oem_string_at = Vbe::rom_offset;
// Each slot has to hold its text and the terminating zero. The OEM string takes 20 of its 32 bytes
// and the product name 15 of its 16, so a longer text needs the later offsets moved.
constexpr std::uint16_t vendor_at = Vbe::rom_offset + 0x20;
constexpr std::uint16_t product_at = Vbe::rom_offset + 0x30;
constexpr std::uint16_t revision_at = Vbe::rom_offset + 0x40;
// The list has the 48 bytes up to window_routine_offset: room for 23 mode numbers and the end
// marker.
constexpr std::uint16_t mode_list_at = Vbe::rom_offset + 0x50;

constexpr std::string_view oem_string = "quorvel-pc VBE BIOS";
constexpr std::string_view vendor = "QUORVEL";
constexpr std::string_view product = "quorvel-pc VGA";
constexpr std::string_view revision = "1.0";

platform::FarPointer rom(std::uint16_t offset) {
    return platform::FarPointer::at(bios_entry::segment, offset);
}

// Shifts the status into AH above the fixed AL, so invalid_in_mode (03h) becomes 034Fh.
std::uint16_t vbe_answer(VbeStatus status) {
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(status) << 8) | vbe_present);
}

}  // namespace

std::string_view monitor_power_name(MonitorPower power) {
    switch (power) {
        case MonitorPower::on:
            return "on";
        case MonitorPower::standby:
            return "standby";
        case MonitorPower::suspend:
            return "suspend";
        case MonitorPower::off:
            return "off";
        case MonitorPower::reduced_on:
            return "reduced-on";
    }
    // Reached by a value without a name of its own, such as 10h, which set_power lets through when
    // the offered mask contains that bit.
    return "on";
}

Vbe::Vbe(Machine& machine, Video& video) : machine_(machine), video_(video) {}

// The registered routine captures this object, so uninstall() must come before the object is
// destroyed.
void Vbe::install() {
    Memory& m = machine_.memory;
    MemoryWriter(m, rom(oem_string_at)).text(oem_string);
    MemoryWriter(m, rom(vendor_at)).text(vendor);
    MemoryWriter(m, rom(product_at)).text(product);
    MemoryWriter(m, rom(revision_at)).text(revision);
    MemoryWriter modes(m, rom(mode_list_at));
    for (const VbeModeInfo* mode = vbe_modes_begin(); mode != vbe_modes_end(); ++mode) {
        modes.word(mode->number);
    }
    // A caller walks the list until it meets this marker, so it has to follow the last mode
    // directly.
    modes.word(mode_list_end);
    m.write8(rom(window_routine_offset), retf_instruction);
    machine_.register_routine(
        rom(window_routine_offset), [this] { window_far_call(); },
        "VBE window function (far call)");
    power_ = MonitorPower::on;
}

// Covers everything install() laid, from the first string to the one-byte window routine: offsets
// D000h to D080h, 81h bytes. The end is exclusive, hence the 1 added.
void Vbe::uninstall() {
    const std::uint32_t first = rom(rom_offset).linear();
    const std::uint32_t end = rom(window_routine_offset).linear() + 1;
    machine_.unregister_routines(first, end);
    machine_.memory.fill(first, end - first, 0);
}

void Vbe::service() {
    platform::Registers& r = machine_.cpu;
    const platform::FarPointer buffer = platform::FarPointer::at(r.es, r.di);
    switch (r.al()) {
        case 0x00:
            r.ax = vbe_answer(controller_info(buffer));
            return;
        case 0x01:
            r.ax = vbe_answer(mode_info(r.cx, buffer));
            return;
        case 0x02:
            r.ax = vbe_answer(set_mode(r.bx));
            return;
        case 0x03:
            r.bx = current_mode();
            r.ax = vbe_answer(VbeStatus::success);
            return;
        case 0x04:
            state_service(r);
            return;
        case 0x05:
            window_service(r);
            return;
        case 0x07: {
            // display_start takes x and y by reference; working on copies leaves CX and DX as the
            // caller had them unless a read succeeds.
            std::uint16_t x = r.cx;
            std::uint16_t y = r.dx;
            const VbeStatus status = display_start(r.bl(), x, y);
            if (status == VbeStatus::success && r.bl() == 0x01) {
                r.set_bh(0);
                r.cx = x;
                r.dx = y;
            }
            r.ax = vbe_answer(status);
            return;
        }
        case 0x10:
            power_service();
            return;
        default:
            machine_.log("INT 10h AX=" + hex4(r.ax) + "h: no such VBE function");
            r.ax = no_such_function;
            return;
    }
}

VbeStatus Vbe::controller_info(platform::FarPointer buffer) {
    Memory& m = machine_.memory;
    // Has to be read before the writer starts, because the signature written below replaces these
    // same four bytes.
    const bool vbe2 = m.read8(buffer) == 'V' && m.read8(buffer.plus(1)) == 'B' &&
                      m.read8(buffer.plus(2)) == 'E' && m.read8(buffer.plus(3)) == '2';
    MemoryWriter t(m, buffer);
    for (const char c : std::string_view("VESA")) {
        t.byte(static_cast<std::uint8_t>(c));
    }
    t.word(version);
    t.pointer(rom(oem_string_at));
    t.word(0);  // capabilities: a fixed 6-bit DAC, VGA compatible
    t.word(0);
    t.pointer(rom(mode_list_at));
    t.word(total_memory_blocks);
    if (!vbe2) {
        // The fields so far take 20 bytes. Without the VBE2 mark the caller has promised a buffer
        // of only 256, so nothing beyond that may be written.
        t.zeros(256 - 20);
        return VbeStatus::success;
    }
    t.word(0x0100);  // the BIOS's own revision
    t.pointer(rom(vendor_at));
    t.pointer(rom(product_at));
    t.pointer(rom(revision_at));
    // The VBE 2.0 fields add 14 bytes to the first 20, and the zeros fill the block up to 512.
    t.zeros(512 - 34);
    return VbeStatus::success;
}

// Flag bits in the mode number are ignored. An unknown mode fails before the writer is created, so
// the buffer stays as it was.
VbeStatus Vbe::mode_info(std::uint16_t mode, platform::FarPointer buffer) {
    const VbeModeInfo* info = vbe_mode_info(mode & mode_number_bits);
    if (info == nullptr) {
        return VbeStatus::failed;
    }
    const VideoModeInfo& v = info->video;
    const std::uint32_t frame = static_cast<std::uint32_t>(v.width_pixels) * v.height_pixels;
    const std::uint32_t memory = static_cast<std::uint32_t>(total_memory_blocks) * 0x10000;
    MemoryWriter t(machine_.memory, buffer);
    // Supported, the optional fields given, BIOS output, colour, graphics;
    // VGA-compatible, windowed, and a linear frame buffer.
    t.word(0x009F);
    t.byte(0x07);  // window A: there, readable, writable
    t.byte(0x00);  // no window B
    t.word(granularity_kib);
    t.word(granularity_kib);  // the window's size
    t.word(window_segment);
    t.word(0);
    t.pointer(rom(window_routine_offset));
    // A pixel takes one byte in these modes, so the width serves as the line length too, and frame
    // above is a size in bytes.
    t.word(v.width_pixels);  // bytes per scan line
    t.word(v.width_pixels);
    t.word(v.height_pixels);
    t.byte(8);  // character cell
    t.byte(v.character_height);
    t.byte(1);  // planes
    t.byte(v.bits_per_pixel);
    t.byte(1);                                              // banks of scan lines: none interleaved
    t.byte(0x04);                                           // packed pixel
    t.byte(0);                                              // bank size
    // Counts the pictures besides the first. 640x480 takes 307200 of the 2097152 bytes, which
    // gives 6 whole pictures and the value 5; 800x600 gives 4 and the value 3.
    t.byte(static_cast<std::uint8_t>(memory / frame - 1));  // further pictures that fit
    t.byte(1);
    t.zeros(9);  // no direct colour fields
    t.word(static_cast<std::uint16_t>(linear_frame_buffer));
    t.word(static_cast<std::uint16_t>(linear_frame_buffer >> 16));
    t.zeros(256 - 44);
    return VbeStatus::success;
}

// Numbers below 80h go to the standard mode set, the rest to the VBE mode table. The linear flag
// is checked first, so a refused call leaves the current mode alone.
VbeStatus Vbe::set_mode(std::uint16_t mode_and_flags) {
    const auto mode = static_cast<std::uint16_t>(mode_and_flags & mode_number_bits);
    const bool keep_memory = (mode_and_flags & keep_memory_bit) != 0;
    const bool linear = (mode_and_flags & linear_frame_buffer_bit) != 0;
    if (linear && mode < 0x80) {
        machine_.log("INT 10h AX=4F02h: no linear frame buffer for mode " + hex4(mode) + "h");
        return VbeStatus::failed;
    }
    if (mode < 0x80) {
        // The standard call has its keep-memory flag in bit 7 instead of bit 15, so the flag is
        // moved: 8013h becomes 93h.
        return video_.set_mode(static_cast<std::uint8_t>(mode | (keep_memory ? 0x80 : 0)))
                   ? VbeStatus::success
                   : VbeStatus::failed;
    }
    if (!video_.set_vbe_mode(mode, keep_memory, linear)) {
        machine_.log("INT 10h AX=4F02h: no mode " + hex4(mode) + "h");
        return VbeStatus::failed;
    }
    return VbeStatus::success;
}

// Puts the answer together from three places: the mode number and linear flag from Video, and the
// memory-kept flag from bit 7 of the data area's EGA control byte, which Video::enter_mode writes.
// Mode 101h, linear and with memory kept, reads back as C101h.
std::uint16_t Vbe::current_mode() const {
    const Memory& m = machine_.memory;
    const bool kept = (m.read8(platform::bda::base + platform::bda::ega_control) & 0x80) != 0;
    const std::uint16_t mode = video_.vbe_mode() != 0
                                   ? video_.vbe_mode()
                                   : static_cast<std::uint16_t>(video_.mode().number & 0x7F);
    const bool linear = video_.vbe_mode() != 0 && video_.vbe_linear();
    return static_cast<std::uint16_t>(mode | (kept ? keep_memory_bit : 0) |
                                      (linear ? linear_frame_buffer_bit : 0));
}

// `bank` is input when setting and output when reading. The arguments are judged before the mode,
// so a bad subfunction reports failed even in a standard mode, where a good one reports
// invalid_in_mode.
VbeStatus Vbe::window(std::uint8_t what, std::uint8_t which, std::uint16_t& bank) {
    if (what > 0x01 || which != 0x00) {
        return VbeStatus::failed;
    }
    if (video_.vbe_mode() == 0) {
        return VbeStatus::invalid_in_mode;
    }
    if (video_.vbe_linear()) {
        machine_.log("INT 10h AX=4F05h: no window with the linear frame buffer");
        return VbeStatus::failed;
    }
    if (what == 0x01) {
        bank = video_.bank();
        return VbeStatus::success;
    }
    if (!video_.select_bank(bank)) {
        machine_.log("INT 10h AX=4F05h: bank " + hex4(bank) + "h is past the video memory");
        return VbeStatus::failed;
    }
    return VbeStatus::success;
}

// 80h takes the same path as 00h. x and y are written only for 01h; the limits on a new start are
// checked by Video::set_display_start.
VbeStatus Vbe::display_start(std::uint8_t what, std::uint16_t& x, std::uint16_t& y) {
    if (what != 0x00 && what != 0x01 && what != 0x80) {
        return VbeStatus::failed;
    }
    if (video_.vbe_mode() == 0) {
        return VbeStatus::invalid_in_mode;
    }
    if (what == 0x01) {
        x = video_.display_x();
        y = video_.display_y();
        return VbeStatus::success;
    }
    if (!video_.set_display_start(x, y)) {
        machine_.log("INT 10h AX=4F07h: a picture from pixel " + std::to_string(x) + " of line " +
                     std::to_string(y) + " does not fit the video memory");
        return VbeStatus::failed;
    }
    return VbeStatus::success;
}

// DX changes only after a successful read; a set or a failure leaves the caller's value there.
void Vbe::window_service(platform::Registers& r) {
    std::uint16_t bank = r.dx;
    const VbeStatus status = window(r.bh(), r.bl(), bank);
    if (status == VbeStatus::success && r.bh() == 0x01) {
        r.dx = bank;
    }
    r.ax = vbe_answer(status);
}

// The same as 4F05h, entered with a far call; it ends with a far return.
void Vbe::window_far_call() {
    // No interrupt frame is on the stack here, only the far return address, so this path does its
    // own return instead of relying on Video::service.
    window_service(machine_.cpu);
    machine_.return_far();
}

void Vbe::state_service(platform::Registers& r) {
    // Unknown bits are dropped and the rest is served; the call fails only if no known part is
    // left. The size query and the save must be given the same parts for the buffer to fit.
    const std::uint16_t parts = r.cx & video_state::all;
    if (parts == 0) {
        r.ax = vbe_answer(VbeStatus::failed);
        return;
    }
    const platform::FarPointer buffer = platform::FarPointer::at(r.es, r.bx);
    switch (r.dl()) {
        case 0x00:
            r.bx = video_state_blocks(parts);
            r.ax = vbe_answer(VbeStatus::success);
            return;
        case 0x01:
            save_video_state(machine_, video_, parts, buffer);
            r.ax = vbe_answer(VbeStatus::success);
            return;
        case 0x02:
            r.ax = vbe_answer(restore_video_state(machine_, video_, parts, buffer)
                                  ? VbeStatus::success
                                  : VbeStatus::failed);
            return;
        default:
            r.ax = vbe_answer(VbeStatus::failed);
            return;
    }
}

VbeStatus Vbe::set_power(std::uint8_t state) {
    if (!power_states_) {
        return VbeStatus::failed;
    }
    // Clearing the lowest set bit leaves zero only for a power of two: 04h & 03h is 0 and passes,
    // 03h & 02h is 2 and is refused.
    const bool single = state == 0 || (state & (state - 1)) == 0;
    // State 0 (on) is accepted whatever the mask says. With the default mask 07h, state 08h
    // (reduced-on) is refused.
    if (!single || (state != 0 && (state & *power_states_) == 0)) {
        machine_.log("INT 10h AX=4F10h BL=01h: power state " + hex2(state) + "h not offered");
        return VbeStatus::failed;
    }
    power_ = static_cast<MonitorPower>(state);
    return VbeStatus::success;
}

void Vbe::power_service() {
    platform::Registers& r = machine_.cpu;
    // Checked before BL is looked at, so without power management every subfunction gets the
    // answer for a missing function, not a failed one.
    if (!power_states_) {
        machine_.log("INT 10h AX=4F10h: no power management");
        r.ax = no_such_function;
        return;
    }
    switch (r.bl()) {
        case 0x00:  // capabilities and version
            r.set_bh(*power_states_);
            r.set_bl(power_management_version);
            r.ax = vbe_answer(VbeStatus::success);
            return;
        case 0x01:
            r.ax = vbe_answer(set_power(r.bh()));
            return;
        case 0x02:
            r.set_bh(static_cast<std::uint8_t>(power_));
            r.ax = vbe_answer(VbeStatus::success);
            return;
        default:
            r.ax = vbe_answer(VbeStatus::failed);
            return;
    }
}

}  // namespace pc
