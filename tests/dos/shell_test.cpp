// The command shell as a user meets it: built-in commands, programs by
// name, redirection of standard output, and the exit code of the last
// program.

#include <gtest/gtest.h>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// Boots a virtual PC whose drive C is a temporary host folder, types lines at its shell and judges
// the captured console text. A table supplies the cases that console text alone can settle: each
// row fills the folder, names the lines to type and lists the texts that must appear in order. The
// separate tests after it cover what the console cannot show, such as the contents of redirected
// files, open handles, a program's command tail and the reason a session ended. Those that need a
// program of their own register it with the PC before the shell runs.
struct ShellCase {
    const char* name;
    std::deque<std::string> lines;
    std::vector<std::string> expected;  // texts the console shows, in order
    std::function<void(TemporaryFolder&)> prepare = {};
};

// GoogleTest finds this overload through the argument's type and prints a failing row by its name
// instead of dumping the bytes of the struct.
void PrintTo(const ShellCase& c, std::ostream* os) {
    *os << c.name;
}

const ShellCase shell_cases[] = {
    {"Echo", {"ECHO hello world"}, {"C:\\>ECHO hello world\r\nhello world\r\n\r\nC:\\>"}},
    {"EchoAlone", {"echo"}, {"ECHO is on\r\n"}},
    {"Version", {"VER"}, {"DOS Version 5.00\r\n"}},
    {"UnknownName", {"FROBNICATE now"}, {"Bad command or file name\r\n"}},
    {"MakeAndChangeDirectory",
     {"MD SUB", "CD SUB", "CD", "CD ..", "RD SUB", "CD SUB"},
     {"C:\\SUB>CD\r\nC:\\SUB\r\n", "C:\\SUB>CD ..", "C:\\>RD SUB", "Invalid directory\r\n"}},
    {"ChangeDirectoryWithoutBlank", {"MD SUB", "CD\\SUB", "CD.."}, {"C:\\SUB>", "C:\\>"}},
    {"TypeShowsTheFile",
     {"TYPE NOTE.TXT"},
     {"line one\r\nline two\r\n"},
     [](TemporaryFolder& f) { f.write("NOTE.TXT", "line one\r\nline two\r\n\x1Ahidden"); }},
    {"TypeMissingFile", {"TYPE NONE.TXT"}, {"File not found\r\n"}},
    {"DirListsFilesAndDirectories",
     {"DIR"},
     {" Volume in drive C has no label\r\n Directory of C:\\\r\n\r\n", "NOTE     TXT",
      "SUB          <DIR>", "        1 file(s)              5 bytes\r\n", " bytes free\r\n"},
     [](TemporaryFolder& f) {
         // The five characters give the "5 bytes" of the expected summary line, and the count of
         // one file there shows that SUB is listed but not counted.
         f.write("NOTE.TXT", "12345");
         std::filesystem::create_directory(f.path() / "SUB");
     }},
    {"DirOfMissingFile", {"DIR NOPE.TXT"}, {"File not found\r\n"}},
    {"DeleteWithWildcard",
     {"DEL *.TXT", "DIR"},
     {"KEEP     BIN"},
     [](TemporaryFolder& f) {
         f.write("A.TXT", "a");
         f.write("B.TXT", "b");
         f.write("KEEP.BIN", "k");
     }},
    {"DeleteAllAsksFirstAndNoKeepsTheFiles",
     {"DEL *.*", "N", "DEL SUB", "x", "n", "DIR", "DIR SUB"},
     {"C:\\>DEL *.*\r\nAll files in directory will be deleted!\r\nAre you sure "
      "(Y/N)?N\r\n\r\nC:\\>",
      "Are you sure (Y/N)?x\r\nAll files in directory will be deleted!\r\nAre you sure (Y/N)?n",
      "A        TXT", "B        TXT"},
     [](TemporaryFolder& f) {
         // One file in the root and one in SUB, because both DEL *.* and DEL SUB must ask first.
         // The answer "x" is neither yes nor no and brings the question again; the small "n" then
         // counts as no, so both files must still be listed.
         f.write("A.TXT", "a");
         f.write("SUB/B.TXT", "b");
     }},
    {"DeleteAllWithYes",
     {"DEL SUB", "Y", "DIR SUB"},
     {"Are you sure (Y/N)?Y\r\n", "        0 file(s)"},
     [](TemporaryFolder& f) { f.write("SUB/B.TXT", "b"); }},
    {"FailedRedirectionLeavesABlankLineBeforeThePrompt",
     {"ECHO x > NOWHERE\\X.TXT"},
     {"File creation error\r\n\r\nC:\\>"}},
    {"Rename",
     {"REN OLD.TXT NEW.TXT", "TYPE NEW.TXT", "REN NONE.TXT X.TXT"},
     {"content", "Duplicate file name or file not found\r\n"},
     [](TemporaryFolder& f) { f.write("OLD.TXT", "content"); }},
    {"DateShowsTheClock",
     {"DATE", ""},
     {"Current date is Tue 06-15-1993\r\nEnter new date (mm-dd-yy): "}},
    {"DateIsSet", {"DATE 12-24-94", "DATE", ""}, {"Current date is Sat 12-24-1994"}},
    {"BadDateAsksAgain", {"DATE 13-45-94", ""}, {"Invalid date\r\nCurrent date is"}},
    {"TimeShowsTheClock", {"TIME", ""}, {"Current time is 12:00:0", "p\r\nEnter new time: "}},
    {"TimeIsSet", {"TIME 9:15", "TIME", ""}, {"Current time is  9:15:0", "a\r\n"}},
    {"ModeMonoOnColourAdapter", {"MODE MONO"}, {"Invalid parameter - MONO\r\n"}},
    {"ModeRowsThatNoTextModeHas", {"MODE CO80,60"}, {"Invalid parameter - 60\r\n"}},
    {"ModeConWithoutLinesOrCols", {"MODE CON"}, {"Required parameter missing\r\n"}},
    {"ErrorlevelOfAFailedProgram", {"CLAIM 1", "ERRORLEVEL"}, {"ERRORLEVEL 1\r\n"}},
    {"ErrorlevelStartsAtZero", {"ERRORLEVEL"}, {"ERRORLEVEL 0\r\n"}},
    {"DriveChange", {"D:"}, {"Invalid drive name\r\n"}},
    {"ClsPutsThePromptOnTheTopRow", {"CLS"}, {"C:\\>CLS\r\nC:\\>"}},
    {"SetListsTheEnvironment",
     {"SET"},
     {"C:\\>SET\r\nCOMSPEC=Z:\\COMMAND.COM\r\nPATH=Z:\\\r\nPROMPT=$P$G\r\n\r\n"}},
    {"SetAddsChangesAndRemoves",
     {"SET greeting=hello there", "SET PATH=C:\\BIN", "SET PROMPT=", "SET"},
     {"C:\\>SET\r\nCOMSPEC=Z:\\COMMAND.COM\r\nGREETING=hello there\r\nPATH=C:\\BIN\r\n\r\n"}},
    {"SetWithoutEqualsIsASyntaxError", {"SET NAME"}, {"Syntax error\r\n"}},
    {"SetBeyondTheEnvironmentsRoom",
     {"SET A=" + std::string(100, 'a'), "SET B=" + std::string(100, 'b'),
      "SET C=" + std::string(100, 'c'), "SET D=" + std::string(100, 'd'),
      "SET E=" + std::string(100, 'e'), "SET"},
     {"Out of environment space\r\n", "D=dddd"}},
    {"MemShowsTheMemoryForPrograms",
     {"MEM"},
     {"C:\\>MEM\r\n\r\n    655360 bytes total conventional memory\r\n",
      " largest executable program size\r\n"}},
    {"OutputToAFile",
     {"ECHO into the file > OUT.TXT", "TYPE OUT.TXT"},
     {"C:\\>TYPE OUT.TXT\r\ninto the file\r\n"}},
};

