/*
 * Drives the front end's key handling without a terminal or a PC: keys go one by one into
 * FrontEndCommands::take, which returns what the session is asked to do and keeps the prefix,
 * prompt, help and message state between calls. Because of that state the order of the keys
 * matters, and each test starts with a new object. The table checks the state after a whole
 * sequence, the message test checks it between keys, and the last test covers the home folder in
 * typed paths.
 */
#include "app/front_end_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel_test {
namespace {

using app::Command;
using app::FrontEndCommands;
using app::PcKey;

const PcKey prefix = PcKey::of_name(std::string(app::prefix_key_name));
const PcKey enter = PcKey::of_name("Enter");
const PcKey esc = PcKey::of_name("Esc");
const PcKey backspace = PcKey::of_name("Backspace");

PcKey ch(char c) {
    return PcKey::of_character(static_cast<std::uint8_t>(c));
}

// One row of the table: a key sequence and the complete state expected after it. A field left out
// of a row is still checked, against its default, so a row also proves that nothing else was
// switched on.
struct KeysCase {
    // Used as the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* name;
    std::vector<PcKey> keys;
    Command last;  // what the last key asks of the session
    bool prefix_pending = false;
    bool prompting = false;
    bool help_shown = false;
    // The text stays after the prompt closes: Enter leaves "ab" and Esc leaves "a". Only a new
    // prompt empties it.
    std::string prompt_text = {};
};

class FrontEndKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(FrontEndKeys, LastKeyAsksAndLeavesTheState) {
    const KeysCase& c = GetParam();
    FrontEndCommands commands;
    Command last;
    for (const PcKey& key : c.keys) {
        // Each result replaces the one before, so what earlier keys asked for is not checked; a
        // row shows their effect only through the state they leave.
        last = commands.take(key);
    }
    EXPECT_EQ(last.kind, c.last.kind);
    EXPECT_EQ(last.path, c.last.path);
    EXPECT_EQ(commands.prefix_pending(), c.prefix_pending);
    EXPECT_EQ(commands.prompting(), c.prompting);
    EXPECT_EQ(commands.help_shown(), c.help_shown);
    EXPECT_EQ(commands.prompt_text(), c.prompt_text);
}

// An empty last means that the key asks nothing of the session, either because it was used up
// here, as in the prompt or the help, or because it has no meaning after the prefix. In
// a_key_only_closes_the_help the final a is such a key: it does not reach the PC as it would with
// no help shown.
INSTANTIATE_TEST_SUITE_P(
    Table, FrontEndKeys,
    ::testing::Values(
        KeysCase{.name = "ordinary_key_goes_to_the_pc",
                 .keys = {ch('a')},
                 .last = {Command::Kind::key_to_pc, {}}},
        KeysCase{.name = "prefix_waits_for_a_letter",
                 .keys = {prefix},
                 .last = {},
                 .prefix_pending = true},
        KeysCase{.name = "prefix_twice_gives_the_pc_the_prefix_key",
                 .keys = {prefix, prefix},
                 .last = {Command::Kind::prefix_key_to_pc, {}}},
        KeysCase{.name = "scroll_lock_in_either_case",
                 .keys = {prefix, ch('S')},
                 .last = {Command::Kind::toggle_scroll_lock, {}}},
        KeysCase{.name = "faster", .keys = {prefix, ch('f')}, .last = {Command::Kind::faster, {}}},
        KeysCase{
            .name = "dump", .keys = {prefix, ch('d')}, .last = {Command::Kind::dump_screen, {}}},
        KeysCase{.name = "quit", .keys = {prefix, ch('q')}, .last = {Command::Kind::quit, {}}},
        KeysCase{.name = "unknown_letter_leaves_the_prefix", .keys = {prefix, ch('x')}, .last = {}},
        KeysCase{.name = "help_shows", .keys = {prefix, ch('?')}, .last = {}, .help_shown = true},
        KeysCase{
            .name = "a_key_only_closes_the_help", .keys = {prefix, ch('h'), ch('a')}, .last = {}},
        KeysCase{.name = "prompt_collects_the_path",
                 .keys = {prefix, ch('p'), ch('a'), ch('b')},
                 .last = {},
                 .prompting = true,
                 .prompt_text = "ab"},
        KeysCase{.name = "prompt_takes_the_prefix_key_as_nothing",
                 .keys = {prefix, ch('p'), ch('a'), prefix},
                 .last = {},
                 .prompting = true,
                 .prompt_text = "a"},
        KeysCase{.name = "enter_pastes_the_path",
                 .keys = {prefix, ch('p'), ch('a'), ch('b'), enter},
                 .last = {Command::Kind::paste, "ab"},
                 .prompt_text = "ab"},
        // CP437 82h is é, two bytes in UTF-8: one Backspace takes both.
        KeysCase{.name = "backspace_takes_a_whole_character",
                 .keys = {prefix, ch('p'), ch('a'), PcKey::of_character(0x82), backspace, enter},
                 .last = {Command::Kind::paste, "a"},
                 .prompt_text = "a"},
        KeysCase{.name = "backspace_on_an_empty_prompt_stays",
                 .keys = {prefix, ch('p'), backspace},
                 .last = {},
                 .prompting = true},
        KeysCase{.name = "esc_cancels_the_prompt",
                 .keys = {prefix, ch('p'), ch('a'), esc},
                 .last = {},
                 .prompt_text = "a"},
        KeysCase{.name = "a_new_prompt_starts_empty",
                 .keys = {prefix, ch('p'), ch('a'), esc, prefix, ch('p')},
                 .last = {},
                 .prompting = true}),
    [](const ::testing::TestParamInfo<KeysCase>& row) { return std::string(row.param.name); });

// A message stays until a command or Esc at the prompt takes it away; keys
// the PC gets leave it to the session, which clears it once the key is sent.
TEST(FrontEndMessage, ACommandOrEscClearsIt) {
    FrontEndCommands commands;
    commands.set_message("pasting 3 keys from a");
    // An ordinary key is passed on to the PC, so take leaves the message alone.
    commands.take(ch('a'));
    EXPECT_EQ(commands.message(), "pasting 3 keys from a");
    // The prefix by itself is not a command yet; the message goes with the letter that follows.
    commands.take(prefix);
    EXPECT_EQ(commands.message(), "pasting 3 keys from a");
    commands.take(ch('s'));
    EXPECT_EQ(commands.message(), "");

    commands.set_message("screen saved");
    commands.take(prefix);
    commands.take(ch('p'));
    commands.take(ch('x'));
    EXPECT_EQ(commands.message(), "");  // the prefix's letter took it already
    // The prompt opened by p above is still open, so y is added to the path and is no command. Esc
    // then closes the prompt and clears the message.
    commands.set_message("kept while typing");
    commands.take(ch('y'));
    EXPECT_EQ(commands.message(), "kept while typing");
    commands.take(esc);
    EXPECT_EQ(commands.message(), "");
}

// Only a tilde that is the whole text or stands before a slash is replaced: with /home/u,
// ~/notes.txt becomes /home/u/notes.txt. In ~other a shell would look up another user's folder;
// here the text stays as typed, as does a tilde further on.
TEST(ExpandHome, TurnsALeadingTildeIntoTheHomeFolderAsAShellWould) {
    struct Case {
        const char* typed;
        const char* home;
        const char* expected;
    };
    // A null or empty home also leaves the text unchanged; putting in an empty one would turn
    // ~/notes.txt into /notes.txt, a path at the root.
    const Case cases[] = {
        {"~/notes.txt", "/home/u", "/home/u/notes.txt"},
        {"~", "/home/u", "/home/u"},
        {"~other/notes.txt", "/home/u", "~other/notes.txt"},
        {"notes~.txt", "/home/u", "notes~.txt"},
        {"/tmp/~/x", "/home/u", "/tmp/~/x"},
        {"~/notes.txt", nullptr, "~/notes.txt"},
        {"~/notes.txt", "", "~/notes.txt"},
        {"", "/home/u", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::expand_home(c.typed, c.home), c.expected) << c.typed;
    }
}

}  // namespace
}  // namespace quorvel_test
