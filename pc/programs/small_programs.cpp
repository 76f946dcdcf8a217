// Small programs to try a keyboard hook with: KEYS reads keys with the BIOS
// read functions, POLL waits by polling the status function, GRAPHICS draws
// in a graphics mode, MOUSE shows the mouse cursor and where the mouse is,
// INFO shows a resident QUORVEL's published directory and hook table, CLAIM
// makes a series claim, IDLE lets time pass without a keyboard call, JUMP calls a far address as a
// program gone astray would (to see how the PC stops on a machine fault).

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pc/programs/program_context.h"
#include "pc/programs/standard_programs.h"
#include "pc/programs/text.h"
#include "pc/programs/vbe_picture.h"

namespace pc {

namespace {

// A BIOS key word carries the scan code in its high byte and the character in its low byte. For
// 0231h the text is "0231h  scan 02h  char 31h  '1'".
std::string key_text(std::uint16_t key) {
    const auto character = static_cast<std::uint8_t>(key);
    std::string text = hex4(key) + "h  scan " + hex2(static_cast<std::uint8_t>(key >> 8)) +
                       "h  char " + hex2(character) + "h";
    // Only printable ASCII is shown as itself. A control character such as 0Dh or 08h would move
    // the cursor and spoil the line, so it appears in hex alone.
    if (character >= 0x20 && character < 0x7F) {
        text += std::string("  '") + static_cast<char>(character) + "'";
    }
    return text;
}

// This is compared with the low byte of a key word, so it matches Esc by its character whatever
// the scan code in the high byte is.
constexpr std::uint16_t escape_key_character = 0x1B;

// Wraps a body as a program: each run builds a new context, calls the body and ends with exit code
// 0 when the body returns. A body that wants another code calls exit itself, and the bodies below
// count on that call not coming back. The entry keeps its own copy of the body but only a
// reference to the machine, which must therefore outlive the definition.
ProgramDefinition small_program(const std::string& name, std::function<void(ProgramContext&)> body,
                                Machine& machine) {
    ProgramDefinition program;
    program.name = name;
    program.minimum_bytes = ProgramContext::memory_bytes;
    program.entry = [&machine, body] {
        ProgramContext context(machine);
        body(context);
        context.exit(0);
    };
    return program;
}

// INT 11h with the given registers; the answer's registers.
platform::Registers equipment_call(ProgramContext& c, std::uint16_t ax, std::uint16_t bx,
                                   std::uint16_t cx, std::uint16_t dx) {
    // INFO and CLAIM both reach the resident program through here, with FFFDh in AX and their
    // request in BX, CX and DX. The BIOS's own INT 11h takes no input and only returns the
    // equipment word in AX, so the other registers coming back changed is a sign that a hook
    // answered.
    platform::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    return c.call(0x11, r);
}

}  // namespace

// Prints every key as the chosen read function returns it, so a hook's effect on either function
// can be seen. Function 10h also gives the extra keys of the enhanced keyboard, which 00h drops or
// translates to the older codes.
ProgramDefinition make_keys_program(Machine& machine) {
    return small_program(
        "KEYS",
        [](ProgramContext& c) {
            // "KEYS /S" (or "KEYS 0") reads with the standard function 00h.
            const std::string option = upper(trimmed(c.command_tail()));
            // The option is trimmed and in upper case by now, so "/s" works too. Anything else,
            // including no option, reads with 10h.
            const std::uint8_t function =
                option == "/S" || option == "0" || option == "00" ? 0x00 : 0x10;
            c.print("KEYS: reading keys with function " + hex2(function) +
                    "h; Esc twice ends.\r\n");
            // Two Esc keys must follow each other directly. With Esc, A, Esc, Esc the A clears the
            // flag and the program ends at the fourth key. A single Esc is just printed, so it can
            // be tested like other keys.
            bool last_was_escape = false;
            for (;;) {
                const std::uint16_t key = c.bios_read_key(function);
                c.print(key_text(key) + "\r\n");
                const bool escape = (key & 0xFF) == escape_key_character;
                if (escape && last_was_escape) {
                    return;
                }
                last_was_escape = escape;
            }
        },
        machine);
}

// Waits without ever blocking in the BIOS: function 01h looks at the buffer, and 00h is called
// only once a key is there. Both answers are printed side by side, which shows a hook that treats
// the two functions differently.
ProgramDefinition make_poll_program(Machine& machine) {
    return small_program(
        "POLL",
        [](ProgramContext& c) {
            c.print("POLL: waiting with function 01h; Esc ends.\r\n");
            for (;;) {
                std::uint16_t seen = 0;
                // The count is taken before the status call, so that idle gets the time from
                // before the look at the keyboard and not one that already includes a tick which
                // fell during it.
                const std::uint64_t ticks = c.machine().ticks_fallen_due();
                if (!c.bios_key_ready(0x01, &seen)) {
                    c.idle(ticks);
                    continue;
                }
                // Function 01h leaves the key in the buffer. Without this read the next pass would
                // find the same key again and report it endlessly.
                const std::uint16_t key = c.bios_read_key(0x00);
                c.print("01h shows " + hex4(seen) + "h, 00h reads " + key_text(key) + "\r\n");
                if ((key & 0xFF) == escape_key_character) {
                    return;
                }
            }
        },
        machine);
}

namespace {

// Serves the driver functions used here, which need nothing but AX: 00h resets, 01h shows the
// cursor, 02h hides it, and 03h returns the buttons in BX and the position in CX and DX.
platform::Registers mouse_call(ProgramContext& c, std::uint16_t function) {
    platform::Registers r;
    r.ax = function;
    return c.call(0x33, r);
}

// The driver gives the position in pixels, and a text cell counts as 8 by 8 of them, so the
// printed column and row start at 0. CX=80, DX=40, BX=3 gives "column 10 row 5 buttons
// left+right".
std::string mouse_report(const platform::Registers& r) {
    std::string buttons;
    // The first entry names std::pair because it alone gives the list its element type; the bare
    // braces of the others are converted to it.
    for (const auto& [bit, name] : {std::pair{1, "left"}, {2, "right"}, {4, "middle"}}) {
        if ((r.bx & bit) != 0) {
            buttons += (buttons.empty() ? "" : "+") + std::string(name);
        }
    }
    return "column " + std::to_string(r.cx / 8) + " row " + std::to_string(r.dx / 8) + " buttons " +
           (buttons.empty() ? "none" : buttons) + "\r\n";
}

}  // namespace

// As a mouse program does: the driver reset (function 00h) and its cursor
// shown; each change of position or buttons printed with the cursor hidden
// meanwhile, so that the text does not scroll the drawn cursor away.
ProgramDefinition make_mouse_program(Machine& machine) {
    return small_program(
        "MOUSE",
        [](ProgramContext& c) {
            // The order of these tests matters. A null vector, or one that points at a lone IRET
            // (CFh), means that no driver is installed, and the reset is called only after both
            // are ruled out: calling through a null vector would run whatever bytes lie there. A
            // driver answers the reset with FFFFh in AX.
            const platform::FarPointer vector = c.machine().vector(0x33);
            const bool driver = !(vector.segment == 0 && vector.offset == 0) &&
                                c.machine().memory.read8(vector.linear()) != 0xCF &&
                                mouse_call(c, 0x0000).ax == 0xFFFF;
            if (!driver) {
                c.print("MOUSE: no mouse driver.\r\n");
                c.exit(1);
            }
            c.print("MOUSE: move the mouse and press its buttons; Esc ends.\r\n");
            // The first position is printed before the cursor is shown, and it is the state that
            // later readings are compared with.
            platform::Registers last = mouse_call(c, 0x0003);
            c.print(mouse_report(last));
            // The driver counts hides against shows, so each 02h in the loop that is followed by
            // more waiting must be matched by one 01h, or the cursor stays invisible.
            mouse_call(c, 0x0001);
            for (;;) {
                const std::uint64_t ticks = c.machine().ticks_fallen_due();
                // The read comes second because function 00h would wait for a key and stop the
                // mouse reports. A key other than Esc is taken from the buffer and dropped.
                if (c.bios_key_ready(0x01) &&
                    (c.bios_read_key(0x00) & 0xFF) == escape_key_character) {
                    // Hidden before the program ends, so that no cursor is left behind on the
                    // screen of whatever runs next.
                    mouse_call(c, 0x0002);
                    return;
                }
                const platform::Registers now = mouse_call(c, 0x0003);
                // Raw pixels are compared, not cells: a move from CX=80 to CX=82 prints another
                // line, though both are column 10.
                if (now.bx != last.bx || now.cx != last.cx || now.dx != last.dx) {
                    last = now;
                    mouse_call(c, 0x0002);
                    c.print(mouse_report(now));
                    mouse_call(c, 0x0001);
                }
                c.idle(ticks);
            }
        },
        machine);
}

// Notes the current mode, sets the requested one, draws a test picture through the BIOS pixel
// function, waits for a key and puts the old mode back. A number from 100h up takes the VBE path
// instead and leaves early. Exit code 1 means that the mode or page could not be had.
ProgramDefinition make_graphics_program(Machine& machine) {
    return small_program(
        "GRAPHICS",
        [](ProgramContext& c) {
            platform::Registers state;
            state.ax = 0x0F00;
            const std::uint8_t old_mode = c.call(0x10, state).al();
            // "GRAPHICS MODE [PAGE]", both in hex; "GRAPHICS 101 [BANK [LINE]]"
            // in a VBE mode; "/C" anywhere, the program's own colours.
            std::string tail = c.command_tail();
            // The switch is cut out before the numbers are parsed, since strtol stops at "/". From
            // "/C 13" there remains "13", which is read as mode 13h.
            const std::size_t own_colours_at = tail.find("/C");
            const bool own_colours = own_colours_at != std::string::npos;
            if (own_colours) {
                tail.erase(own_colours_at, 2);
            }
            tail = trimmed(tail);
            // The numbers are read in a chain, each strtol starting where the last one stopped.
            // "101 2 50" gives mode 101h, then page_asked 2, and leaves " 50" at after_page. With
            // an empty tail both pointers stay null, and the mode is 4 and the page 0.
            char* after_mode = nullptr;
            const long requested = tail.empty() ? 4 : std::strtol(tail.c_str(), &after_mode, 16);
            char* after_page = nullptr;
            const long page_asked =
                after_mode == nullptr ? 0 : std::strtol(after_mode, &after_page, 16);
            if (requested >= 0x100 && requested <= 0xFFFF) {
                // A VBE mode: the bank left selected, the first line shown.
                VbePictureRequest request;
                request.mode = static_cast<std::uint16_t>(requested);
                request.own_colours = own_colours;
                // A missing bank and a bank of 0 both leave page_asked at 0, so the text behind
                // the mode decides. Without any, last_bank keeps the request's default.
                if (after_mode != nullptr && !trimmed(after_mode).empty()) {
                    request.last_bank = static_cast<std::uint16_t>(page_asked);
                }
                // When no third number was typed, strtol finds no digits here and the first line
                // is 0.
                if (after_page != nullptr) {
                    request.first_line =
                        static_cast<std::uint16_t>(std::strtol(after_page, nullptr, 16));
                }
                // This path returns without reaching the mode restore at the end of the program,
                // so old_mode is passed along with the request.
                if (!show_vbe_picture(c, request, old_mode)) {
                    c.exit(1);
                }
                return;
            }
            const auto mode = static_cast<std::uint8_t>(requested);
            const auto page = static_cast<std::uint8_t>(page_asked);
            platform::Registers set;
            set.ax = mode;
            c.call(0x10, set);
            // Setting a mode reports no error, so success is found by asking for the current mode
            // again. Bit 7 of that answer is the flag for a screen that was not cleared, not part
            // of the mode number, and is masked off.
            if ((c.call(0x10, state).al() & 0x7F) != mode) {
                c.print("GRAPHICS: mode " + hex2(mode) + "h is not available\r\n");
                c.exit(1);
            }
            // A mode set already shows page 0, so only another page is selected: page 1 gives
            // AX=0501h. That call reports no error either, hence the check of the active page in
            // BH afterwards.
            if (page != 0) {
                platform::Registers select;
                select.ax = static_cast<std::uint16_t>(0x0500 | page);
                c.call(0x10, select);
                if (c.call(0x10, state).bh() != page) {
                    c.print("GRAPHICS: page " + hex2(page) + "h is not available\r\n");
                    c.exit(1);
                }
            }
            struct Size {
                std::uint8_t mode;
                int width, height, colours;
            };
            static constexpr Size sizes[] = {{4, 320, 200, 4},     {5, 320, 200, 4},
                                             {6, 640, 200, 2},     {0x0D, 320, 200, 16},
                                             {0x0E, 640, 200, 16}, {0x0F, 640, 350, 2},
                                             {0x10, 640, 350, 16}, {0x11, 640, 480, 2},
                                             {0x12, 640, 480, 16}, {0x13, 320, 200, 256}};
            // A mode that is not in the table is drawn as 320 by 200 in 4 colours.
            Size size{mode, 320, 200, 4};
            for (const Size& s : sizes) {
                if (s.mode == mode) {
                    size = s;
                }
            }
            // Function 0Ch takes the colour in AL, the page in BH, the column in CX and the row in
            // DX. Outside the 256-colour mode bit 7 of AL would XOR the pixel, so colours must
            // stay below size.colours, as they do in the calls below.
            auto pixel = [&c, page](int x, int y, int colour) {
                platform::Registers r;
                r.ax = static_cast<std::uint16_t>(0x0C00 | (colour & 0xFF));
                r.bx = static_cast<std::uint16_t>(page << 8);
                r.cx = static_cast<std::uint16_t>(x);
                r.dx = static_cast<std::uint16_t>(y);
                c.call(0x10, r);
            };
            const int w = size.width;
            const int h = size.height;
            // The highest colour number of the mode: 3 with four colours, 1 with two.
            const int bright = size.colours - 1;
            // A frame, both diagonals and a circle in the middle: a target.
            for (int x = 0; x < w; ++x) {
                pixel(x, 0, bright);
                pixel(x, h - 1, bright);
            }
            for (int y = 0; y < h; ++y) {
                pixel(0, y, bright);
                pixel(w - 1, y, bright);
            }
            // The diagonals stay inside the frame.
            for (int x = 1; x < w - 1; ++x) {
                // Maps columns 1 to w-2 onto rows 1 to h-2, multiplying first so that the integer
                // division loses less than a row. At 320 by 200, x=1 gives 1 and x=318 gives 1 +
                // 317*197/317 = 198, just inside the frame.
                const int y = 1 + (x - 1) * (h - 3) / (w - 3);
                pixel(x, y, 1 % size.colours);
                pixel(x, h - 1 - y, 1 % size.colours);
            }
            const int radius = h / 3;
            // Pixels are taller than wide in 200-line modes.
            const double across = static_cast<double>(radius) * w / h * 3 / 4;
            // In the modes of 16 and 256 colours the disc holds diagonal bands
            // of every colour, so that every plane holds the picture's bytes.
            if (size.colours >= 16) {
                // With 16 colours each band is 3 wide in x+y and the pattern repeats after 48;
                // with 256 colours each step of x+y has its own colour.
                const int band = size.colours == 16 ? 3 : 1;
                for (int y = h / 2 - radius; y <= h / 2 + radius; ++y) {
                    for (int x = 1; x < w - 1; ++x) {
                        const double dx = (x - w / 2) / across;
                        const double dy = static_cast<double>(y - h / 2) / radius;
                        // The ellipse equation, strictly inside. The disc paints over the
                        // diagonals drawn before it, and the circle is drawn afterwards so that
                        // its outline stays on top.
                        if (dx * dx + dy * dy < 1.0) {
                            pixel(x, y, (x + y) / band % size.colours);
                        }
                    }
                }
            }
            // Goes round in 720 steps of half a degree: step 180 is a quarter turn, which puts the
            // point at x = w/2, y = h/2 + radius.
            for (int step = 0; step < 720; ++step) {
                const double a = step * 3.14159265358979 / 360.0;
                const int x = w / 2 + static_cast<int>(std::lround(std::cos(a) * across));
                const int y = h / 2 + static_cast<int>(std::lround(std::sin(a) * radius));
                pixel(x, y, size.colours > 2 ? 2 : 1);
            }
            // Has to come after the mode set, which loads the default palette and would undo the
            // program's own colours.
            if (own_colours) {
                set_own_colours(c, size.colours == 16);
            }
            wait_for_key_by_polling(c);
            platform::Registers back;
            // Bit 7 is cleared because in a mode set it tells the BIOS to keep video memory, and
            // the picture's bytes would then show as text.
            back.ax = old_mode & 0x7F;
            c.call(0x10, back);
        },
        machine);
}

// Finds the resident program by its install check, then prints its directory and hook table
// straight from its memory. It changes nothing there, and ends with code 1 when nobody answers.
ProgramDefinition make_info_program(Machine& machine) {
    return small_program(
        "INFO",
        [](ProgramContext& c) {
            // CX goes in as 0 and the BIOS's own INT 11h leaves it so; a value other than 0 is the
            // segment of the resident program, with the directory's offset in BX.
            const platform::Registers answer = equipment_call(c, 0xFFFD, 0x5175, 0, 0);
            if (answer.cx == 0) {
                c.print("INFO: no resident QUORVEL answers the install check.\r\n");
                c.exit(1);
            }
            const std::uint16_t segment = answer.cx;
            const std::uint16_t directory = answer.bx;
            Memory& m = c.machine().memory;
            // Every offset in the directory and the table is relative to the resident segment.
            // Callers cast their sums to 16 bits, as an offset wraps within its segment.
            auto word = [&m, segment](std::uint16_t offset) {
                return m.read16(platform::FarPointer::at(segment, offset));
            };
            c.print("Resident QUORVEL at segment " + hex4(segment) + "h, directory at offset " +
                    hex4(directory) + "h\r\n");
            // These stand in the order of the directory's words, field i at directory + 2*i. A
            // name must not exceed 16 characters, or the unsigned padding length below would wrap
            // to a huge number.
            static const char* const fields[] = {"layout_version", "reserved",  "save_file_path",
                                                 "notice_text",    "save_area", "hook_table",
                                                 "message_text",   "date_text"};
            for (std::uint16_t i = 0; i < 8; ++i) {
                c.print("  " + std::string(fields[i]) +
                        std::string(16 - std::string(fields[i]).size(), ' ') +
                        hex4(word(static_cast<std::uint16_t>(directory + 2 * i))) + "h\r\n");
            }
            // Word 5 of the directory, the one listed above as hook_table.
            const std::uint16_t table = word(static_cast<std::uint16_t>(directory + 10));
            const std::uint8_t count = m.read8(platform::FarPointer::at(segment, table));
            c.print("Hook table at offset " + hex4(table) + "h, " + std::to_string(count) +
                    " hooks:\r\n");
            // The table holds a count byte, four interrupt numbers from 1, four previous vectors
            // of 4 bytes from 5, four handler offsets from 21 and two signature bytes from 29. For
            // i=2 that gives 3, 13 and 25. The count is only printed; the loop and the fixed
            // offsets rest on four entries.
            for (std::uint16_t i = 0; i < 4; ++i) {
                const std::uint8_t number = m.read8(
                    platform::FarPointer::at(segment, static_cast<std::uint16_t>(table + 1 + i)));
                const std::uint16_t previous = static_cast<std::uint16_t>(table + 5 + 4 * i);
                const std::uint16_t handler = word(static_cast<std::uint16_t>(table + 21 + 2 * i));
                // A handler is stored as an offset alone, since it lies in the resident segment. A
                // previous vector is a full far pointer with its offset first, so the segment is
                // read from 2 bytes further on.
                c.print("  INT " + hex2(number) + "h  handler " + hex4(segment) + ":" +
                        hex4(handler) + "  previous " +
                        hex4(word(static_cast<std::uint16_t>(previous + 2))) + ":" +
                        hex4(word(previous)) + "\r\n");
            }
            const std::uint8_t s0 =
                m.read8(platform::FarPointer::at(segment, static_cast<std::uint16_t>(table + 29)));
            const std::uint8_t s1 =
                m.read8(platform::FarPointer::at(segment, static_cast<std::uint16_t>(table + 30)));
            c.print("  signature \"" + std::string(1, static_cast<char>(s0)) +
                    std::string(1, static_cast<char>(s1)) + "\"\r\n");
        },
        machine);
}

// Sends one word of bits as a claim and reports the answer. The exit code is 0 when it is granted,
// 1 when refused and 2 when the argument is no hexadecimal word.
ProgramDefinition make_claim_program(Machine& machine) {
    return small_program(
        "CLAIM",
        [](ProgramContext& c) {
            const std::string tail = trimmed(c.command_tail());
            char* end = nullptr;
            const unsigned long bits = std::strtoul(tail.c_str(), &end, 16);
            // An empty tail is tested by itself because strtoul would turn it into a valid 0. One
            // "h" may follow the digits, as in 0001h, and a value above FFFFh would not fit DX.
            // The cast keeps a negative char from reaching toupper, where it is undefined.
            if (tail.empty() ||
                (end != nullptr && *end != 0 &&
                 std::toupper(static_cast<unsigned char>(*end)) != 'H') ||
                bits > 0xFFFF) {
                c.print("CLAIM: give the bits to claim as a hexadecimal word, e.g. CLAIM 0001\r\n");
                c.exit(2);
            }
            const platform::Registers answer =
                equipment_call(c, 0xFFFD, 0xFFFD, 0x505A, static_cast<std::uint16_t>(bits));
            if (answer.ax == 0x4F4B) {
                c.print("Claim of " + hex4(static_cast<std::uint16_t>(bits)) +
                        "h granted by the copy at segment " + hex4(answer.cx) + "h\r\n");
                return;
            }
            // A claim that nobody handles ends here as well: AX then holds the BIOS's equipment
            // word, and printing it helps to tell the cases apart.
            c.print("Claim of " + hex4(static_cast<std::uint16_t>(bits)) +
                    "h refused (AX=" + hex4(answer.ax) + "h)\r\n");
            c.exit(1);
        },
        machine);
}

// IDLE N: N seconds with the processor halted between ticks and no keyboard
// call, then one status call (01h), as a program that computes a while and
// then looks for a key: a resident idle count runs out meanwhile.
ProgramDefinition make_idle_program(Machine& machine) {
    return small_program(
        "IDLE",
        [](ProgramContext& c) {
            const std::string tail = trimmed(c.command_tail());
            unsigned seconds = 0;
            char rest = 0;
            constexpr unsigned most_seconds = 3600;
            // Exactly one item must convert. The second one catches text behind the number, so "70
            // x" gives 2 and is turned down, and an empty tail gives none. The upper limit also
            // stops a negative number, which %u reads as a very large one.
            if (std::sscanf(tail.c_str(), "%u %c", &seconds, &rest) != 1 ||
                seconds > most_seconds) {
                c.print("IDLE: give the seconds to wait, 0 to 3600, e.g. IDLE 70\r\n");
                c.exit(2);
            }
            Machine& m = c.machine();
            // The timer ticks about 18.2 times a second, computed in whole numbers as 182/10: 70
            // seconds are 1274 ticks. At the limit of 3600 the product is 655200, far from
            // overflowing. With 0 the loop is skipped.
            const std::uint64_t end = m.ticks_fallen_due() + seconds * 182u / 10u;
            while (m.ticks_fallen_due() < end) {
                // An interrupt other than the timer's can end the wait as well, so the tick count
                // is tested again each time.
                m.wait_for_interrupt();
            }
            // The answer is not needed; the call itself gives a keyboard hook its chance to act
            // after the quiet time.
            c.bios_key_ready(0x01);
        },
        machine);
}

ProgramDefinition make_jump_program(Machine& machine) {
    return small_program(
        "JUMP",
        [](ProgramContext& c) {
            const std::string tail = trimmed(c.command_tail());
            unsigned segment = 0;
            unsigned offset = 0;
            char colon = 0;
            char rest = 0;
            // Three items must convert, and a fourth means that text follows the address. Each
            // number takes at most four digits, so in "12345:678" the 5 lands in colon and the
            // address is refused.
            if (std::sscanf(tail.c_str(), "%4x%c%4x %c", &segment, &colon, &offset, &rest) != 3 ||
                colon != ':') {
                c.print("JUMP: give a far address in hexadecimal, e.g. JUMP 1234:5678\r\n");
                c.exit(2);
            }
            // With no routine there, the machine stops with a fault.
            c.machine().call_far_as_interrupt(platform::FarPointer::at(
                static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(offset)));
            // Reached only if the code at that address hands control back.
            c.print("JUMP: the routine there returned\r\n");
        },
        machine);
}

// The programs built by small_program hold a reference to the machine, so it has to outlive their
// use through the registry.
void register_standard_programs(ProgramRegistry& registry, Machine& machine) {
    registry.add(make_command_shell(machine));
    registry.add(make_keys_program(machine));
    registry.add(make_poll_program(machine));
    registry.add(make_graphics_program(machine));
    registry.add(make_mouse_program(machine));
    registry.add(make_info_program(machine));
    registry.add(make_claim_program(machine));
    registry.add(make_idle_program(machine));
    registry.add(make_jump_program(machine));
    registry.add(make_hook16_program(machine));
    registry.add(make_amis_program(machine));
    registry.add(make_amis_neighbour_program(machine));
}

}  // namespace pc
