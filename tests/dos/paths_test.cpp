// DOS paths on a drive folder: names are matched case-insensitively in
// their 8.3 form, and no path reaches outside the drive's folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// Runs DOS file functions and shell commands in a virtual PC whose drives are temporary host
// folders, then checks the carry flag, error codes or console text, and in some tests what lies in
// the host folders afterwards. Two tables each feed one parameterised test; the other tests lay
// out links or drives by hand. Host files and links are made and the drive letters set in the
// config before the VirtualPc is built from it. Where the program body is a lambda, it leaves its
// results in captured locals that are checked after the run.
struct PathCase {
    const char* name;
    const char* path;       // created with 3Ch
    const char* host_file;  // where it must land, relative to the drive folder
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase; without it a failing case would be printed as raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// A parent step at the root stays at the root. "SUB\..\..\ESCAPED.TXT" goes down into SUB, back to
// the root, and the second ".." changes nothing, so the file lands directly in the drive folder.
const PathCase escaping_cases[] = {
    {"ParentOfRoot", "..\\ESCAPED.TXT", "ESCAPED.TXT"},
    {"ManyParents", "..\\..\\..\\..\\ESCAPED.TXT", "ESCAPED.TXT"},
    {"AbsoluteParent", "C:\\..\\ESCAPED.TXT", "ESCAPED.TXT"},
    {"ForwardSlashes", "/../../ESCAPED.TXT", "ESCAPED.TXT"},
    {"ParentFromSubdirectory", "SUB\\..\\..\\ESCAPED.TXT", "ESCAPED.TXT"},
    {"DotsStay", "SUB\\.\\.\\ESCAPED.TXT", "SUB/ESCAPED.TXT"},
};

class PathsStayInTheDrive : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathsStayInTheDrive, CreateLandsInsideTheFolder) {
    TemporaryFolder outer;
    // The drive lies one level below the temporary folder, so a path that climbs out by one step
    // would leave its file in outer, where the test can look for it.
    const auto drive = outer.path() / "drive";
    std::filesystem::create_directories(drive / "SUB");
    VirtualPcConfig config;
    config.drives['C'] = drive;
    VirtualPc pc(config);
    // Starts as a failure, so a program body that never runs cannot pass.
    bool carry = true;
    run_in_program(
        pc, [&](ProgramContext& c) { carry = path_call(c, 0x3C00, GetParam().path).carry(); });
    EXPECT_FALSE(carry);
    // Both checks are needed: with "ManyParents" an escape could land above outer, where the
    // second one does not look, but the file would then be absent from the drive.
    EXPECT_TRUE(std::filesystem::exists(drive / GetParam().host_file));
    EXPECT_FALSE(std::filesystem::exists(outer.path() / "ESCAPED.TXT"));
}

// The generator turns each name into part of the test's name, so the names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dos, PathsStayInTheDrive, ::testing::ValuesIn(escaping_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Paths, LinksOutOfTheDriveAreNotFollowed) {
    TemporaryFolder outer;
    const auto drive = outer.path() / "drive";
    std::filesystem::create_directories(drive / "INSIDE");
    outer.write("secret.txt", "secret");
    outer.write("drive/INSIDE/REAL.TXT", "real");
    std::filesystem::create_symlink(outer.path() / "secret.txt", drive / "LEAK.TXT");
    // UP leads to the folder that holds both secret.txt and the drive itself; if it were followed,
    // UP\SECRET.TXT would match secret.txt without regard to case.
    std::filesystem::create_directory_symlink(outer.path(), drive / "UP");
    // The target is inside the drive, so what counts is where a link leads, not that it is a link.
    std::filesystem::create_symlink(drive / "INSIDE" / "REAL.TXT", drive / "ALIAS.TXT");
    VirtualPcConfig config;
    config.drives['C'] = drive;
    VirtualPc pc(config);
    platform::Registers leak, up, alias, create_through_link;
    run_in_program(pc, [&](ProgramContext& c) {
        leak = path_call(c, 0x3D00, "LEAK.TXT");
        up = path_call(c, 0x3D00, "UP\\SECRET.TXT");
        alias = path_call(c, 0x3D00, "ALIAS.TXT");
        create_through_link = path_call(c, 0x3C00, "UP\\NEW.TXT");
    });
    EXPECT_TRUE(leak.carry());
    // The codes differ by where the link stands in the path: as the last name it is a file not
    // found (2), as a directory on the way it is a path not found (3).
    EXPECT_EQ(leak.ax, 2);
    EXPECT_TRUE(up.carry());
    EXPECT_EQ(up.ax, 3);
    EXPECT_FALSE(alias.carry());  // a link within the drive is fine
    EXPECT_TRUE(create_through_link.carry());
    EXPECT_FALSE(std::filesystem::exists(outer.path() / "NEW.TXT"));
}

