// Batch files as a DOS 5 user meets them, AUTOEXEC.BAT at boot, PATH and
// the programs' drive Z:, the devices in COPY, TYPE and redirection, and
// the warm boot.

#include <gtest/gtest.h>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// Types commands at the virtual PC's shell and compares the console text it leaves, down to the
// line ends. For a table row, the files go into a temporary folder that serves as drive C:, a
// VirtualPc is built on that folder, run_shell types the lines, and the output is searched for the
// expected texts in order. The tests after the table set boot or version options before the PC is
// built, since the PC takes its configuration there, or count repeated texts. The warm boot test
// feeds the PC from an input source of its own, which can ask for a restart between two lines.
struct BatchCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::pair<std::string, std::string>> files = {};  // laid on C: first
    // Not only commands: an entry may also be the key PAUSE waits for, the Y, N or F that answers
    // a question, or text for COPY CON.
    std::deque<std::string> lines;
    std::vector<std::string> expected;  // texts the console shows, in order
    // Searched for in the whole output, which includes the echo of the typed lines.
    // NulSwallowsAndGivesNothing therefore looks for "lost" with its line end: the typed "ECHO
    // lost > NUL" contains the bare word.
    std::vector<std::string> absent = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BatchCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

// With echo on, an empty line precedes each prompt that follows a command; after @ECHO OFF the
// lines of the file leave neither prompt nor gap, hence "C:\>t.bat", then "a" directly below. The
// designated initializers must keep the order of the fields. In EndsAtCtrlZ the literal is split
// after \x1A because a hex escape takes every hex digit that follows, and the E and C of ECHO are
// hex digits.
const BatchCase batch_cases[] = {
    {.name = "EchoOnShowsEachLineAtThePrompt",
     .files = {{"T.BAT", "ECHO a\r\nREM nothing\r\nECHO b\r\n"}},
     .lines = {"T"},
     .expected = {"C:\\>T\r\n\r\nC:\\>ECHO a\r\na\r\n\r\nC:\\>REM nothing\r\n\r\nC:\\>ECHO "
                  "b\r\nb\r\n\r\nC:\\>"}},
    {.name = "EchoOffAndTheAtSignThenEchoIsOnAgainAtThePrompt",
     .files = {{"T.BAT", "@ECHO OFF\r\nECHO a\r\nECHO\r\nECHO.\r\nECHO b\r\n"}},
     .lines = {"t.bat", "ECHO"},
     .expected = {"C:\\>t.bat\r\na\r\nECHO is off\r\n\r\nb\r\n\r\nC:\\>", "ECHO is on\r\n"}},
    {.name = "EchoOffAtThePromptHidesThePrompt",
     .lines = {"ECHO OFF", "ECHO quiet", "ECHO ON", "ECHO back"},
     .expected =
         {"C:\\>ECHO OFF\r\nECHO quiet\r\nquiet\r\nECHO ON\r\n\r\nC:\\>ECHO back\r\nback\r\n"}},
    {.name = "ArgumentsAndShift",
     .files = {{"T.BAT", "@ECHO OFF\r\nECHO %0 [%1] [%2] [%3]\r\nSHIFT\r\nECHO %0 [%1]\r\n"}},
     .lines = {"T x,y"},
     .expected = {"T [x] [y] []\r\nx [y]\r\n"}},
    {.name = "GotoJumpsToItsLabelAndAMissingOneEndsTheFile",
     .files = {{"T.BAT",
                "@ECHO OFF\r\nGOTO %1\r\nECHO skipped\r\n:second\r\nECHO at second\r\nGOTO "
                "nowhere\r\nECHO never\r\n"}},
     .lines = {"T SECOND"},
     .expected = {"at second\r\nLabel not found\r\n"},
     .absent = {"skipped", "never"}},
    {.name = "IfErrorlevelIsAtLeast",
     .files = {{"T.BAT",
                "@ECHO OFF\r\nCLAIM 1 > NUL\r\nIF ERRORLEVEL 1 ECHO one or more\r\nIF ERRORLEVEL 2 "
                "ECHO two or more\r\nIF NOT ERRORLEVEL 2 ECHO below two\r\n"}},
     .lines = {"T"},
     .expected = {"one or more\r\nbelow two\r\n"},
     .absent = {"two or more"}},
    {.name = "IfExistAndStrings",
     .files = {{"T.BAT",
                "@ECHO OFF\r\nIF EXIST HERE.TXT ECHO here\r\nIF EXIST *.TXT ECHO pattern\r\nIF "
                "NOT EXIST GONE.TXT ECHO gone\r\nIF EXIST NUL ECHO device\r\nIF \"%1\"==\"\" ECHO "
                "no argument\r\nIF %1==x ECHO x\r\nIF a==A ECHO case\r\n"},
               {"HERE.TXT", "h"}},
     .lines = {"T"},
     // An empty %1 leaves "IF ==x": a syntax error, as in DOS.
     .expected = {"here\r\npattern\r\ngone\r\ndevice\r\nno argument\r\nSyntax error\r\n"},
     .absent = {"case"}},
    {.name = "CallComesBackAndABatchFileNamedWithoutCallDoesNot",
     .files = {{"A.BAT", "@ECHO OFF\r\nCALL B one\r\nECHO back in A\r\nC\r\nECHO never\r\n"},
               {"B.BAT", "ECHO in B with %1\r\n"},
               {"C.BAT", "ECHO in C\r\n"}},
     .lines = {"A"},
     .expected = {"in B with one\r\nback in A\r\nin C\r\n"},
     .absent = {"never"}},
    // Each CALL keeps its caller's place; past 64 nested ones the CALL fails
    // for memory and each caller goes on after it, back to the prompt.
    {.name = "ACallOfItselfWithoutEndStopsForMemory",
     .files = {{"SELF.BAT", "@ECHO OFF\r\nECHO deeper\r\nCALL SELF\r\nECHO back\r\n"}},
     .lines = {"SELF", "ECHO prompt"},
     .expected = {"deeper\r\nInsufficient memory\r\nback\r\n", "C:\\>ECHO prompt\r\nprompt"}},
    {.name = "VariablesFromTheEnvironment",
     .files = {{"T.BAT", "@ECHO OFF\r\nSET WHO=world\r\nECHO hello %WHO% from %PATH%\r\n"}},
     .lines = {"T"},
     .expected = {"hello world from Z:\\\r\n"}},
    // Each line is read from the file when it runs: a line added by the
    // line before runs too, and a file deleted ends there.
    {.name = "ReadFromTheFileLineByLine",
     .files = {{"T.BAT", "@ECHO OFF\r\nECHO ECHO appended >> T.BAT\r\n"},
               {"GONE.BAT", "@ECHO OFF\r\nDEL GONE.BAT\r\nECHO never\r\n"}},
     .lines = {"T", "GONE"},
     .expected = {"appended\r\n", "Batch file missing\r\n"},
     .absent = {"never"}},
    {.name = "EndsAtCtrlZ",
     .files = {{"T.BAT",
                "@ECHO OFF\r\nECHO before\r\n\x1A"
                "ECHO after\r\n"}},
     .lines = {"T"},
     .expected = {"before\r\n"},
     .absent = {"after"}},
    {.name = "PauseWaitsForAKey",
     .files = {{"T.BAT", "@ECHO OFF\r\nPAUSE\r\nECHO after\r\n"}},
     .lines = {"T", "x"},
     .expected = {"Press any key to continue . . .\r\nafter\r\n"}},
    {.name = "CtrlCInPauseEndsTheBatchFilesOnYes",
     .files = {{"A.BAT", "@ECHO OFF\r\nCALL B\r\nECHO never in A\r\n"},
               {"B.BAT", "PAUSE\r\nECHO never in B\r\n"}},
     .lines = {"A", "\x03", "Y"},
     .expected = {"Press any key to continue . . .^C\r\nTerminate batch job (Y/N)? \r\n"
                  "Terminate batch job (Y/N)? Y\r\n"},
     .absent = {"never"}},
    {.name = "CtrlCBetweenLinesGoesOnOnNo",
     .files = {{"T.BAT", "@ECHO OFF\r\nECHO runs\r\n"}},
     .lines = {"T\r\x03", "N"},
     .expected = {"^C\r\nTerminate batch job (Y/N)? \r\nTerminate batch job (Y/N)? N\r\nruns\r\n"}},
    {.name = "PathDecidesWhereABareNameIsFound",
     .lines = {"PATH", "SET PATH=", "CLAIM 1", "PATH", "Z:\\CLAIM 1", "PATH c:\\;z:\\", "PATH",
               "PATH ;", "PATH"},
     .expected = {"PATH=Z:\\\r\n", "C:\\>CLAIM 1\r\nBad command or file name\r\n", "No Path\r\n",
                  "C:\\>Z:\\CLAIM 1\r\nClaim of 0001h", "PATH=C:\\;Z:\\\r\n", "No Path\r\n"}},
    {.name = "TheCurrentDirectoryComesFirst",
     .files = {{"CLAIM.BAT", "@ECHO my claim\r\n"}},
     .lines = {"CLAIM"},
     .expected = {"my claim\r\n"}},
    {.name = "AFileNoProgramIsNotRun",
     .files = {{"NOTES.COM", "just text"}, {"README.TXT", "text"}},
     .lines = {"NOTES", "README.TXT"},
     .expected = {"Bad command or file name\r\n", "Bad command or file name\r\n"}},
    // A write-protected disk: DEL there is a critical error.
    {.name = "ProgramsLieOnDriveZ",
     .lines = {"DIR Z:", "DEL Z:\\KEYS.COM", "F", "DIR Z:KEYS.*"},
     .expected = {" Directory of Z:\\\r\n\r\n", "KEYS     COM         2 03-10-93   6:00a\r\n",
                  "Write protect error writing drive Z\r\nAbort, Retry, Fail?F\r\n",
                  "KEYS     COM"}},
    {.name = "CopyConEndsAtCtrlZ",
     .lines = {"COPY CON NOTE.TXT", "first", "second\x1A", "TYPE NOTE.TXT", "COPY NOTE.TXT CON:"},
     .expected = {"second^Z\r\n        1 file(s) copied\r\n",
                  "C:\\>TYPE NOTE.TXT\r\nfirst\r\nsecond\r\n",
                  "C:\\>COPY NOTE.TXT CON:\r\nfirst\r\nsecond        1 file(s) copied\r\n"}},
    {.name = "NulSwallowsAndGivesNothing",
     .files = {{"A.TXT", "text"}},
     .lines = {"ECHO lost > NUL", "COPY A.TXT NUL", "TYPE NUL", "COPY NUL B.TXT", "DIR"},
     .expected = {"C:\\>COPY A.TXT NUL\r\n        1 file(s) copied\r\n", "C:\\>TYPE NUL\r\n\r\n",
                  "C:\\>COPY NUL B.TXT\r\n        1 file(s) copied", "B        TXT         0",
                  "        2 file(s)"},
     .absent = {"lost\r\n"}},
};

