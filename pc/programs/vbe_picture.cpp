/*
 * Draws a test picture in a 256-colour VBE mode and holds it until a key is pressed. find_mode
 * gets the mode's geometry from the BIOS; show_vbe_picture checks the request against it and the
 * memory size, sets the mode and copies the bytes of picture() bank by bank through the window, or
 * line by line through move_to_physical. VBE calls and block moves share the program's one I/O
 * buffer, so an answer must be read before the next of them.
 */
#include "pc/programs/vbe_picture.h"

#include <cmath>
#include <string>
#include <vector>

#include "pc/hex.h"

namespace pc {
namespace {

// AL = 4Fh says the function exists and AH = 00h that it worked, so comparing the whole of AX
// tests both.
constexpr std::uint16_t vbe_success = 0x004F;

constexpr std::uint16_t linear_frame_buffer_bit = 0x4000;

// pitch is the distance in bytes between scan lines and may exceed width: screen addresses are
// built from pitch, indexes into the picture from width.
struct ModeGeometry {
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t pitch;
    std::uint16_t window_segment;
    std::uint32_t granularity;          // bytes
    std::uint32_t linear_frame_buffer;  // 0: none
};

platform::Registers vbe_call(ProgramContext& c, std::uint16_t ax, std::uint16_t bx = 0,
                             std::uint16_t cx = 0, std::uint16_t dx = 0) {
    platform::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es = c.own_segment();
    r.di = ProgramContext::io_buffer;
    return c.call(0x10, r);
}

std::uint16_t buffer_word(ProgramContext& c, std::uint16_t offset) {
    return c.machine().memory.read16(platform::FarPointer::at(
        c.own_segment(), static_cast<std::uint16_t>(ProgramContext::io_buffer + offset)));
}

// The mode's geometry, when the controller lists it and it is a windowed
// 256-colour mode.
std::optional<ModeGeometry> find_mode(ProgramContext& c, std::uint16_t mode,
                                      std::uint32_t& memory_bytes) {
    if (vbe_call(c, 0x4F00).ax != vbe_success) {
        return std::nullopt;
    }
    // Word 18 counts blocks of 64 KiB: 8 gives 80000h bytes. It and the list pointer are taken now
    // because 4F01h below writes its block over the same buffer.
    memory_bytes = static_cast<std::uint32_t>(buffer_word(c, 18)) * 0x10000;
    const platform::FarPointer list =
        platform::FarPointer::at(buffer_word(c, 16), buffer_word(c, 14));
    bool listed = false;
    // FFFFh ends the list; the limit of 256 entries ends the scan when no such mark turns up.
    for (std::uint16_t i = 0; i < 256 && !listed; ++i) {
        const std::uint16_t m =
            c.machine().memory.read16(list.plus(static_cast<std::uint16_t>(i * 2)));
        if (m == 0xFFFF) {
            break;
        }
        listed = m == mode;
    }
    if (!listed || vbe_call(c, 0x4F01, 0, mode).ax != vbe_success) {
        return std::nullopt;
    }
    const std::uint16_t attributes = buffer_word(c, 0);
    const auto bits = static_cast<std::uint8_t>(buffer_word(c, 24) >> 8);
    // Bit 0 set means the mode is supported, bit 6 set that it has no banked window. The test
    // holds for linear requests too, so a mode with only a linear frame buffer is turned down.
    if ((attributes & 0x01) == 0 || (attributes & 0x40) != 0 || bits != 8) {
        return std::nullopt;
    }
    // Attribute bit 7 says whether the base address at 28h counts.
    const std::uint32_t linear =
        (attributes & 0x80) == 0
            ? 0
            : buffer_word(c, 0x28) | (static_cast<std::uint32_t>(buffer_word(c, 0x2A)) << 16);
    // Granularity is given in KiB: 64 becomes 65536 bytes, the unit in which 4F05h counts banks.
    return ModeGeometry{buffer_word(c, 18),
                        buffer_word(c, 20),
                        buffer_word(c, 16),
                        buffer_word(c, 8),
                        static_cast<std::uint32_t>(buffer_word(c, 4)) * 1024,
                        linear};
}

// Bytes from the program's buffer to physical memory through the BIOS's
// block move (INT 15h AH=87h), as a program in real mode reaches a linear
// frame buffer; its descriptor table follows the bytes in the buffer.
bool move_to_physical(ProgramContext& c, const std::uint8_t* bytes, std::uint16_t count,
                      std::uint32_t target) {
    // The table starts F00h bytes into the buffer, so count may be at most 3840 before the two
    // overlap.
    constexpr std::uint16_t table_at = ProgramContext::io_buffer + 0xF00;
    Memory& m = c.machine().memory;
    const platform::FarPointer buffer =
        platform::FarPointer::at(c.own_segment(), ProgramContext::io_buffer);
    for (std::uint16_t i = 0; i < count; ++i) {
        m.write8(buffer.plus(i), bytes[i]);
    }
    const platform::FarPointer table = platform::FarPointer::at(c.own_segment(), table_at);
    // Six descriptors of 8 bytes. Those not described below stay zero, and so does byte 6 of the
    // two that are, which keeps their limit at FFFFh.
    m.fill(table.linear(), 48, 0);
    // The base is split over three places: E0012340h is stored as word 2340h, byte 01h and byte
    // E0h. Access byte 93h marks a present, writable data segment.
    const auto describe = [&](std::uint16_t at, std::uint32_t base) {
        m.write16(table.plus(at), 0xFFFF);
        m.write16(table.plus(static_cast<std::uint16_t>(at + 2)), static_cast<std::uint16_t>(base));
        m.write8(table.plus(static_cast<std::uint16_t>(at + 4)),
                 static_cast<std::uint8_t>(base >> 16));
        m.write8(table.plus(static_cast<std::uint16_t>(at + 5)), 0x93);
        m.write8(table.plus(static_cast<std::uint16_t>(at + 7)),
                 static_cast<std::uint8_t>(base >> 24));
    };
    describe(0x10, buffer.linear());
    describe(0x18, target);
    platform::Registers r;
    r.ax = 0x8700;
    // CX counts words, so count has to be even: 640 bytes are 320 words.
    r.cx = static_cast<std::uint16_t>(count / 2);
    r.es = c.own_segment();
    r.si = table_at;
    return c.call(0x15, r).ah() == 0;
}

// The target of the other modes, its disc in bands of the hues, over a
// background of seven colours that the VGA's default palette shows black
// (249 to 255): the screen shows the target, and yet no byte of the
// background matches its neighbours 4, 8 or 64 KiB away, nor the text or
// the zeros a mode set writes, so a byte put back in the wrong place shows.
std::vector<std::uint8_t> picture(int w, int h) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
    auto put = [&](int x, int y, int colour) {
        p[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(colour);
    };
    const int radius = h / 3;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2;
            const int dy = y - h / 2;
            const bool in_disc = dx * dx + dy * dy < radius * radius;
            // The disc takes colours 32 to 247 and the background 249 to 255, which keeps both
            // clear of the 1, 2 and 15 of the lines drawn over them.
            put(x, y, in_disc ? 32 + (x + y) / 2 % 216 : 249 + (x + 3 * y) % 7);
        }
    }
    for (int x = 0; x < w; ++x) {
        put(x, 0, 15);
        put(x, h - 1, 15);
    }
    for (int y = 0; y < h; ++y) {
        put(0, y, 15);
        put(w - 1, y, 15);
    }
    for (int x = 1; x < w - 1; ++x) {
        // Scaled so that the diagonals end just inside the border: at 640 by 480, x = 1 gives y =
        // 1 and x = 638 gives 1 + 637 * 477 / 637 = 478.
        const int y = 1 + (x - 1) * (h - 3) / (w - 3);
        put(x, y, 1);
        put(x, h - 1 - y, 1);
    }
    // Quarter-degree steps along the disc's edge, after the diagonals so that the circle covers
    // them where they cross.
    for (int step = 0; step < 1440; ++step) {
        const double a = step * 3.14159265358979 / 720.0;
        put(w / 2 + static_cast<int>(std::lround(std::cos(a) * radius)),
            h / 2 + static_cast<int>(std::lround(std::sin(a) * radius)), 2);
    }
    return p;
}

