/*
 * Turns argument lists into options and checks every resulting field, or the wording of the
 * refusal. Each list goes through parse(), which hands it to app::parse_options; the result
 * carries either a set of options or an error text, so a test looks at has_value() before it reads
 * a field. The clock parser, the help and version texts and the default drive folder are called
 * directly, as they need no argument list. No test leaves state behind for another, so they can
 * run in any order.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Takes a vector so that a test can write its arguments as a braced list. The views point at
// string literals, which live for the whole run, so nothing in the result can dangle once this
// vector is gone.
app::ParsedOptions parse(std::vector<std::string_view> arguments) {
    return app::parse_options(arguments);
}

TEST(Options, DefaultsWithoutArguments) {
    const auto parsed = parse({});
    ASSERT_TRUE(parsed.options.has_value());
    const app::Options& o = *parsed.options;
    EXPECT_EQ(o.adapter, app::AdapterChoice::vga);
    EXPECT_EQ(o.dos_major, 5);
    EXPECT_EQ(o.dos_minor, 0);
    EXPECT_FALSE(o.clock.has_value());
    EXPECT_TRUE(o.drives.empty());
    EXPECT_EQ(o.speed, 1.0);
    EXPECT_FALSE(o.script.has_value());
    EXPECT_EQ(o.command_line, "");
    EXPECT_FALSE(o.quiet);
    EXPECT_TRUE(o.upper_memory);
    EXPECT_TRUE(o.extended_memory);
    EXPECT_TRUE(o.mouse);
    EXPECT_TRUE(o.autoexec);
    EXPECT_TRUE(o.vbe);
    // One bit for each state: 01h standby, 02h suspend and 04h off add up to 07h. Reduced-on, 08h,
    // has to be asked for with --dpms.
    EXPECT_EQ(o.monitor_power_states, std::optional<std::uint8_t>(0x07));
}

TEST(Options, EveryOptionInBothForms) {
    const auto parsed = parse({"--adapter", "mono", "--dos=3.30", "--clock", "2026-01-05 09:00:00",
                               "--drive", "c=/tmp/c", "--drive=D:/tmp/d", "--speed", "2.5",
                               "--script", "-", "--", "QUORVEL", "T1"});
    // D:/tmp/d lacks the "=": it is refused.
    EXPECT_FALSE(parsed.options.has_value());

    // The same arguments with the second drive put right, plus the switches that take no value.
    // Values come both as the next argument and after "=".
    const auto good = parse({"--adapter",
                             "mono",
                             "--dos=3.30",
                             "--clock",
                             "2026-01-05 09:00:00",
                             "--drive",
                             "c=/tmp/c",
                             "--drive=D=/tmp/d",
                             "--speed",
                             "2.5",
                             "--script",
                             "-",
                             "--quiet",
                             "--no-umb",
                             "--no-xms",
                             "--no-mouse",
                             "--no-autoexec",
                             "--",
                             "QUORVEL",
                             "T1"});
    // ASSERT, not EXPECT: the next line dereferences the optional, so the test has to stop here if
    // parsing failed. The error text is printed to tell why.
    ASSERT_TRUE(good.options.has_value()) << good.error;
    const app::Options& o = *good.options;
    EXPECT_EQ(o.adapter, app::AdapterChoice::mono);
    EXPECT_EQ(o.dos_major, 3);
    // The minor version is the two digits after the point read as a decimal number, so "3.30"
    // gives 30. That is why "5.0", with one digit, is refused further down.
    EXPECT_EQ(o.dos_minor, 30);
    EXPECT_EQ(o.clock, (app::CivilTime{2026, 1, 5, 9, 0, 0}));
    // Drive letters come out in upper case whatever was typed, and the drives keep the order of
    // the arguments.
    EXPECT_EQ(o.drives, (std::vector<app::DriveFolder>{{'C', "/tmp/c"}, {'D', "/tmp/d"}}));
    EXPECT_EQ(o.speed, 2.5);
    EXPECT_EQ(o.script, "-");
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(o.upper_memory);
    EXPECT_FALSE(o.extended_memory);
    EXPECT_FALSE(o.mouse);
    EXPECT_FALSE(o.autoexec);
    // The words after "--" are joined with one space between them.
    EXPECT_EQ(o.command_line, "QUORVEL T1");
}

TEST(Options, ADriveMayBeWriteProtectedOrEmpty) {
    // Only one ",ro" is taken off the end, so "/tmp/dir,ro,ro" names the folder "/tmp/dir,ro",
    // write-protected. The word "empty" counts only as the whole value: "/tmp/empty" is an
    // ordinary writable folder.
    const auto parsed = parse({"--drive", "A=/tmp/floppy,ro", "--drive", "b=empty", "--drive",
                               "D=/tmp/empty", "--drive", "E=/tmp/dir,ro,ro"});
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->drives, (std::vector<app::DriveFolder>{
                                          {'A', "/tmp/floppy", pc::DriveMedium::write_protected},
                                          {'B', "", pc::DriveMedium::empty},
                                          {'D', "/tmp/empty", pc::DriveMedium::writable},
                                          {'E', "/tmp/dir,ro", pc::DriveMedium::write_protected}}));
}

TEST(Options, BadOptionsAreRefusedWithAClearMessage) {
    // Each row gives arguments and a piece of the message they must produce. Matching a piece
    // leaves the rest of the wording free to change.
    const struct {
        std::vector<std::string_view> arguments;
        const char* message_part;
    } cases[] = {
        {{"--colour"}, "unknown option \"--colour\""},
        {{"--adapter", "hercules"}, "cga, mono, ega, vga"},
        {{"--adapter"}, "needs a value"},
        {{"--dos", "5"}, "X.YY"},
        {{"--dos", "5.0"}, "X.YY"},
        {{"--dos", "1.00"}, "X.YY"},
        {{"--dos", "a.bc"}, "X.YY"},
        {{"--clock", "2026-02-30 09:00:00"}, "YYYY-MM-DD HH:MM:SS"},
        {{"--clock", "2026-01-05 24:00:00"}, "YYYY-MM-DD HH:MM:SS"},
        {{"--clock", "1979-12-31 23:59:59"}, "YYYY-MM-DD HH:MM:SS"},
        {{"--clock", "2026-1-5 9:00:00"}, "YYYY-MM-DD HH:MM:SS"},
        {{"--drive", "/tmp/c"}, "LETTER=FOLDER"},
        {{"--drive", "C=/a", "--drive", "c=/b"}, "given twice"},
        {{"--drive", "z=/tmp/z"}, "drive Z is the drive of the PC's programs"},
        {{"--speed", "0"}, "above 0"},
        {{"--speed", "fast"}, "above 0"},
        {{"QUORVEL"}, "after \"--\""},
        {{"--dpms", "sleep"}, "none, or some of standby, suspend, off and reduced-on"},
        {{"--dpms", "off,off"}, "none, or some of"},
        {{"--dpms", "standby,"}, "none, or some of"},
        {{"--dpms", ""}, "none, or some of"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.arguments);
        // EXPECT lets the remaining rows run after a failure; the message part printed tells which
        // row it was.
        EXPECT_FALSE(parsed.options.has_value()) << c.message_part;
        EXPECT_NE(parsed.error.find(c.message_part), std::string::npos) << parsed.error;
    }
}

TEST(Options, TheVbeBiosAndItsMonitorPowerStates) {
    // An absent value means no power management at all, as "none" asks for. Turning the VBE BIOS
    // off leaves the default 07h in place, as the two options are kept apart.
    const struct {
        std::vector<std::string_view> arguments;
        bool vbe;
        std::optional<std::uint8_t> states;
    } cases[] = {
        {{"--no-vbe"}, false, 0x07},
        {{"--dpms", "none"}, true, std::nullopt},
        {{"--dpms=off"}, true, 0x04},
        {{"--dpms", "reduced-on,standby,suspend,off"}, true, 0x0F},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.arguments);
        ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
        EXPECT_EQ(parsed.options->vbe, c.vbe);
        EXPECT_EQ(parsed.options->monitor_power_states, c.states);
    }
}

TEST(Options, LeapDaysAreRealDates) {
    // 2024 divides by 4 and has the day; 2100 divides by 100 but not by 400 and has not; 2023 does
    // not divide by 4.
    EXPECT_TRUE(app::parse_clock("2024-02-29 00:00:00").has_value());
    EXPECT_FALSE(app::parse_clock("2100-02-29 00:00:00").has_value());
    EXPECT_FALSE(app::parse_clock("2023-02-29 00:00:00").has_value());
}

TEST(Options, HelpIsAnOption) {
    const auto parsed = parse({"--help"});
    ASSERT_TRUE(parsed.options.has_value());
    EXPECT_TRUE(parsed.options->help);
    EXPECT_NE(app::help_text().find("--adapter cga|mono|ega|vga"), std::string::npos);
}

TEST(Options, VersionIsAnOptionAndInTheHelp) {
    const auto parsed = parse({"--version"});
    ASSERT_TRUE(parsed.options.has_value());
    EXPECT_TRUE(parsed.options->version);
    EXPECT_NE(app::help_text().find("--version"), std::string::npos);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the name and version.
    EXPECT_EQ(app::version_text().rfind("quorvel-pc 2.0", 0), 0u);
}

TEST(Options, DefaultDriveFolderIsInTheUsersDataDirectory) {
    // The first argument is the data directory and wins if it is absolute; a null one falls back
    // to .local/share under the home directory.
    EXPECT_EQ(app::default_drive_folder("/data", "/home/u"), "/data/quorvel/C");
    EXPECT_EQ(app::default_drive_folder(nullptr, "/home/u"), "/home/u/.local/share/quorvel/C");
    // A relative XDG_DATA_HOME is to be ignored.
    EXPECT_EQ(app::default_drive_folder("rel", "/home/u"), "/home/u/.local/share/quorvel/C");
}

}  // namespace
