// The shell's reading of a typed line: redirections, the command word and
// DIR's arguments, each a table of lines as typed.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pc/programs/shell_line.h"

namespace quorvel_test {
using namespace pc;

namespace {

// An empty output or input means that there is no such redirection; bad marks a sign with no file
// name after it.
struct RedirectionCase {
    const char* typed;
    const char* command_line;
    const char* output;
    bool append;
    const char* input;
    bool bad;
};

// The sign and its file name are cut out wherever they stand, and blanks left at the end go too.
// "echo a >one b" keeps the blank before the sign and the one after the name, hence two between a
// and b. With two outputs the last one counts, and text after the name stays part of the command.
const RedirectionCase redirection_cases[] = {
    {.typed = "dir",
     .command_line = "dir",
     .output = "",
     .append = false,
     .input = "",
     .bad = false},
    {.typed = "dir > list.txt",
     .command_line = "dir",
     .output = "list.txt",
     .append = false,
     .input = "",
     .bad = false},
    {.typed = "dir>>log",
     .command_line = "dir",
     .output = "log",
     .append = true,
     .input = "",
     .bad = false},
    {.typed = "sort < in.txt > out.txt",
     .command_line = "sort",
     .output = "out.txt",
     .append = false,
     .input = "in.txt",
     .bad = false},
    {.typed = "echo a >one b",
     .command_line = "echo a  b",
     .output = "one",
     .append = false,
     .input = "",
     .bad = false},
    {.typed = "dir > a > b",
     .command_line = "dir",
     .output = "b",
     .append = false,
     .input = "",
     .bad = false},
    {.typed = "dir >",
     .command_line = "dir",
     .output = "",
     .append = false,
     .input = "",
     .bad = true},
    {.typed = "type <",
     .command_line = "type",
     .output = "",
     .append = false,
     .input = "",
     .bad = true},
};

TEST(TakeRedirections, LeaveTheCommandLineWithoutThem) {
    for (const RedirectionCase& c : redirection_cases) {
        // Adds the typed line to a failure's message, as the loop would otherwise not show which
        // case failed.
        SCOPED_TRACE(c.typed);
        const RedirectedLine r = take_redirections(c.typed);
        EXPECT_EQ(r.command_line, c.command_line);
        EXPECT_EQ(r.redirection.output, c.output);
        EXPECT_EQ(r.redirection.append, c.append);
        EXPECT_EQ(r.redirection.input, c.input);
        EXPECT_EQ(r.redirection.bad, c.bad);
    }
}

// Stands in for the shell's list of commands that may run straight into a path. It compares in
// capitals only, so "cd\\sub" is split only if the word is turned into capitals before this is
// asked.
bool cd_and_echo(std::string_view name) {
    return name == "CD" || name == "ECHO";
}

struct WordCase {
    const char* line;
    const char* command;
    const char* tail;
};

// A backslash or dot ends the word only after an accepted name: "sub\\tool" and "tool.com" stay
// whole, and "cdx.com" shows that starting with CD is not enough. A slash ends the word after DIR
// too, which the predicate doesn't accept. The tail keeps its leading blank or sign, and the
// command the case it was typed in.
const WordCase word_cases[] = {
    {.line = "cd\\sub", .command = "cd", .tail = "\\sub"},
    {.line = "CD..", .command = "CD", .tail = ".."},
    {.line = "echo.", .command = "echo", .tail = "."},
    {.line = "dir/w", .command = "dir", .tail = "/w"},
    {.line = "type a.txt", .command = "type", .tail = " a.txt"},
    {.line = "tool.com x", .command = "tool.com", .tail = " x"},
    {.line = "sub\\tool", .command = "sub\\tool", .tail = ""},
    {.line = "cdx.com", .command = "cdx.com", .tail = ""},
};

TEST(SplitCommandWord, EndsAtABlankOrBeforeAPathAfterTheNamesThatAllowIt) {
    for (const WordCase& c : word_cases) {
        SCOPED_TRACE(c.line);
        const CommandWord w = split_command_word(c.line, &cd_and_echo);
        EXPECT_EQ(w.command, c.command);
        EXPECT_EQ(w.tail, c.tail);
    }
}

struct DirCase {
    const char* arguments;
    bool wide;
    const char* path;
};

// A switch needs no blank before it, so "sub/W" gives the path sub and the wide form. /p is taken
// as a switch but changes neither field, and of two paths the last one counts.
const DirCase dir_cases[] = {
    {.arguments = "", .wide = false, .path = ""},
    {.arguments = "/w", .wide = true, .path = ""},
    {.arguments = "*.txt /p", .wide = false, .path = "*.txt"},
    {.arguments = "sub/W", .wide = true, .path = "sub"},
    {.arguments = "a b", .wide = false, .path = "b"},
};

TEST(ParseDirArguments, FindWideAndThePathWhereverTheSwitchStands) {
    for (const DirCase& c : dir_cases) {
        SCOPED_TRACE(c.arguments);
        const DirArguments d = parse_dir_arguments(c.arguments);
        EXPECT_EQ(d.wide, c.wide);
        EXPECT_EQ(d.path, c.path);
    }
}

// The separator stays with the directory, so the two parts joined give the whole path again. A
// drive alone counts as a directory part, and a plain name has an empty one.
TEST(PathParts, SplitAfterTheLastBackslashOrColon) {
    EXPECT_EQ(directory_part("A:\\SUB\\F.TXT"), "A:\\SUB\\");
    EXPECT_EQ(name_part("A:\\SUB\\F.TXT"), "F.TXT");
    EXPECT_EQ(directory_part("A:F.TXT"), "A:");
    EXPECT_EQ(directory_part("F.TXT"), "");
    EXPECT_EQ(name_part("F.TXT"), "F.TXT");
}

}  // namespace
}  // namespace quorvel_test