// "101h": at least three digits, as VBE modes are written.
std::string mode_text(std::uint16_t mode) {
    const std::string digits = hex4(mode);
    return mode >= 0x1000 ? digits : digits.substr(1);
}

}  // namespace

void wait_for_key_by_polling(ProgramContext& c) {
    for (;;) {
        // Read before the poll, so that the count given to idle() dates from before the keyboard
        // was looked at.
        const std::uint64_t ticks = c.machine().ticks_fallen_due();
        if (c.bios_key_ready(0x01)) {
            break;
        }
        c.idle(ticks);
    }
    // Function 01h leaves the key in the buffer; this read takes it out, or the next reader would
    // get it.
    c.bios_read_key(0x00);
}

void set_own_colours(ProgramContext& c, bool planar) {
    Machine& m = c.machine();
    // The DAC moves on to the next colour after three writes to 3C9h, so the index is set once.
    // For n = 40h the loop writes 10h, 21h and 3Fh.
    m.port_out(0x3C8, 0x00);
    for (int n = 0; n < 256; ++n) {
        m.port_out(0x3C9, static_cast<std::uint8_t>(n / 4));
        m.port_out(0x3C9, static_cast<std::uint8_t>((n + 0x21) & 0x3F));
        m.port_out(0x3C9, static_cast<std::uint8_t>((0x3F - n) & 0x3F));
    }
    if (planar) {
        m.port_out(0x3C4, 0x02);
        m.port_out(0x3C5, 0x05);
        m.port_out(0x3CE, 0x05);
        m.port_out(0x3CF, 0x02);
        m.port_out(0x3CE, 0x04);
        m.port_out(0x3CF, 0x03);
    }
}

