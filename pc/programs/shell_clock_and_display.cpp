// The shell's clock and display commands: DATE, TIME, CLS, MODE and VER.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"
#include "platform/bios_data_area.h"

namespace pc {

namespace {

// In the order of function 2Ah's weekday in AL, where 0 is Sunday.
const char* const day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

// Scrolls the whole window blank instead of setting the mode again, which would lose a 43 or 50
// row screen. The width and active page come from function 0Fh, the height from the BIOS data
// area.
void CommandShell::cls(const std::string&) {
    platform::Registers state;
    state.ax = 0x0F00;
    const platform::Registers video = context_.call(0x10, state);
    const std::uint8_t rows = context_.machine().memory.read8(
        platform::FarPointer::at(platform::bda::segment, platform::bda::rows_minus_one));
    platform::Registers clear;
    clear.ax = 0x0600;
    clear.bx = 0x0700;
    clear.cx = 0;
    // The lower right corner, counted from zero: 25 rows of 80 columns give 184Fh. A zero row
    // count, as older adapters leave it, is taken as 25 rows.
    clear.dx =
        platform::make_word(rows == 0 ? 24 : rows, static_cast<std::uint8_t>(video.ah() - 1));
    context_.call(0x10, clear);
    platform::Registers home;
    home.ax = 0x0200;
    // Each page has its own cursor, so the active page from BH must be named here.
    home.bx = static_cast<std::uint16_t>(video.bh() << 8);
    home.dx = 0;
    context_.call(0x10, home);
    screen_cleared_ = true;
}

void CommandShell::ver(const std::string&) {
    const DosVersion v = dos_.version();
    context_.print("\r\nDOS Version " + std::to_string(v.major) + "." + two_digits(v.minor) +
                   "\r\n");
}

void CommandShell::date(const std::string& arguments) {
    std::string given = trimmed(arguments);
    // A date from the command line is tried first without showing the current one. If it fails,
    // given is cleared, and the next round shows the date and asks; an empty answer leaves the
    // clock alone.
    for (;;) {
        if (given.empty()) {
            platform::Registers r;
            r.ax = 0x2A00;
            const platform::Registers d = context_.dos(r);
            context_.print(std::string("Current date is ") + day_names[d.al() % 7] + " " +
                           two_digits(d.dh()) + "-" + two_digits(d.dl()) + "-" +
                           std::to_string(d.cx) + "\r\n");
            context_.print("Enter new date (mm-dd-yy): ");
            given = trimmed(context_.read_line(20));
            if (given.empty()) {
                return;
            }
        }
        int month = 0, day = 0, year = 0;
        char s1 = 0, s2 = 0;
        // All five parts must be there, so "12-5" fails for want of a year. The two separators may
        // differ.
        bool ok = std::sscanf(given.c_str(), "%d%c%d%c%d", &month, &s1, &day, &s2, &year) == 5 &&
                  (s1 == '-' || s1 == '/' || s1 == '.') && (s2 == '-' || s2 == '/' || s2 == '.');
        if (ok) {
            // Two-digit years run from 1980 to 2079: 80 becomes 1980, 79 becomes 2079, and 1991
            // stays as typed.
            if (year < 80)
                year += 2000;
            else if (year < 100)
                year += 1900;
            platform::Registers set;
            set.ax = 0x2B00;
            set.cx = static_cast<std::uint16_t>(year);
            set.dx = platform::make_word(static_cast<std::uint8_t>(month),
                                         static_cast<std::uint8_t>(day));
            // The range tests come before the call because the casts above keep only a byte: month
            // 257 would reach DOS as 1. DOS itself refuses days such as February 30 with a nonzero
            // AL.
            ok = month > 0 && month < 256 && day > 0 && day < 256 && context_.dos(set).al() == 0;
        }
        if (ok) {
            return;
        }
        context_.print("Invalid date\r\n");
        given.clear();
    }
}

void CommandShell::time(const std::string& arguments) {
    std::string given = trimmed(arguments);
    for (;;) {
        if (given.empty()) {
            platform::Registers r;
            r.ax = 0x2C00;
            const platform::Registers t = context_.dos(r);
            const int hour = t.ch();
            // Hours 0 and 12 both show as 12, told apart by the letter: 0 gives 12a, 12 gives 12p,
            // 13 gives 1p.
            context_.print("Current time is " +
                           pad_left(std::to_string(hour % 12 == 0 ? 12 : hour % 12), 2) + ":" +
                           two_digits(t.cl()) + ":" + two_digits(t.dh()) + "." +
                           two_digits(t.dl()) + (hour < 12 ? "a" : "p") + "\r\n");
            context_.print("Enter new time: ");
            given = trimmed(context_.read_line(20));
            if (given.empty()) {
                return;
            }
        }
        int hour = -1, minute = 0, second = 0, hundredths = 0;
        std::string text = upper(given);
        bool pm = false, am = false;
        // The letter is taken off before the fields are read, so "9p" leaves "9", an hour whose
        // other fields stay zero.
        if (!text.empty() && (text.back() == 'P' || text.back() == 'A')) {
            pm = text.back() == 'P';
            am = !pm;
            text.pop_back();
        }
        const int fields =
            std::sscanf(text.c_str(), "%d:%d:%d.%d", &hour, &minute, &second, &hundredths);
        bool ok = fields >= 1 && hour >= 0 && hour <= 23;
        if (ok && (pm || am)) {
            ok = hour >= 1 && hour <= 12;
            // 12a becomes 0, 12p stays 12 and 1p becomes 13; the check above has already turned
            // down 13p and 0a.
            hour = hour % 12 + (pm ? 12 : 0);
        }
        if (ok) {
            platform::Registers set;
            set.ax = 0x2D00;
            // Clamping keeps 256 from wrapping to a valid 0: it becomes 255, which DOS refuses.
            // Negative values clamp to 0, so the test below looks at the unclamped numbers.
            set.cx = platform::make_word(static_cast<std::uint8_t>(hour),
                                         static_cast<std::uint8_t>(std::clamp(minute, 0, 255)));
            set.dx = platform::make_word(static_cast<std::uint8_t>(std::clamp(second, 0, 255)),
                                         static_cast<std::uint8_t>(std::clamp(hundredths, 0, 255)));
            ok = minute >= 0 && second >= 0 && hundredths >= 0 && context_.dos(set).al() == 0;
        }
        if (ok) {
            return;
        }
        context_.print("Invalid time\r\n");
        given.clear();
    }
}

// MODE CO80 (BW80, CO40, BW40, MONO or a mode number), with ",ROWS" for
// 25, 43 or 50 rows; MODE CON LINES=ROWS COLS=COLUMNS the same. VGA has all
// three, EGA 25 and 43, the others 25 rows only.
void CommandShell::mode(const std::string& arguments) {
    const std::vector<std::string> w = words(arguments);
    if (w.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    const std::string what = upper(w[0]);
    platform::Registers equipment;
    // Bits 4 and 5 of the equipment word give the initial video mode; 3 means a monochrome
    // adapter.
    const bool monochrome = ((context_.call(0x11, equipment).ax >> 4) & 3) == 3;
    platform::Registers state;
    state.ax = 0x0F00;
    const platform::Registers before = context_.call(0x10, state);
    int mode = -1;
    std::string lines_text;
    if (what == "CON" || what == "CON:") {
        std::string columns_text;
        // Each keyword takes the word after it as its value, so the loop stops one short of the
        // end; a repeated keyword keeps its last value.
        for (std::size_t i = 1; i + 1 < w.size(); ++i) {
            if (upper(w[i]) == "LINES") {
                lines_text = w[i + 1];
            } else if (upper(w[i]) == "COLS") {
                columns_text = w[i + 1];
            }
        }
        if (lines_text.empty() && columns_text.empty()) {
            context_.print("Required parameter missing\r\n");
            return;
        }
        // Without COLS the present width counts: "CON LINES=43" on an 80-column colour screen
        // gives mode 3 with 43 rows.
        const int columns = columns_text.empty() ? before.ah() : std::atoi(columns_text.c_str());
        mode =
            monochrome ? (columns == 80 ? 7 : -1) : (columns == 80 ? 3 : (columns == 40 ? 1 : -1));
        if (mode < 0) {
            context_.print("Invalid parameter - " + columns_text + "\r\n");
            return;
        }
    } else {
        if (what == "CO80")
            mode = 3;
        else if (what == "BW80")
            mode = 2;
        else if (what == "CO40")
            mode = 1;
        else if (what == "BW40")
            mode = 0;
        else if (what == "MONO")
            mode = 7;
        else {
            char* end = nullptr;
            // A trailing H selects base 16, so "13H" is mode 19. The test on end refuses leftovers
            // such as "3X", and 7Fh is the limit because bit 7 of a mode number tells the BIOS to
            // keep the screen contents.
            const long n =
                std::strtol(what.c_str(), &end, what.size() > 1 && what.back() == 'H' ? 16 : 10);
            if (end != nullptr && (*end == 0 || (*end == 'H' && end[1] == 0)) && n >= 0 &&
                n <= 0x7F) {
                mode = static_cast<int>(n);
            }
        }
        if (w.size() > 1) {
            lines_text = w[1];
        }
    }
    // A monochrome adapter knows only MONO; a colour one everything else.
    if (mode < 0 || (monochrome != (mode == 7))) {
        context_.print("Invalid parameter - " + w[0] + "\r\n");
        return;
    }
    const int lines = lines_text.empty() ? 25 : std::atoi(lines_text.c_str());
    if (lines != 25 && lines != 43 && lines != 50) {
        context_.print("Invalid parameter - " + lines_text + "\r\n");
        return;
    }
    platform::Registers display;
    display.ax = 0x1A00;
    // Only a BIOS that has this function answers 1Ah in AL.
    const bool vga = context_.call(0x10, display).al() == 0x1A;
    platform::Registers ega;
    ega.ax = 0x1200;
    ega.bx = 0x0010;
    // An EGA or VGA BIOS replaces BL with its memory size, 0 to 3; an older one leaves the 10h in
    // place.
    const bool ega_class = context_.call(0x10, ega).bl() != 0x10;
    const bool text = mode <= 3 || mode == 7;
    // 43 rows pass on EGA and VGA, 50 on VGA alone, both only in the colour text modes 0 to 3.
    if (lines != 25 && (!text || !ega_class || mode == 7 || (lines == 50 && !vga))) {
        context_.print(std::to_string(lines) + " lines are not available on this display\r\n");
        return;
    }
    if (vga && text) {
        // 43 rows of 8 lines fill 350 scan lines, 25 and 50 rows fill 400.
        platform::Registers scan_lines;
        // The choice takes effect at the next mode set, so it must come before it. It is made for
        // 25 rows too, or a screen left at 350 lines would stay there.
        scan_lines.ax = lines == 43 ? 0x1201 : 0x1202;
        scan_lines.bx = 0x0030;
        context_.call(0x10, scan_lines);
    }
    platform::Registers set;
    set.ax = static_cast<std::uint16_t>(mode);
    context_.call(0x10, set);
    // The mode set loads the default font again, so the smaller one can only follow it.
    if (lines != 25) {
        platform::Registers font;
        font.ax = 0x1112;  // the 8-line font
        font.bx = 0;
        context_.call(0x10, font);
    }
    // The mode set reports no error, so the mode is read back to see whether it took. call() takes
    // its registers by value, so state still asks for function 0Fh.
    if ((context_.call(0x10, state).al() & 0x7F) != mode) {
        context_.print("Invalid parameter - " + w[0] + "\r\n");
    }
}

}  // namespace pc
