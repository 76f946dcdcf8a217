/*
 * Checks how a session script's text becomes a list of commands or a list of errors. parse() hands
 * app::parse_script two callbacks that decide which key and field names exist, so the tests do not
 * depend on the real tables. A good script is checked command by command, typed text key by key,
 * and bad lines by the message they produce. The limits on numbers, waits and message length are
 * tested at or just beyond their edges.
 */
#include "app/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::PcKey;
using app::ScriptVerb;

// A key name used in a script below must be listed here, or the script fails with "bad key name".
bool known_key(std::string_view name) {
    return name == "Enter" || name == "Esc" || name == "Alt-M" || name == "F1" ||
           name == "Shift-Tab";
}
bool known_field(std::string_view name) {
    return name == "blanked" || name == "hotkey";
}

app::Script parse(std::string_view text) {
    return app::parse_script(text, known_key, known_field);
}

TEST(Script, EveryCommandParses) {
    const app::Script s = parse(
        "# a session\n"
        "\n"
        "type dir<Enter>\n"
        "wait 3 ticks\n"
        "wait 2 s\n"
        "  wait 1 min\n"
        "screen\n"
        "attrs 24\n"
        "cursor\n"
        "video\n"
        "output\n"
        "field blanked\n"
        "block\n"
        "file C:\\QUORVEL\n"
        "beeps\n"
        "exitcode\n"
        "scrolllock on\n"
        "scrolllock off\r\n"
        "vram save\n"
        "vram compare\n"
        "mouse 79 49 7\n"
        "mouse 0 3\n"
        "reboot\n");
    // The message is evaluated only when the check fails, so errors[0] exists whenever it is read.
    ASSERT_TRUE(s.errors.empty()) << s.errors[0];
    // Must stop the test on a mismatch: the loop below indexes verbs, which has 21 entries, by
    // command number.
    ASSERT_EQ(s.commands.size(), 21u);
    const ScriptVerb verbs[] = {
        ScriptVerb::type,   ScriptVerb::wait,     ScriptVerb::wait,       ScriptVerb::wait,
        ScriptVerb::screen, ScriptVerb::attrs,    ScriptVerb::cursor,     ScriptVerb::video,
        ScriptVerb::output, ScriptVerb::field,    ScriptVerb::block,      ScriptVerb::file,
        ScriptVerb::beeps,  ScriptVerb::exitcode, ScriptVerb::scrolllock, ScriptVerb::scrolllock,
        ScriptVerb::vram,   ScriptVerb::vram,     ScriptVerb::mouse,      ScriptVerb::mouse,
        ScriptVerb::reboot};
    for (std::size_t i = 0; i < s.commands.size(); ++i) {
        EXPECT_EQ(s.commands[i].verb, verbs[i]) << i;
    }
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[1].ticks, 3u);
    // Waits are kept in timer ticks, which come about 18.2 times a second: 2 s counts as 36 and
    // one minute as 1093.
    EXPECT_EQ(s.commands[2].ticks, 36u);
    EXPECT_EQ(s.commands[3].ticks, 1093u);
    EXPECT_EQ(s.commands[5].row, 24);
    EXPECT_EQ(s.commands[9].argument, "blanked");
    EXPECT_EQ(s.commands[11].argument, "C:\\QUORVEL");
    EXPECT_TRUE(s.commands[14].on);
    EXPECT_FALSE(s.commands[15].on);
    // The vram commands share the on field with scrolllock: true means save and false means
    // compare.
    EXPECT_TRUE(s.commands[16].on);
    EXPECT_FALSE(s.commands[17].on);
    EXPECT_EQ(s.commands[18].column, 79);
    EXPECT_EQ(s.commands[18].row, 49);
    EXPECT_EQ(s.commands[18].buttons, 7);
    EXPECT_EQ(s.commands[19].buttons, 0) << "without BUTTONS none is held";
}