bool show_vbe_picture(ProgramContext& c, const VbePictureRequest& request, std::uint8_t old_mode) {
    const bool linear = (request.mode & linear_frame_buffer_bit) != 0;
    const auto mode = static_cast<std::uint16_t>(request.mode & ~linear_frame_buffer_bit);
    std::uint32_t memory_bytes = 0;
    const std::optional<ModeGeometry> g = find_mode(c, mode, memory_bytes);
    if (!g || (linear && g->linear_frame_buffer == 0)) {
        c.print("GRAPHICS: mode " + mode_text(mode) + "h is not available\r\n");
        return false;
    }
    const std::optional<std::uint16_t> last_bank = request.last_bank;
    // Banks count from 0: with 512 KiB and a granularity of 64 KiB, bank 7 passes and bank 8 is
    // refused.
    if (last_bank && static_cast<std::uint32_t>(*last_bank) * g->granularity >= memory_bytes) {
        c.print("GRAPHICS: bank " + hex2(static_cast<std::uint8_t>(*last_bank)) +
                "h is not available\r\n");
        return false;
    }
    const std::uint32_t first = static_cast<std::uint32_t>(request.first_line) * g->pitch;
    // The whole picture must fit below the first line: 640 by 480 at pitch 640 takes 307200 bytes,
    // so 512 KiB allow a first line up to 339.
    if (first + static_cast<std::uint32_t>(g->height) * g->pitch > memory_bytes) {
        c.print("GRAPHICS: line " + hex4(request.first_line) + "h is not available\r\n");
        return false;
    }
    // The request's own mode number goes in here, as bit 14 is what asks the BIOS for the linear
    // frame buffer.
    if (vbe_call(c, 0x4F02, request.mode).ax != vbe_success) {
        c.print("GRAPHICS: mode " + mode_text(mode) + "h is not available\r\n");
        return false;
    }
    const std::vector<std::uint8_t> p = picture(g->width, g->height);
    if (linear) {
        for (std::uint32_t y = 0; y < g->height; ++y) {
            const std::uint32_t at = g->linear_frame_buffer + first + y * g->pitch;
            if (!move_to_physical(c, &p[y * g->width], g->width, at)) {
                c.print("GRAPHICS: the linear frame buffer is not reached\r\n");
                return false;
            }
        }
    }
    // No real bank has this number, so the first pixel selects one.
    std::uint32_t bank = 0xFFFFFFFF;
    Memory& m = c.machine().memory;
    const std::uint32_t window = static_cast<std::uint32_t>(g->window_segment) << 4;
    for (std::uint32_t y = 0; y < g->height && !linear; ++y) {
        for (std::uint32_t x = 0; x < g->width; ++x) {
            const std::uint32_t address = first + y * g->pitch + x;
            if (address / g->granularity != bank) {
                bank = address / g->granularity;
                vbe_call(c, 0x4F05, 0x0000, 0, static_cast<std::uint16_t>(bank));
            }
            m.write8(window + address % g->granularity, p[y * g->width + x]);
        }
    }
    if (last_bank && !linear) {
        vbe_call(c, 0x4F05, 0x0000, 0, *last_bank);
    }
    if (request.first_line != 0) {
        vbe_call(c, 0x4F07, 0x0000, 0, request.first_line);
    }
    if (request.own_colours) {
        set_own_colours(c, false);
    }
    wait_for_key_by_polling(c);
    platform::Registers back;
    // Bit 7 would tell the BIOS to keep the video memory; with it cleared the old mode starts on a
    // blank screen.
    back.ax = old_mode & 0x7F;
    c.call(0x10, back);
    return true;
}

}  // namespace pc
