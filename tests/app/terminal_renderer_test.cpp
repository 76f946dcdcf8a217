/*
 * Checks the way from a PC screen to terminal output. A ScreenSnapshot of text cells or pixels
 * becomes a TerminalFrame of coloured glyphs through app::frame_of, and TerminalRenderer turns
 * frames into escape sequences. The renderer remembers what it drew last, so the order of render
 * calls within a test matters: later calls are expected to give just the changes, or nothing.
 * Plain text and ANSI dumps are made without a renderer and are checked apart.
 */
#include "app/terminal_renderer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/terminal_frame.h"

namespace {

using app::ColourDepth;
using app::ScreenKind;
using app::ScreenSnapshot;
using app::TerminalCell;
using app::TerminalRenderer;

// A cell holds the attribute in its high byte and the character in its low byte, so 0720h is a
// space in light grey on black. BIOS modes 1 and 3 are the colour text modes of 40 and 80 columns.
ScreenSnapshot text_screen(int columns, std::uint16_t fill = 0x0720) {
    ScreenSnapshot s;
    s.columns = columns;
    s.rows = 25;
    s.mode = columns == 40 ? 1 : 3;
    s.cells.assign(static_cast<std::size_t>(columns * 25), fill);
    return s;
}

std::size_t count(const std::string& haystack, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

TEST(TextCells, ColourAttributesUseTheCgaPaletteInCgaOrder) {
    // The low four bits choose the foreground and the next three the background. 1Eh is therefore
    // colour 14, yellow, on colour 1, blue.
    const struct {
        std::uint8_t attribute;
        std::uint32_t foreground, background;
        bool blink;
    } cases[] = {
        {0x07, 0xAAAAAA, 0x000000, false}, {0x1E, 0xFFFF55, 0x0000AA, false},
        {0x06, 0xAA5500, 0x000000, false},  // brown, not dark yellow
        {0x41, 0x0000AA, 0xAA0000, false},  // blue is 1, red is 4
        {0xCF, 0xFFFFFF, 0xAA0000, true},   // bit 7 blinks, the background stays dark
    };
    for (const auto& c : cases) {
        const TerminalCell cell = app::colour_text_cell('A', c.attribute, true);
        EXPECT_EQ(cell.foreground, c.foreground) << std::hex << int(c.attribute);
        EXPECT_EQ(cell.background, c.background) << std::hex << int(c.attribute);
        EXPECT_EQ(cell.blink, c.blink) << std::hex << int(c.attribute);
    }
    // With blinking off, bit 7 brightens the background instead.
    const TerminalCell bright = app::colour_text_cell('A', 0xCF, false);
    EXPECT_FALSE(bright.blink);
    EXPECT_EQ(bright.background, 0xFF5555u);
}

TEST(TextCells, MonochromeAttributesFollowTheMdaRules) {
    // Here the attribute is no pair of colours: 01h underlines, bit 3 brightens, 70h is reversed
    // and 00h hides the character. A hidden cell must not carry the letter at all, or copying from
    // the terminal would reveal it.
    const struct {
        std::uint8_t attribute;
        std::uint32_t foreground, background;
        bool underline, visible;
    } cases[] = {
        {0x07, 0xAAAAAA, 0x000000, false, true}, {0x0F, 0xFFFFFF, 0x000000, false, true},
        {0x01, 0xAAAAAA, 0x000000, true, true},  {0x09, 0xFFFFFF, 0x000000, true, true},
        {0x70, 0x000000, 0xAAAAAA, false, true}, {0x00, 0x000000, 0x000000, false, false},
    };
    for (const auto& c : cases) {
        const TerminalCell cell = app::mono_text_cell('A', c.attribute);
        EXPECT_EQ(cell.foreground, c.foreground) << std::hex << int(c.attribute);
        EXPECT_EQ(cell.background, c.background) << std::hex << int(c.attribute);
        EXPECT_EQ(cell.underline, c.underline) << std::hex << int(c.attribute);
        EXPECT_EQ(cell.glyph == U'A', c.visible) << std::hex << int(c.attribute);
    }
}

TEST(TerminalFrame, FortyColumnTextTakesTwoCellsACharacter) {
    ScreenSnapshot s = text_screen(40);
    s.cells[1] = 0x1E01;  // a smiling face at column 1
    // PC column 3 must arrive as terminal column 6, since the cursor is doubled along with the
    // characters.
    s.cursor_column = 3;
    const app::TerminalFrame f = app::frame_of(s);
    EXPECT_EQ(f.columns, 80);
    EXPECT_EQ(f.at(0, 2).glyph, U'☺');
    // The second cell of the pair is blank but keeps the background, so a coloured area has no
    // gaps.
    EXPECT_EQ(f.at(0, 3).glyph, U' ');
    EXPECT_EQ(f.at(0, 3).background, 0x0000AAu);
    EXPECT_EQ(f.cursor_column, 6);
}

TEST(TerminalFrame, GraphicsBecomeHalfBlocksWhereThinLinesStayVisible) {
    // 320 by 200 pixels fill 80 by 25 cells, so a cell covers 4 by 8 pixels and each of its halves
    // 4 by 4.
    ScreenSnapshot s;
    s.kind = ScreenKind::graphics;
    s.mode = 4;
    s.pixel_width = 320;
    s.pixel_height = 200;
    s.pixels.assign(320 * 200, 0);
    s.palette[0] = 0x0000AA;  // a blue background
    s.palette[1] = 0x55FFFF;
    s.palette[2] = 0xFFFFFF;
    // The top four pixel rows of the first four columns lit: the top half of cell (0,0).
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            s.pixels[static_cast<std::size_t>(y * 320 + x)] = 1;
        }
    }
    // A one-pixel line along row 199: the bottom half of the last row.
    for (int x = 0; x < 320; ++x) {
        // The line is a single row of the four in its half block, so a simple majority of pixels
        // would lose it. Row 199 divided by 8 gives cell row 24.
        s.pixels[static_cast<std::size_t>(199 * 320 + x)] = 2;
    }
    const app::TerminalFrame f = app::frame_of(s);
    EXPECT_EQ(f.columns, 80);
    EXPECT_EQ(f.rows, 25);
    // In an upper half block the foreground colours the top half and the background the bottom
    // half.
    EXPECT_EQ(f.at(0, 0).glyph, U'▀');
    EXPECT_EQ(f.at(0, 0).foreground, 0x55FFFFu);
    EXPECT_EQ(f.at(0, 0).background, 0x0000AAu);
    EXPECT_EQ(f.at(0, 1).foreground, 0x0000AAu);
    EXPECT_EQ(f.at(24, 40).background, 0xFFFFFFu);
    const auto lines = app::screen_text_lines(s);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "▀");
    // The blue background does not count as lit, so a row of bare background gives an empty line.
    EXPECT_EQ(lines[1], "");
    std::string bottom_line;
    for (int i = 0; i < 80; ++i) {
        bottom_line += "▄";
    }
    EXPECT_EQ(lines[24], bottom_line);
}