TEST(Script, TypedTextNamesKeys) {
    // A doubled "<" types one "<", and a ">" without an opening bracket types itself, so "<<x>" is
    // three keys. The value after key: is hexadecimal, here with two or four digits. Characters
    // beyond ASCII are turned into their code page 437 codes: é is 82h and ░ is B0h.
    const struct {
        const char* text;
        std::vector<PcKey> keys;
    } cases[] = {
        {"ab c",
         {PcKey::of_character('a'), PcKey::of_character('b'), PcKey::of_character(' '),
          PcKey::of_character('c')}},
        {"<Alt-M><Esc>", {PcKey::of_name("Alt-M"), PcKey::of_name("Esc")}},
        {"<<x>", {PcKey::of_character('<'), PcKey::of_character('x'), PcKey::of_character('>')}},
        {"<key:3200><key:1b>", {PcKey::of_raw(0x3200), PcKey::of_raw(0x001B)}},
        {"é░", {PcKey::of_character(0x82), PcKey::of_character(0xB0)}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(app::parse_typed_text(c.text, known_key, error), c.keys) << c.text;
        EXPECT_EQ(error, "") << c.text;
    }
    // Spaces after "type " belong to the text.
    const app::Script s = parse("type  x \n");
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].keys.size(), 3u);
}

TEST(Script, ErrorsNameTheLineAndTheProblem) {
    // Each row must give exactly one error that begins with the given text. The largest single
    // wait is 10080 minutes, or 10080 * 1093 = 11017440 ticks, so one tick more is refused. In the
    // last row four weeks and 4320 minutes make 44640 minutes, exactly 31 days, and the sixth line
    // goes over. The euro sign fails because code page 437 has no such character.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"screen\nblank\n", "line 2: unknown command \"blank\""},
        {"type <Enterr>", "line 1: bad key name <Enterr>"},
        {"type <Enter", "line 1: \"<\" without \">\""},
        {"type <key:12345>", "line 1: bad key value <key:12345>"},
        {"type <key:zz>", "line 1: bad key value <key:zz>"},
        {"type €", "line 1: \"€\" is no key"},
        {"type", "line 1: type needs a text"},
        {"\n\nwait 5", "line 3: expected wait N ticks"},
        {"wait five s", "line 1: \"five\" is not a number"},
        {"wait 5 hours", "line 1: unknown unit \"hours\""},
        {"attrs", "line 1: expected attrs ROW"},
        {"attrs 50", "line 1: \"50\" is not a row number"},
        {"field nothing_like_it", "line 1: the resident block has no field \"nothing_like_it\""},
        {"file", "line 1: expected file PATH"},
        {"scrolllock maybe", "line 1: expected scrolllock on or scrolllock off"},
        {"vram", "line 1: expected vram save or vram compare"},
        {"vram compare", "line 1: vram compare needs a vram save before it"},
        {"screen now", "line 1: screen takes nothing after it"},
        {"mouse 5", "line 1: expected mouse COLUMN ROW or mouse COLUMN ROW BUTTONS"},
        {"mouse 1 2 3 4", "line 1: expected mouse COLUMN ROW or mouse COLUMN ROW BUTTONS"},
        {"mouse 80 0", "line 1: \"80\" is not a column number of 0 to 79"},
        {"mouse 0 50", "line 1: \"50\" is not a row number of 0 to 49"},
        {"mouse 0 0 8", "line 1: \"8\" is not a button state of 0 to 7"},
        // Hostile input: messages stay short and readable, time stays bounded.
        {"\x01\x7F\xFF\xC3", "line 1: unknown command \"\\x01\\x7F\\xFF\\xC3\""},
        {"type <F\x1B>", "line 1: bad key name <F\\x1B>"},
        {"wait 10081 min", "line 1: a wait is at most a week"},
        {"wait 11017441 ticks", "line 1: a wait is at most a week"},
        {"wait 10080 min\nwait 10080 min\nwait 10080 min\nwait 10080 min\nwait 4320 min\n"
         "wait 1 min\n",
         "line 6: the waits add up to more than 31 days"},
    };
    for (const auto& c : cases) {
        const app::Script s = parse(c.text);
        ASSERT_EQ(s.errors.size(), 1u) << c.text;
        EXPECT_TRUE(s.errors[0].starts_with(c.error)) << s.errors[0];
    }
    // A very long line is shown cut.
    const std::string long_line(100000, 'x');
    const app::Script cut = parse(long_line);
    ASSERT_EQ(cut.errors.size(), 1u);
    EXPECT_EQ(cut.errors[0], "line 1: unknown command \"" + std::string(40, 'x') + "...\"");
    // Every bad line is reported, not just the first.
    EXPECT_EQ(parse("bad\nscreen\nworse\n").errors.size(), 2u);
}

}  // namespace