// The plain TESTs further down share this name but not this class. Their suite is ShellBatchFiles,
// the instantiated one is Dos/ShellBatchFiles, so GoogleTest does not see two fixtures in one
// suite.
class ShellBatchFiles : public ::testing::TestWithParam<BatchCase> {};

TEST_P(ShellBatchFiles, ShowWhatTheUserExpects) {
    const BatchCase& bc = GetParam();
    // Declared before the PC so that it is destroyed after it: the PC's drive C: lies in this
    // folder.
    TemporaryFolder c;
    for (const auto& [name, content] : bc.files) {
        c.write(name, content);
    }
    VirtualPc pc(config_on(c));
    const std::string out = run_shell(pc, bc.lines);
    // Fatal, so the search for absent texts runs only on output that already holds what the case
    // expects.
    ASSERT_TRUE(shows_in_order(out, bc.expected));
    for (const std::string& absent : bc.absent) {
        EXPECT_EQ(out.find(absent), std::string::npos) << "shown: " << absent << "\nin:\n" << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Dos, ShellBatchFiles, ::testing::ValuesIn(batch_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// 64 CALLs nest beneath the first file; the 65th fails, once, and every
// file it interrupted finishes.
TEST(ShellBatchFiles, SixtyFourCallsNestAndTheNextFails) {
    TemporaryFolder c;
    c.write("SELF.BAT", "@ECHO OFF\r\nECHO deeper\r\nCALL SELF\r\nECHO back\r\n");
    VirtualPc pc(config_on(c));
    const std::string out = run_shell(pc, {"SELF"});
    // Counts the places where the text starts. The batch file turns echo off in its first line, so
    // its ECHO lines are not shown themselves and each hit is real output.
    const auto count = [&out](const std::string& text) {
        int n = 0;
        for (std::size_t at = out.find(text); at != std::string::npos;
             at = out.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    // One file started from the prompt and 64 started by CALL make 65 that print "deeper". The
    // deepest one gets the single memory message, then all 65 go on to their last line.
    EXPECT_EQ(count("deeper\r\n"), 65);
    EXPECT_EQ(count("back\r\n"), 65);
    EXPECT_EQ(count("Insufficient memory\r\n"), 1);
}

TEST(ShellBoot, AutoexecRunsBeforeTheFirstPromptAndTheCommandLineAfterIt) {
    TemporaryFolder c;
    c.write("AUTOEXEC.BAT", "@ECHO OFF\r\nECHO from autoexec\r\n");
    VirtualPcConfig config = config_on(c);
    config.first_command_line = "ECHO given";
    VirtualPc pc(config);
    // No line is typed here: "ECHO given" comes from the configuration, yet it appears behind the
    // prompt like a typed one.
    const std::string out = run_shell(pc, {});
    // Position 0 means that nothing was shown before the batch file's own output, neither a prompt
    // nor its "@ECHO OFF". The prompt after it shows that echo is on again once the file has
    // ended.
    EXPECT_EQ(out.find("from autoexec\r\n\r\nC:\\>ECHO given\r\ngiven\r\n\r\nC:\\>"), 0u) << out;
}

TEST(ShellBoot, WithoutAutoexecTheFirstPromptComesAtOnce) {
    TemporaryFolder c;
    c.write("AUTOEXEC.BAT", "@ECHO from autoexec\r\n");
    VirtualPcConfig config = config_on(c);
    // The file does exist on the drive, so it is this switch that keeps it from running.
    config.autoexec = false;
    VirtualPc pc(config);
    // Compares the whole output: no empty line comes before the very first prompt, as no command
    // has run yet.
    EXPECT_EQ(run_shell(pc, {}), "C:\\>");
}

// DOS before 3.30 had neither "@" nor CALL: the line with "@" is a bad
// command, and CALL too.
TEST(ShellBatchFiles, BeforeDos330ThereIsNoAtSignNorCall) {
    TemporaryFolder c;
    c.write("T.BAT", "@ECHO OFF\r\nCALL B\r\nECHO end\r\n");
    // B.BAT is there, so the second "Bad command" is about CALL itself and not about a file that
    // cannot be found.
    c.write("B.BAT", "ECHO in B\r\n");
    VirtualPcConfig config = config_on(c);
    config.dos_major = 3;
    config.dos_minor = 20;
    VirtualPc pc(config);
    const std::string out = run_shell(pc, {"T"});
    // As "@ECHO OFF" fails as a command, echo stays on and the remaining lines appear at their
    // prompts.
    EXPECT_NE(out.find("C:\\>@ECHO OFF\r\nBad command or file name\r\n\r\n"
                       "C:\\>CALL B\r\nBad command or file name\r\n\r\nC:\\>ECHO end\r\nend"),
              std::string::npos)
        << out;
}

// Types lines; a line "<restart>" asks for a warm boot instead.
class LinesAndRestarts : public InputSource {
  public:
    // Keeps only a reference to the PC, which must outlive this object.
    LinesAndRestarts(VirtualPc& pc, std::deque<std::string> lines)
        : pc_(pc), lines_(std::move(lines)) {}
    void on_idle(Machine&) override {
        if (lines_.empty()) {
            // Ends the session: run() returns to the test, which then reads the output.
            throw SessionEnded{"done"};
        }
        // A copy, because pop_front destroys the element that front() refers to.
        const std::string line = lines_.front();
        // Taken off before the throw below. A "<restart>" left in the queue would be met again
        // after each boot, and the PC would restart without end.
        lines_.pop_front();
        if (line == "<restart>") {
            throw RestartRequested{};
        }
        pc_.type_line(line);
    }

  private:
    VirtualPc& pc_;
    std::deque<std::string> lines_;
};

TEST(ShellBoot, WarmBootClearsMemoryKeepsTheDrivesAndRunsAutoexecAgain) {
    TemporaryFolder c;
    c.write("AUTOEXEC.BAT", "@ECHO OFF\r\nECHO booted\r\n");
    VirtualPc pc(config_on(c));
    // The first restart comes while COPY CON still waits for its text, the second straight after
    // the boot that follows. What comes after them looks at the state left behind.
    LinesAndRestarts input(pc, {"MEM", "MD SUB", "CD SUB", "SET KEPT=no", "COPY CON NOTE.TXT",
                                "<restart>", "<restart>", "ECHO %KEPT%", "SET", "CD", "MEM"});
    pc.run(input);
    const std::string out = pc.take_output();
    // The first boot and one for each "<restart>".
    EXPECT_EQ(pc.boots(), 3u);
    // AUTOEXEC.BAT ran at each of the three boots; each boot starts at C:\.
    std::size_t count = 0;
    for (std::size_t at = out.find("booted"); at != std::string::npos;
         at = out.find("booted", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 3u) << out;
    // CD SUB took effect before the restarts, so the root shown here comes from the boot.
    EXPECT_NE(out.find("C:\\>CD\r\nC:\\\r\n"), std::string::npos) << out;
    // Searches only from the last boot on, because the typed "SET KEPT=no" is echoed earlier in
    // the output.
    EXPECT_EQ(out.find("KEPT=no", out.rfind("booted")), std::string::npos) << out;
    // The memory is as it was at the first boot, the drive as it was left.
    const std::string first_mem = out.substr(out.find("C:\\>MEM"), 120);
    // The first MEM was typed before the restarts and this one after them. Both texts are cut
    // before " largest", so only the part of the report up to there has to match.
    const std::string last_mem = out.substr(out.rfind("C:\\>MEM"), 120);
    EXPECT_EQ(first_mem.substr(0, first_mem.find(" largest")),
              last_mem.substr(0, last_mem.find(" largest")));
    // The directory made before the restarts is still in the host folder behind drive C:.
    EXPECT_TRUE(std::filesystem::is_directory(c.path() / "SUB"));
    // The COPY broken off by the restart must not leave its file open.
    EXPECT_EQ(pc.dos.open_files().open_count(), 3u);
}

}  // namespace
}  // namespace quorvel_test