TEST(ScreenText, TrailingBlanksAreCutAndGlyphsAreUtf8) {
    ScreenSnapshot s = text_screen(80);
    // Column 2 is not set and keeps the blank of the fill, which is the space between ":" and the
    // heart.
    s.cells[0] = 0x0743;   // C
    s.cells[1] = 0x073A;   // :
    s.cells[3] = 0x0703;   // heart
    s.cells[80] = 0x0000;  // row 1 stays empty even with 00h cells
    const auto lines = app::screen_text_lines(s);
    EXPECT_EQ(lines[0], "C: ♥");
    EXPECT_EQ(lines[1], "");
}

// The -1 asks for no cursor in the status line, which leaves the terminal's cursor to the PC
// screen.
std::optional<app::StatusLine> status(const char* text) {
    return app::StatusLine{text, -1};
}

TEST(TerminalRenderer, RedrawsOnlyWhatChanged) {
    TerminalRenderer renderer(ColourDepth::true_colour);
    renderer.set_terminal_size(100, 30);
    ScreenSnapshot s = text_screen(80);
    // 25 is the status line's row counted from 0, just below the screen's 25 rows; in the escape
    // sequence it becomes row 26.
    const std::string first = renderer.render(app::frame_of(s), 25, status("status"));
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    // The screen is all blanks and "status" has none, so 80 * 25 spaces mean that no cell was
    // skipped or drawn twice.
    EXPECT_EQ(count(first, " "), 80u * 25u + 0u) << "every cell drawn once";
    EXPECT_NE(first.find("\x1b[26;1H\x1b[0;7mstatus"), std::string::npos);
    // One synchronized update, so that no terminal shows it half drawn.
    EXPECT_TRUE(first.starts_with(app::synchronized_update_begin));
    EXPECT_TRUE(first.ends_with(app::synchronized_update_end));

    // An unchanged frame gives no bytes at all, not even an empty synchronized update.
    EXPECT_EQ(renderer.render(app::frame_of(s), 25, status("status")), "");

    // Index 80 * 10 + 5 is row 10, column 5, addressed as 11;6 because the terminal counts from 1.
    s.cells[80 * 10 + 5] = 0x4E58;  // X, yellow on red
    const std::string change = renderer.render(app::frame_of(s), 25, status("status"));
    EXPECT_EQ(change.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(change.find("\x1b[11;6H"), std::string::npos);
    EXPECT_NE(change.find("38;2;255;255;85;48;2;170;0;0m"), std::string::npos);
    EXPECT_EQ(count(change, "X"), 1u);
    EXPECT_EQ(change.find("status"), std::string::npos);

    // A resize draws everything again.
    renderer.set_terminal_size(90, 30);
    EXPECT_NE(renderer.render(app::frame_of(s), 25, status("status")).find("\x1b[2J"),
              std::string::npos);
}

TEST(TerminalRenderer, StatusLineIsCutAtTheEdgeOrDarkWhenThereIsNone) {
    TerminalRenderer renderer(ColourDepth::sixteen);
    renderer.set_terminal_size(12, 26);
    ScreenSnapshot s = text_screen(80);
    const std::string cut = renderer.render(app::frame_of(s), 25, status("0123456789│abc"));
    // On 12 columns 11 characters are drawn and the last column stays free. The cut counts
    // characters and not bytes, since │ takes three bytes in UTF-8.
    EXPECT_NE(cut.find("\x1b[0;7m0123456789│\x1b[0m"), std::string::npos);
    // Without a status line its row is cleared, and stays so.
    const std::string dark = renderer.render(app::frame_of(s), 25, std::nullopt);
    EXPECT_NE(dark.find("\x1b[26;1H\x1b[0m\x1b[2K"), std::string::npos);
    EXPECT_EQ(dark.find("0123"), std::string::npos);
    EXPECT_EQ(renderer.render(app::frame_of(s), 25, std::nullopt), "");
    // A status line that gives way draws the screen again in full.
    EXPECT_NE(renderer.render(app::frame_of(s), -1, std::nullopt).find("\x1b[2J"),
              std::string::npos);
}

TEST(TerminalRenderer, APromptTakesTheTerminalsCursor) {
    TerminalRenderer renderer(ColourDepth::sixteen);
    renderer.set_terminal_size(80, 26);
    ScreenSnapshot s = text_screen(80);
    s.cursor_row = 2;
    s.cursor_column = 7;
    // The cursor column 8 lies just behind the 8 characters of the text, hence 26;9. The PC cursor
    // at row 2, column 7 would have given 3;8.
    const std::string out = renderer.render(app::frame_of(s), 25, app::StatusLine{"Path: ab", 8});
    EXPECT_NE(out.find("\x1b[26;9H\x1b[?25h"), std::string::npos);
}

TEST(TerminalRenderer, SixteenColoursTakeTheNearestAnsiColour) {
    // The two palettes number red and blue the other way round: attribute 01h is blue and needs
    // 34, while 04h is red and needs 31. Bright colours use the codes from 90 on, so yellow, 0Eh,
    // becomes 93.
    const struct {
        std::uint8_t attribute;
        const char* sgr;
    } cases[] = {
        {0x07, ";37;40m"}, {0x01, ";34;40m"}, {0x04, ";31;40m"}, {0x06, ";33;40m"},
        {0x0E, ";93;40m"}, {0x09, ";94;40m"}, {0x70, ";30;47m"}, {0x17, ";37;44m"},
    };
    for (const auto& c : cases) {
        const std::string style =
            app::cell_style(app::colour_text_cell('A', c.attribute, true), ColourDepth::sixteen);
        EXPECT_TRUE(style.ends_with(c.sgr)) << std::hex << int(c.attribute) << " " << style;
    }
    EXPECT_EQ(app::colour_depth_from("truecolor"), ColourDepth::true_colour);
    EXPECT_EQ(app::colour_depth_from("24bit"), ColourDepth::true_colour);
    // A null pointer is accepted and gives sixteen colours, the choice that asks least of a
    // terminal.
    EXPECT_EQ(app::colour_depth_from(nullptr), ColourDepth::sixteen);
    EXPECT_EQ(app::colour_depth_from(""), ColourDepth::sixteen);
}

TEST(TerminalRenderer, BlinkAndUnderlineReachTheTerminal) {
    // SGR 5 is blinking and SGR 4 is underline. The semicolons on both sides keep the search from
    // matching a digit inside a colour code such as 34.
    EXPECT_NE(
        app::cell_style(app::colour_text_cell('A', 0x87, true), ColourDepth::sixteen).find(";5;"),
        std::string::npos);
    EXPECT_NE(app::cell_style(app::mono_text_cell('A', 0x01), ColourDepth::sixteen).find(";4;"),
              std::string::npos);
}

TEST(TerminalRenderer, CursorFollowsThePcCursorAndHidesWhenOff) {
    TerminalRenderer renderer(ColourDepth::sixteen);
    renderer.set_terminal_size(80, 26);
    ScreenSnapshot s = text_screen(80);
    s.cursor_row = 2;
    s.cursor_column = 7;
    // Builds the complete expected output around a cursor change, so comparing with it proves that
    // no cell was redrawn.
    const auto update = [](const std::string& bytes) {
        return std::string(app::synchronized_update_begin) + bytes +
               std::string(app::synchronized_update_end);
    };
    const std::string first = renderer.render(app::frame_of(s), 25, status(""));
    // The cursor is placed last, because drawing cells and the status line moves it.
    EXPECT_TRUE(first.ends_with("\x1b[3;8H\x1b[?25h" + std::string(app::synchronized_update_end)))
        << first.substr(first.size() - 20);
    s.cursor_column = 8;
    // A mere move does not repeat the code that shows the cursor, as it is already visible.
    EXPECT_EQ(renderer.render(app::frame_of(s), 25, status("")), update("\x1b[3;9H"));
    s.cursor_visible = false;
    EXPECT_EQ(renderer.render(app::frame_of(s), 25, status("")), update("\x1b[?25l"));
}

TEST(AnsiText, EveryRowIsDrawnWithItsColours) {
    ScreenSnapshot s = text_screen(80);
    s.cells[0] = 0x1F41;
    const std::string text = app::ansi_text(app::frame_of(s));
    // Each of the 25 rows ends with a newline, the last one included.
    EXPECT_EQ(count(text, "\n"), 25u);
    // 1F41h is the letter A in white on blue. The match must start at position 0, so the colours
    // are set before the first glyph and nothing precedes them.
    EXPECT_EQ(text.rfind("\x1b[0;38;2;255;255;255;48;2;0;0;170mA", 0), 0u);
}

}  // namespace