class ShellCommands : public ::testing::TestWithParam<ShellCase> {};

TEST_P(ShellCommands, ShowWhatTheUserExpects) {
    const ShellCase& sc = GetParam();
    TemporaryFolder c;
    // Rows without a preparation hold an empty std::function, and calling that would throw.
    if (sc.prepare) {
        sc.prepare(c);
    }
    // The folder is declared before the PC, so it is destroyed after it and drive C exists for as
    // long as the PC does. It is also filled before the PC is built.
    VirtualPc pc(config_on(c));
    const std::string out = run_shell(pc, sc.lines);
    ASSERT_TRUE(shows_in_order(out, sc.expected));
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Dos, ShellCommands, ::testing::ValuesIn(shell_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A drive larger than DOS 5 can hold shows the most it can: 65524 clusters
// of 32 KiB free.
TEST(ShellDir, FreeSpaceIsCappedAsDos5ShowsIt) {
    TemporaryFolder c;
    c.write("A.TXT", "a");
    VirtualPcConfig config = config_on(c);
    // Far above the cap, so the figure DIR prints must come from the limit and not from the
    // configured capacity.
    config.drive_capacity_bytes = 100'000'000'000ull;
    VirtualPc pc(config);
    const std::string out = run_shell(pc, {"DIR"});
    // 65524 clusters of 32768 bytes are 2,147,090,432 bytes.
    EXPECT_NE(out.find("2,147,090,432 bytes free"), std::string::npos) << out;
}

TEST(ShellRedirection, OutputGoesToTheFileAndNotTheScreen) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    const std::string out =
        run_shell(pc, {"ECHO first > LOG.TXT", "ECHO second >> LOG.TXT", "VER > VER.TXT"});
    // The first line creates the file with > and the second appends with >>, so both texts must be
    // there in that order.
    EXPECT_EQ(c.read("LOG.TXT"), "first\r\nsecond\r\n");
    EXPECT_NE(c.read("VER.TXT").find("DOS Version 5.00"), std::string::npos);
    // The typed command is echoed on the screen too, but there "second" is followed by " >>
    // LOG.TXT". Only the command's own output would put the line end directly after the word, so
    // the search includes it.
    EXPECT_EQ(out.find("second\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("DOS Version"), std::string::npos) << out;
}

TEST(ShellRedirection, ProgramOutputIsRedirectedToo) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    ProgramDefinition hello;
    hello.name = "HELLO";
    hello.minimum_bytes = ProgramContext::memory_bytes;
    Machine& m = pc.machine;
    // The entry holds a reference to the PC's machine, so it may only run while that PC exists.
    hello.entry = [&m] {
        ProgramContext context(m);
        // Function 09h prints up to the dollar sign and leaves the sign itself out, which is why
        // the file is later compared without it.
        context.put_string(ProgramContext::text_buffer, "hello from a program$");
        platform::Registers r;
        r.ax = 0x0900;
        r.ds = context.own_segment();
        r.dx = ProgramContext::text_buffer;
        context.dos(r);
        // The exit code travels from here through the shell to the ERRORLEVEL command on the next
        // typed line, which is not redirected and so answers on the console.
        context.exit(7);
    };
    pc.register_program(hello);
    const std::string out = run_shell(pc, {"HELLO > OUT.TXT", "ERRORLEVEL"});
    EXPECT_EQ(c.read("OUT.TXT"), "hello from a program");
    EXPECT_NE(out.find("ERRORLEVEL 7"), std::string::npos);
    // All handles are closed again: only the devices stay open.
    EXPECT_EQ(pc.dos.open_files().open_count(), 3u);
}

TEST(ShellRedirection, ToAReadOnlyFileIsRefused) {
    TemporaryFolder c;
    c.write("RO.TXT", "keep");
    // Replaces the host file's permissions with read alone, so that opening it for writing has to
    // fail.
    std::filesystem::permissions(c.path() / "RO.TXT", std::filesystem::perms::owner_read);
    VirtualPc pc(config_on(c));
    const std::string out = run_shell(pc, {"ECHO lost > RO.TXT"});
    EXPECT_NE(out.find("Access denied"), std::string::npos) << out;
    // The old contents must survive, so the refusal has to come before anything truncates the
    // file.
    EXPECT_EQ(c.read("RO.TXT"), "keep");
}

TEST(Shell, ProgramGetsTheRestOfTheLineAsItsTail) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    // Declared outside the entry because the program's own context is gone by the time the test
    // compares the tail.
    std::string tail;
    Machine& m = pc.machine;
    ProgramDefinition probe;
    probe.name = "PROBE";
    probe.minimum_bytes = ProgramContext::memory_bytes;
    probe.entry = [&] {
        ProgramContext context(m);
        tail = context.command_tail();
        context.exit(0);
    };
    pc.register_program(probe);
    // The name is typed in small letters with an extension and still has to find PROBE. The shell
    // removes the redirection and the blank before it from the tail, but keeps the blank that
    // follows the program's name.
    run_shell(pc, {"probe.com T2 BM > NUL"});
    EXPECT_EQ(tail, " T2 BM");
}

TEST(Shell, ExitEndsTheSession) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    TypedLines input(pc, {"EXIT"});
    EXPECT_EQ(pc.run(input), SessionEnd::shell_exited);
    // The shell is itself a program, so a count of zero means that it too has been taken down.
    EXPECT_EQ(pc.dos.programs_running(), 0u);
}

TEST(Shell, SessionEndedFromTheInputSourceIsCaught) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    EndAtOnce input;
    EXPECT_EQ(pc.run(input), SessionEnd::session_ended);
    EXPECT_EQ(pc.end_reason(), "end");
    // The session ends while the shell is waiting for input, and the in-DOS count must be back at
    // zero afterwards, or DOS would still look busy to whoever asks.
    EXPECT_EQ(pc.dos.indos(), 0);
    // The PC can boot again.
    TypedLines again(pc, {"EXIT"});
    EXPECT_EQ(pc.run(again), SessionEnd::shell_exited);
}

}  // namespace
}  // namespace quorvel_test