// A link that leads nowhere inside the drive (out of it, or dangling) is
// not there for any function: DIR does not list it, DEL does not find it,
// and REN cannot put a file in its place.
TEST(Paths, HiddenLinksAreNotFoundByAnyFunction) {
    TemporaryFolder outer;
    const auto drive = outer.path() / "drive";
    std::filesystem::create_directories(drive);
    outer.write("drive/REAL.TXT", "real");
    // The target does not exist, so a redirection that followed this link would create missing.txt
    // outside the drive; the last check looks for that.
    std::filesystem::create_symlink(outer.path() / "missing.txt", drive / "GONE.TXT");
    std::filesystem::create_symlink(drive / "MISSING.TXT", drive / "DANGLING.TXT");
    outer.write("secret.txt", "secret");
    std::filesystem::create_symlink(outer.path() / "secret.txt", drive / "LEAK.TXT");
    VirtualPcConfig config;
    config.drives['C'] = drive;
    VirtualPc pc(config);
    const std::string out =
        run_shell(pc, {"DIR", "DEL GONE.TXT", "DEL DANGLING.TXT", "REN REAL.TXT LEAK.TXT",
                       "REN REAL.TXT GONE.TXT", "ECHO x>GONE.TXT"});
    // Only the text before the echoed DEL is the listing. The later commands repeat the hidden
    // names on the console and would spoil the searches for their absence.
    const std::string listing = out.substr(0, out.find("DEL GONE.TXT"));
    EXPECT_NE(listing.find("REAL     TXT"), std::string::npos) << out;
    EXPECT_EQ(listing.find("GONE"), std::string::npos) << out;
    EXPECT_EQ(listing.find("LEAK"), std::string::npos) << out;
    EXPECT_EQ(listing.find("DANGLING"), std::string::npos) << out;
    EXPECT_NE(listing.find("1 file(s)"), std::string::npos) << out;
    EXPECT_NE(out.find("DEL GONE.TXT\r\nFile not found"), std::string::npos) << out;
    EXPECT_NE(out.find("DEL DANGLING.TXT\r\nFile not found"), std::string::npos) << out;
    EXPECT_NE(out.find("REN REAL.TXT LEAK.TXT\r\nDuplicate file name or file not found"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("REN REAL.TXT GONE.TXT\r\nDuplicate file name or file not found"),
              std::string::npos)
        << out;
    // is_symlink looks at the link itself; exists would follow it and answer false for a dangling
    // link even if the link were still there.
    EXPECT_TRUE(std::filesystem::is_symlink(drive / "GONE.TXT"));
    EXPECT_TRUE(std::filesystem::is_symlink(drive / "DANGLING.TXT"));
    EXPECT_EQ(std::filesystem::read_symlink(drive / "LEAK.TXT"), outer.path() / "secret.txt");
    EXPECT_TRUE(std::filesystem::exists(drive / "REAL.TXT"));
    EXPECT_FALSE(std::filesystem::exists(outer.path() / "missing.txt"));
}

struct NameCase {
    const char* name;
    const char* host_file;
    const char* dos_path;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// Names are cut to eight and three characters: LONGFILENAME.TEXT becomes LONGFILE.TEX, which is
// the file on the host.
const NameCase name_cases[] = {
    {"LowerCaseHost", "readme.txt", "README.TXT"},
    {"MixedCaseAsked", "README.TXT", "ReadMe.Txt"},
    {"TrailingDotMeansNoExtension", "QUORVEL", "QUORVEL."},
    {"LongNameIsCut", "LONGFILE.TEX", "LONGFILENAME.TEXT"},
    {"InSubdirectory", "Sub/Deep/a.b", "sub\\DEEP\\A.B"},
    {"SlashSeparators", "Sub/Deep/a.b", "/SUB/DEEP/A.B"},
};

class NameMatching : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameMatching, OpensTheHostFile) {
    TemporaryFolder c;
    c.write(GetParam().host_file, "content");
    VirtualPc pc(config_on(c));
    bool carry = true;
    run_in_program(pc, [&](ProgramContext& context) {
        carry = path_call(context, 0x3D00, GetParam().dos_path).carry();
    });
    EXPECT_FALSE(carry);
}

INSTANTIATE_TEST_SUITE_P(Dos, NameMatching, ::testing::ValuesIn(name_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Paths, HostNamesThatAreNoDosNamesAreNotShown) {
    TemporaryFolder c;
    c.write("a-very-long-host-name.txt", "x");
    VirtualPc pc(config_on(c));
    platform::Registers r;
    // Find first (4Eh) with attribute 10h takes in directories too, so nothing at all matches: the
    // long name is not offered in a shortened form either. Error 18 is "no more files".
    run_in_program(pc,
                   [&](ProgramContext& context) { r = path_call(context, 0x4E00, "*.*", 0x10); });
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 18);
}

TEST(Paths, CurrentDirectoryIsPerDrive) {
    TemporaryFolder c;
    TemporaryFolder d;
    std::filesystem::create_directory(c.path() / "CSUB");
    std::filesystem::create_directory(d.path() / "DSUB");
    d.write("DSUB/FILE.TXT", "x");
    VirtualPcConfig config = config_on(c);
    config.drives['D'] = d.path();
    VirtualPc pc(config);
    std::string c_dir, d_dir;
    bool opened = false;
    run_in_program(pc, [&](ProgramContext& context) {
        path_call(context, 0x3B00, "CSUB");
        // Changes the directory of D: while C: stays the current drive. "D:FILE.TXT" has no
        // leading backslash, so it opens only if it is looked up in DSUB.
        path_call(context, 0x3B00, "D:DSUB");
        opened = !path_call(context, 0x3D00, "D:FILE.TXT").carry();
        // Function 47h counts drives from 1 for A:, with 0 for the current one, so 3 is C: and 4
        // is D:. It writes the path to DS:SI without drive letter or leading backslash, hence the
        // plain "CSUB" expected below.
        for (auto [drive, out] : {std::pair<std::uint8_t, std::string*>{3, &c_dir}, {4, &d_dir}}) {
            platform::Registers r;
            r.ax = 0x4700;
            r.dx = drive;
            r.ds = context.own_segment();
            r.si = ProgramContext::path_b;
            context.dos(r);
            *out = context.get_string(ProgramContext::path_b);
        }
    });
    EXPECT_EQ(c_dir, "CSUB");
    EXPECT_EQ(d_dir, "DSUB");
    EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace quorvel_test
