// The two help pages, shown for an empty command line. Each is a frame of 74
// columns in the PC character set's double-line box characters.

#include <cstddef>

#include "cmdline/exits.h"
#include "platform/bios.h"
#include "resident/own_block.h"

namespace quorvel {

namespace {

constexpr std::uint8_t top_left = 0xC9;
constexpr std::uint8_t top_right = 0xBB;
constexpr std::uint8_t bottom_left = 0xC8;
constexpr std::uint8_t bottom_right = 0xBC;
constexpr std::uint8_t horizontal = 0xCD;
constexpr std::uint8_t vertical = 0xBA;
constexpr std::uint16_t help_frame_columns = 74;
// The two vertical bars take one column each, so 74 - 2 = 72 columns are left for text. At 74
// columns a frame line does not wrap on an 80-column screen.
constexpr std::uint16_t help_text_columns = help_frame_columns - 2;

// A body line: its text and, from column `second_column` of the text, a
// second text.
struct HelpLine {
    const char* text;
    // Counted from 0 at the first column inside the frame; it has no effect while `second` is
    // null.
    std::uint8_t second_column = 0;
    const char* second = nullptr;
};

// An escaped quote or backslash fills one column on the screen, so judge a line by its characters,
// not by its width in the source. A "$" inside a text would end the printed page at that point.
constexpr HelpLine page_one[] = {
    {"     QUORVEL blanks your screen when no key has been typed for a while"},
    {"and keeps a short message moving across it.  The moving message tells"},
    {"anyone passing by that the computer is busy, so that nobody switches"},
    {"it off, and no still picture is left standing to burn into the screen."},
    {"QUORVEL RUN<ntr>  to Run this program with defaults."},
    {"     To force saving Monochrome or Color monitor screen area,"},
    {"QUORVEL BM<ntr>", 35, "QUORVEL BC<ntr>"},
    {"     To Reserve 32000 bytes area in Mono or Reserve 4000 in Color and to"},
    {"     blank after Time period of 2 minutes (5 min. default)"},
    {"QUORVEL T2 BM R32", 53, "QUORVEL T2 BC R4"},
    {"     The words \"Quorvel ON\" will keep moving to tell you that the"},
    {"computer is active without burning your screen much.  To change display,"},
    {"QUORVEL U20<ntr> Updates date/time every 20 disk accesses (default 50)."},
    {"QUORVEL +K<ntr> sends Key you type to make screen appear to software."},
    {"QUORVEL +V<ntr> prevents changing graphic Video modes into text mode."},
    {"QUORVEL +T<ntr> Text on screen is kept before message displayed."},
    {"QUORVEL Dnew message<ntr> (or \"<tab> other commands<ntr>\")"},
    {"     display subcommands:  /d date /t time /b backspace /B bell // \"/\""},
    {"     /i interval-time-of-blanking  /T tab (actually 8 spaces)   ETC."},
    {"     To do same in memory, hotkey + \"D\".  Read the document for detail."},
    {"     Type anything but the space bar to exit, space bar for more help."},
};
// 21 body lines and the two borders make 23 rows, so on a 25-row screen the top border is still
// visible when the cursor comes to rest below the frame.
static_assert(sizeof page_one / sizeof page_one[0] == 21);

constexpr HelpLine page_two[] = {
    {"QUORVEL SD<ntr> to Save screen to Disk (versus SM default which use mem)"},
    {"QUORVEL FC:\\LEAF<ntr> saves screen to File C:\\LEAF\\QUORVEL (use w/above)"},
    {"QUORVEL A15<ntr>  sets pop up to bright white letter on black back."},
    {"QUORVEL M5<ntr>   makes alt numeric keypad \"5\" the menu hot key."},
    {"QUORVEL M<ntr>    prompts you for the menu hot key you want to use."},
    {"QUORVEL MC<ntr>   tells you what key code will be sent for menu Clear."},
    {"QUORVEL I9<ntr>   1/2 second pause between message moves (type I<ntr>)."},
    {"QUORVEL +B<ntr>   uses a short chirping type of Beep, not the long one."},
    {"QUORVEL -B<ntr>   and other minus forms turn OFF the plus forms."},
    {"QUORVEL +E<ntr>   sends menu Clear key to menu <esc>."},
    {"QUORVEL -M<ntr>   only keys count, not the Mouse (+M is the default)."},
    {"QUORVEL C5<ntr>  after menu Clear, the screen clears in 5 seconds, not 1"},
    {"QUORVEL Wpassword<ntr> this password must be typed to get back to screen"},
    {"QUORVEL L<ntr>    keeps it Low in conventional memory, not upper memory."},
    {"QUORVEL SX<ntr> to Save screen to eXtended memory (fast as SM, less mem)"},
    {"QUORVEL X<ntr>  removes the first copy from memory (X alone on the line)"},
    {"QUORVEL ZO10<ntr> monitor Off 10 min. after blank (ZS standby, ZU susp.)"},
};

// Written as constexpr so that lines_fit can measure the texts inside a static_assert.
constexpr std::uint16_t text_length(const char* text) {
    std::uint16_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

// Every text stands whole within the frame, the second text at its column.
template <std::size_t count>
constexpr bool lines_fit(const HelpLine (&lines)[count]) {
    for (const HelpLine& line : lines) {
        // The first text may end exactly where the second begins but not beyond it. For the BM
        // line, 15 <= 35 and 35 + 15 = 50 <= 72, so it fits.
        if (line.second == nullptr
                ? text_length(line.text) > help_text_columns
                : text_length(line.text) > line.second_column ||
                      line.second_column + text_length(line.second) > help_text_columns) {
            return false;
        }
    }
    return true;
}
// A line that is too long stops the build here. Without this check put_within_body would cut its
// end off silently.
static_assert(lines_fit(page_one) && lines_fit(page_two));

// Lays a page out in the print buffer, line by line, ended by "$".
class PageWriter {
  public:
    void put(std::uint8_t byte) {
        // One byte is held back for the "$" that text() adds. Bytes beyond that are dropped, so an
        // oversized page loses its end but cannot write past the buffer.
        if (length_ + 1 < print_buffer_size) {
            transient().print_buffer[length_++] = byte;
        }
    }
    void put(const char* text) {
        for (; *text != '\0'; ++text) {
            put(static_cast<std::uint8_t>(*text));
        }
    }
    void repeat(std::uint8_t byte, std::uint16_t count) {
        for (std::uint16_t i = 0; i < count; ++i) {
            put(byte);
        }
    }
    void end_line() { put("\r\n"); }
    // `column` follows what has been written inside the frame, so that the right bar lands in the
    // same place on each line. The BM line writes 15 characters, 20 blanks up to column 35, 15
    // more characters and then 22 blanks up to 72.
    void body(const HelpLine& line) {
        put(vertical);
        std::uint16_t column = put_within_body(line.text, 0);
        if (line.second != nullptr) {
            if (column < line.second_column) {
                repeat(' ', static_cast<std::uint16_t>(line.second_column - column));
                column = line.second_column;
            }
            column = put_within_body(line.second, column);
        }
        // `column` must not exceed 72 here, or the cast would turn the negative difference into a
        // huge count. The clipping in put_within_body and the check by lines_fit keep it in range.
        repeat(' ', static_cast<std::uint16_t>(help_text_columns - column));
        put(vertical);
        end_line();
    }
    // The page as a message text: the print buffer it was laid out in.
    const char* text() {
        // `length_` does not move past the "$", so a later put would overwrite it. The pointer
        // leads into the shared print buffer and shows this page just until another one is laid
        // out.
        transient().print_buffer[length_] = '$';
        return reinterpret_cast<const char*>(transient().print_buffer);
    }

  private:
    std::uint16_t put_within_body(const char* text, std::uint16_t column) {
        for (; *text != '\0' && column < help_text_columns; ++text, ++column) {
            put(static_cast<std::uint8_t>(*text));
        }
        return column;
    }
    std::uint16_t length_ = 0;
};

// Lays a page out in the print buffer and gives it as a message text.
const char* lay_out_page(const HelpLine* lines, std::uint16_t count) {
    PageWriter page;
    page.put(top_left);
    // The title line adds up to the frame width: 1 + 28 + 7 + 1 + 4 + 1 + 4 + 27 + 1 = 74. A
    // change to the title words must be balanced in one of the two runs.
    page.repeat(horizontal, 28);
    page.put("QUORVEL");
    page.put(horizontal);
    page.put("help");
    page.put(horizontal);
    page.put("list");
    page.repeat(horizontal, 27);
    page.put(top_right);
    page.end_line();
    for (std::uint16_t i = 0; i < count; ++i) {
        page.body(lines[i]);
    }
    page.put(bottom_left);
    page.put("v.");
    page.put(horizontal);
    page.put("2.0");
    // The 8 columns taken off are the two corners, "v.", the single bar and "2.0": 2 + 2 + 1 + 3.
    // A longer version number needs a larger deduction.
    page.repeat(horizontal, help_frame_columns - 8);
    page.put(bottom_right);
    page.end_line();
    return page.text();
}

}  // namespace

// Waits for one key between the pages. Both ways out end the program with exit code 0, since
// asking for help is no error.
void show_help() {
    print_message(lay_out_page(page_one, sizeof page_one / sizeof page_one[0]));
    const std::uint16_t key = platform::bios_read_key(0x0000);
    // The low byte holds the character. Function and arrow keys give no space there, so they leave
    // the help like any other key.
    if (static_cast<std::uint8_t>(key) != ' ') {
        silent_exit();
    }
    message_exit(lay_out_page(page_two, sizeof page_two / sizeof page_two[0]));
}

}  // namespace quorvel
