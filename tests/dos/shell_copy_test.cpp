// COPY in the shell: one file, many through wildcards, into a directory,
// through a name pattern, joined with "+", and the refusals, each checked on
// the console and on the host's folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// Types COPY commands at the shell and judges them by the console text and by the files left in
// the host folder. A table drives the ordinary cases, all from the same three starting files; two
// further tests set a file date and a small disk before copying. Contents are read back here as
// raw bytes, and a file that cannot be opened reads as empty text, so a missing copy fails the
// comparison with its expected content.
std::string host_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct CopyCase {
    const char* name;
    std::deque<std::string> lines;
    std::vector<std::string> shown;                 // on the console, in order
    std::map<std::string, std::string> host_files;  // host path -> content afterwards
    // Host paths that must not exist afterwards, not console texts.
    std::vector<std::string> absent = {};
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

// The count is of files written, not read: "COPY *.TXT ALL.DAT" joins alpha and beta into one file
// and reports 1. With no target, "A.TXT + B.TXT" is written to the first source, so A.TXT becomes
// alphabeta and B.TXT stays beta. With a pattern as target the name is carried over, A.TXT to
// A.BAK.
const CopyCase copy_cases[] = {
    {"OneFile",
     {"COPY A.TXT B.TXT"},
     {"C:\\>COPY A.TXT B.TXT\r\n        1 file(s) copied\r\n"},
     {{"B.TXT", "alpha"}, {"A.TXT", "alpha"}}},
    {"WildcardsIntoADirectoryListTheNames",
     {"MD SUB", "COPY *.TXT SUB"},
     {"A.TXT\r\nB.TXT\r\n        2 file(s) copied\r\n"},
     {{"SUB/A.TXT", "alpha"}, {"SUB/B.TXT", "beta"}},
     {"SUB/KEEP.BIN"}},
    {"ThroughANamePattern",
     {"copy *.txt *.bak"},
     {"        2 file(s) copied\r\n"},
     {{"A.BAK", "alpha"}, {"B.BAK", "beta"}}},
    {"JoinedWithPlus",
     {"COPY A.TXT+B.TXT AB.TXT"},
     {"A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n"},
     {{"AB.TXT", "alphabeta"}}},
    {"JoinedOntoTheFirstSource",
     {"COPY A.TXT + B.TXT"},
     {"1 file(s) copied"},
     {{"A.TXT", "alphabeta"}, {"B.TXT", "beta"}}},
    {"ManyToOneNameAreJoined",
     {"COPY *.TXT ALL.DAT"},
     {"1 file(s) copied"},
     {{"ALL.DAT", "alphabeta"}}},
    {"ADirectoryCopiesItsFiles",
     {"MD SUB", "COPY KEEP.BIN SUB", "MD OTHER", "CD OTHER", "COPY ..\\SUB"},
     {"C:\\OTHER>COPY ..\\SUB\r\n..\\SUB\\KEEP.BIN\r\n        1 file(s) copied\r\n"},
     {{"OTHER/KEEP.BIN", "kept"}}},
    {"OntoItselfIsRefused",
     {"COPY A.TXT", "COPY A.TXT .\\A.TXT"},
     {"File cannot be copied onto itself\r\n        0 file(s) copied\r\n",
      "File cannot be copied onto itself\r\n        0 file(s) copied\r\n"},
     {{"A.TXT", "alpha"}}},
    {"MissingSource",
     {"COPY NONE.TXT X.TXT"},
     {"File not found - NONE.TXT\r\n        0 file(s) copied\r\n"},
     {},
     {"X.TXT"}},
    {"NothingToCopy", {"COPY"}, {"Required parameter missing\r\n"}, {}},
};

class ShellCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ShellCopy, CopiesAsDosDoes) {
    const CopyCase& cc = GetParam();
    TemporaryFolder c;
    // The contents differ, so a joined file shows the order of its parts. KEEP.BIN does not match
    // *.TXT and must stay out of the wildcard copies.
    c.write("A.TXT", "alpha");
    c.write("B.TXT", "beta");
    c.write("KEEP.BIN", "kept");
    VirtualPc pc(config_on(c));
    const std::string out = run_shell(pc, cc.lines);
    ASSERT_TRUE(shows_in_order(out, cc.shown));
    for (const auto& [file, content] : cc.host_files) {
        EXPECT_EQ(host_text(c.path() / file), content) << file << "\n" << out;
    }
    for (const std::string& file : cc.absent) {
        EXPECT_FALSE(std::filesystem::exists(c.path() / file)) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Dos, ShellCopy, ::testing::ValuesIn(copy_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A copy keeps the date and time of its source, to DOS's two seconds.
TEST(ShellCopyDates, TheCopyKeepsItsSourcesDate) {
    TemporaryFolder c;
    c.write("OLD.TXT", "old");
    // Access time first, then modification time. It is set after the file is written, as writing
    // would bring the time back to now.
    const timespec when[2] = {{631152000, 0}, {631152000, 0}};  // 1990-01-01 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, (c.path() / "OLD.TXT").c_str(), when, 0), 0);
    VirtualPc pc(config_on(c));
    run_shell(pc, {"COPY OLD.TXT NEW.TXT"});
    struct stat copied {};
    ASSERT_EQ(::stat((c.path() / "NEW.TXT").c_str(), &copied), 0);
    // DOS keeps seconds in steps of two, so an exact match cannot be asked for.
    EXPECT_NEAR(static_cast<double>(copied.st_mtim.tv_sec), 631152000.0, 2.0);
}

// A disk that fills up keeps no half copy.
TEST(ShellCopyDates, AFullDiskKeepsNoHalfCopy) {
    TemporaryFolder c;
    c.write("BIG.DAT", std::string(6000, 'b'));
    VirtualPcConfig config = config_on(c);
    // The source takes 6000 of the 9000 bytes, which leaves at most 3000 for a copy that needs
    // 6000.
    config.drive_capacity_bytes = 9000;
    VirtualPc pc(config);
    const std::string out = run_shell(pc, {"COPY BIG.DAT COPY.DAT"});
    EXPECT_NE(out.find("Insufficient disk space\r\n        0 file(s) copied"), std::string::npos)
        << out;
    // The message alone is not enough: whatever was written before the space ran out must be gone
    // from the host too.
    EXPECT_FALSE(std::filesystem::exists(c.path() / "COPY.DAT"));
}

}  // namespace
}  // namespace quorvel_test
