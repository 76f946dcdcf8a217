// File dates: what a program creates or writes carries DOS's date and time,
// as a real DOS stamps it; a file only read, and a folder whose entries
// change, keep the date they had.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// DOS's packed date and time (seconds in steps of two).
constexpr std::uint16_t packed_date(int year, int month, int day) {
    // The year counts from 1980 in the top seven bits, the month takes bits 5 to 8 and the day the
    // low five. 1993-06-15 gives 13 << 9 | 6 << 5 | 15 = 0x1ACF. A year before 1980 has no valid
    // form.
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr std::uint16_t packed_time(int hour, int minute, int second) {
    // Five bits of seconds cannot count to 59, so they are halved: 12:34:56 gives 12 << 11 | 34 <<
    // 5 | 28 = 0x645C, and 12:34:57 gives the same word.
    return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// The host file's date from before the PC ran.
constexpr DosDateTime host_date{2001, 2, 3, 4, 5, 6};

// The ASSERT inside needs a void function, and when it fails it leaves only this helper; the
// calling test runs on.
void set_host_time(const std::filesystem::path& path, const DosDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // A negative value lets mktime work out whether daylight saving applies on that day; a fixed 0
    // could move the hour by one in summer.
    tm.tm_isdst = -1;
    // mktime reads the fields as host local time. utimensat takes the access time first and the
    // modification time second, and both get the same moment.
    const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// One register layout serves close, read, write and the date query, since the handle goes in BX
// for each of them and DS:DX is there for those that move data. Carry is not checked here; a
// caller that needs more than AX passes `out`.
std::uint16_t handle_call(ProgramContext& c, std::uint16_t ax, std::uint16_t handle,
                          std::uint16_t cx = 0, platform::Registers* out = nullptr) {
    platform::Registers r;
    r.ax = ax;
    r.bx = handle;
    r.cx = cx;
    r.ds = c.own_segment();
    r.dx = ProgramContext::io_buffer;
    const platform::Registers result = c.dos(r);
    if (out) {
        *out = result;
    }
    return result.ax;
}

struct DateCase {
    const char* name;
    // What the program does to OLD.TXT (a host file dated `host_date`) or
    // NEW.TXT; returns the handle it leaves open.
    std::function<std::uint16_t(ProgramContext&)> act;
    // The name opened again once the action is over, to ask for its date.
    const char* file;
    bool dated_by_dos;
};

const DateCase date_cases[] = {
    {"CreatedFile", [](ProgramContext& c) { return path_call(c, 0x3C00, "NEW.TXT").ax; }, "NEW.TXT",
     true},
    {"ExistingFileWritten",
     [](ProgramContext& c) {
         const std::uint16_t h = path_call(c, 0x3D01, "OLD.TXT").ax;
         // Three bytes overwrite the start of the file; what they hold does not matter, only that
         // a write took place.
         handle_call(c, 0x4000, h, 3);
         return h;
     },
     "OLD.TXT", true},
    {"ExistingFileCutToLength",
     [](ProgramContext& c) {
         const std::uint16_t h = path_call(c, 0x3D01, "OLD.TXT").ax;
         // A DOS write of zero bytes cuts the file at the current position, here 0, so the file
         // changes although no data moves.
         handle_call(c, 0x4000, h, 0);
         return h;
     },
     "OLD.TXT", true},
    {"ExistingFileOnlyRead",
     [](ProgramContext& c) {
         const std::uint16_t h = path_call(c, 0x3D00, "OLD.TXT").ax;
         handle_call(c, 0x3F00, h, 3);
         return h;
     },
     "OLD.TXT", false},
};

class FileDates : public ::testing::TestWithParam<DateCase> {};

// The action's handle is closed and the file opened afresh before its date is asked, so the stamp
// is the one that outlives the handle that did the work.
TEST_P(FileDates, FollowWhatTheProgramDid) {
    const DateCase& dc = GetParam();
    TemporaryFolder c;
    c.write("OLD.TXT", "old contents");
    // This must follow the write above, which would otherwise give the file the host's current
    // time.
    set_host_time(c.path() / "OLD.TXT", host_date);
    // The odd second 57 is deliberate: halving makes it 28, so the stamp is expected to read 56.
    VirtualPc pc(config_on(c, {1993, 6, 15, 12, 34, 57}));
    platform::Registers stamp;
    run_in_program(pc, [&](ProgramContext& context) {
        const std::uint16_t h = dc.act(context);
        handle_call(context, 0x3E00, h);
        const std::uint16_t again = path_call(context, 0x3D00, dc.file).ax;
        // Function 5700h answers with the time in CX and the date in DX, which is why the full
        // registers are fetched.
        handle_call(context, 0x5700, again, 0, &stamp);
        handle_call(context, 0x3E00, again);
    });
    if (dc.dated_by_dos) {
        EXPECT_EQ(stamp.dx, packed_date(1993, 6, 15));
        EXPECT_EQ(stamp.cx, packed_time(12, 34, 56));
    } else {
        EXPECT_EQ(stamp.dx, packed_date(host_date.year, host_date.month, host_date.day));
        EXPECT_EQ(stamp.cx, packed_time(host_date.hour, host_date.minute, host_date.second));
    }
}

INSTANTIATE_TEST_SUITE_P(Dos, FileDates, ::testing::ValuesIn(date_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// The date of the directory entry that a search for `pattern` finds first.
std::uint16_t searched_date(ProgramContext& c, const std::string& pattern) {
    platform::Registers dta;
    dta.ax = 0x1A00;
    dta.ds = c.own_segment();
    dta.dx = ProgramContext::search_block;
    c.dos(dta);
    // Attribute 10h lets the search return directories as well as plain files.
    path_call(c, 0x4E00, pattern, 0x10);
    return c.machine().memory.read16(
        platform::FarPointer::at(c.own_segment(), ProgramContext::search_block).plus(24));
}

TEST(FileDates, AFolderKeepsTheDateItWasMadeWithWhileEntriesComeAndGo) {
    TemporaryFolder c;
    c.write("SUB/OLD.TXT", "x");
    // The folder is dated only after OLD.TXT is in it, because adding an entry renews a folder's
    // date on the host.
    set_host_time(c.path() / "SUB", host_date);
    VirtualPc pc(config_on(c, {1993, 6, 15, 12, 0, 0}));
    std::uint16_t sub_date = 0;
    std::uint16_t made_date = 0;
    run_in_program(pc, [&](ProgramContext& context) {
        handle_call(context, 0x3E00, path_call(context, 0x3C00, "SUB\\NEW.TXT").ax);
        context.put_string(ProgramContext::path_a, "SUB\\NEW.TXT");
        context.put_string(ProgramContext::path_b, "SUB\\RENAMED.TXT");
        platform::Registers rename;
        rename.ax = 0x5600;
        // Function 56h takes the old name at DS:DX and the new one at ES:DI, so both names must be
        // in memory at once.
        rename.ds = rename.es = context.own_segment();
        rename.dx = ProgramContext::path_a;
        rename.di = ProgramContext::path_b;
        EXPECT_FALSE(context.dos(rename).carry());
        path_call(context, 0x4100, "SUB\\OLD.TXT");
        path_call(context, 0x3900, "SUB\\MADE");
        // By now SUB has seen a create, a rename, a delete and a new subfolder. The pattern names
        // SUB itself, so the entry read is the one in its parent.
        sub_date = searched_date(context, "SUB");
        made_date = searched_date(context, "SUB\\MADE");
    });
    EXPECT_EQ(sub_date, packed_date(host_date.year, host_date.month, host_date.day));
    EXPECT_EQ(made_date, packed_date(1993, 6, 15));
}

TEST(FileDates, AMidnightNotYetAskedAboutAlreadyDatesTheFile) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c, {1999, 12, 31, 23, 59, 58}));
    platform::Registers stamp;
    run_in_program(pc, [&](ProgramContext& context) {
        // The timer ticks about 18.2 times a second, so 54 ticks are just under three seconds and
        // take 23:59:58 past midnight. The program asks for no date or time before it creates the
        // file.
        for (int i = 0; i < 3 * 18; ++i) {
            context.machine().advance_to_next_tick();
        }
        const std::uint16_t h = path_call(context, 0x3C00, "NEW.TXT").ax;
        handle_call(context, 0x5700, h, 0, &stamp);
        handle_call(context, 0x3E00, h);
    });
    EXPECT_EQ(stamp.dx, packed_date(2000, 1, 1));
    // The hour sits in bits 11 to 15; only it is checked, as the exact second depends on the
    // ticks.
    EXPECT_EQ(stamp.cx >> 11, 0);
}

}  // namespace
}  // namespace quorvel_test
