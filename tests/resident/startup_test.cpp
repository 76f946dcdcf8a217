#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/program_start.h"
#include "resident/install.h"
#include "screen/password.h"
#include "tests/support/block_machine.h"
#include "tests/support/case_name.h"

namespace {

using namespace quorvel;
using quorvel_test::BlockMachine;
using quorvel_test::ProgramEnd;
using quorvel_test::StandInBios;
using quorvel_test::StandInDos;

// The copies lie 0x2000 paragraphs (131072 bytes) apart. A kept program is under 65536 bytes, so
// the second copy cannot overwrite the first one or its save area.
constexpr std::uint16_t first_copy = 0x1010;
constexpr std::uint16_t second_copy = 0x3010;

// Takes a copy out of the machine's memory, so an image taken before a run keeps the old bytes. It
// covers the ResidentBlock only, not the save area kept behind it.
std::vector<std::uint8_t> block_bytes(const pc::Machine& m, std::uint16_t segment) {
    std::vector<std::uint8_t> bytes(sizeof(ResidentBlock));
    m.memory.copy_out(platform::FarPointer::at(segment, 0).linear(), bytes.data(),
                      static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

struct FieldRange {
    // The range is half open: offset 10 with size 2 covers bytes 10 and 11. A range may span
    // neighbouring fields, as {clock_minute, 2} does to take in the hour as well.
    std::size_t offset, size;
};

// Offsets where two block images differ, outside the given fields.
std::vector<std::size_t> differences(const std::vector<std::uint8_t>& a,
                                     const std::vector<std::uint8_t>& b,
                                     std::initializer_list<FieldRange> allowed) {
    std::vector<std::size_t> found;
    // The length of a also bounds the reads from b, so b must be at least as long. Images from
    // block_bytes have equal size. Going upwards puts the lowest differing offset first, which the
    // failure messages print.
    for (std::size_t i = 0; i < a.size(); ++i) {
        bool in_allowed = false;
        for (const FieldRange& f : allowed) {
            in_allowed = in_allowed || (i >= f.offset && i < f.offset + f.size);
        }
        if (!in_allowed && a[i] != b[i]) {
            found.push_back(i);
        }
    }
    return found;
}

// The resident copy's own DOS-call hook counts the second run's DOS calls.
const FieldRange resident_hook_state[] = {
    {offsetof(ResidentBlock, refresh_countdown), 2},
    {offsetof(ResidentBlock, dos_function_entered), 1},
};

// DOS function 09h prints up to a '$' and does not print the '$' itself, so the text is cut there.
// Without a '$' find returns npos and the full notice_text_length comes back, which the caller's
// length check then reports.
std::string notice_as_printed(const ResidentBlock& b) {
    std::string text(reinterpret_cast<const char*>(b.notice_text), notice_text_length);
    return text.substr(0, text.find('$'));
}

TEST(Installation, PrintsFreesHooksInOrderAndStaysWithItsSize) {
    BlockMachine pc;
    pc.stand_handlers();
    pc.set_tail("  RUN Wsecret");
    const std::string notice = notice_as_printed(pc.block());
    ASSERT_EQ(notice.size(), notice_text_length - 1u);

    const ProgramEnd end = pc.run_start();

    ASSERT_EQ(end.kind, ProgramEnd::Kind::stay_resident);
    EXPECT_EQ(end.prefix_segment, pc.prefix_segment()) << "INT 27h runs with CS = the prefix";
    EXPECT_EQ(end.kept_bytes, 256u + offsetof(ResidentBlock, password_code) + 2u * 8000u + 16u);
    EXPECT_EQ(pc.dos.printed, notice + "QUORVEL is kept in conventional memory.\r\n");
    EXPECT_EQ(pc.dos.freed, std::vector<std::uint16_t>{quorvel_test::test_environment_segment});
    // Ctrl-Break's handler first, for the run's own end, then the hooks.
    EXPECT_EQ(pc.dos.vectors_set, (std::vector<std::uint8_t>{0x23, 0x16, 0x11, 0x1C, 0x21, 0x2D}));
    // Without upper memory (the link is refused) the strategy and the link
    // are put back as found, and the copy stays; 2Dh's vector (35h) is read
    // before the multiplex numbers are asked, the mouse's before the hooks.
    EXPECT_EQ(pc.dos.functions, (std::vector<std::uint8_t>{
                                    0x30, 0x2C, 0x2A, 0x25, 0x58, 0x58, 0x58, 0x58, 0x58, 0x35,
                                    0x09, 0x09, 0x49, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x34, 0x35,
                                    0x35, 0x35, 0x35, 0x35, 0x35, 0x25, 0x25, 0x25, 0x25, 0x25}));

    const ResidentBlock& b = pc.block();
    const HookTable& t = b.hook_table;
    EXPECT_EQ(platform::FarPointer(t.prev_int16), StandInBios::keyboard);
    EXPECT_EQ(platform::FarPointer(t.prev_int11), StandInBios::equipment);
    EXPECT_EQ(platform::FarPointer(t.prev_int1c), StandInBios::user_tick_return);
    EXPECT_EQ(platform::FarPointer(t.prev_int21), StandInDos::dispatcher);
    EXPECT_EQ(pc.machine.vector(0x16), pc.at(keyboard_hook_offset));
    EXPECT_EQ(pc.machine.vector(0x11), pc.at(equipment_hook_offset));
    EXPECT_EQ(pc.machine.vector(0x1C), pc.at(timer_hook_offset));
    EXPECT_EQ(pc.machine.vector(0x21), pc.at(dos_call_hook_offset));
    EXPECT_EQ(pc.machine.vector(0x2D), pc.at(multiplex_hook_offset));
    EXPECT_EQ(b.multiplex_number, 0) << "the first free number";
    EXPECT_EQ(b.multiplex_hooked, 1);
    EXPECT_EQ(platform::FarPointer(b.indos_flag), pc.dos.indos_address);

    EXPECT_EQ(b.run_flags, run_flag::watch_mouse.mask) << "only +M, the default, is on";
    EXPECT_EQ(b.reserved_after_run_flags[0], 0);
    EXPECT_EQ(b.reserved_after_run_flags[1], 0);
    EXPECT_EQ(+b.resident_segment, pc.segment());
    EXPECT_EQ(b.line_save[0], 0xCD);
    EXPECT_EQ(b.line_save[1], 0x27);
    EXPECT_EQ(pc.tail_bytes(), std::string(13, ' ')) << "the password must not stay in the clear";
}

// One row holds the machine's answers (DOS version, video mode, EGA information) and then the
// block fields the start must derive from them. In the rows DOS 3 goes with key read function
// 0x0000, DOS 5 and 6 with 0x1000.
struct StartCase {
    const char* name;
    std::uint8_t dos_major;
    std::uint8_t video_mode;
    // The BL value the BIOS returns for the EGA information call. 0x10 is what the caller passes
    // in, so getting it back means that no EGA answered. In mode 7 the expected adapter kind is 1
    // even with an EGA answer, as the 0x03 row shows.
    std::uint8_t ega_bl;
    std::uint16_t key_read_function;
    std::uint16_t save_words;
    std::uint16_t video_segment;
    std::uint8_t adapter_kind;
};

// clang-format off
const StartCase start_cases[] = {
    {"Dos330Colour",      3, 3, 0x10, 0x0000, 8000, 0xB800, 0},
    {"Dos500Colour",      5, 3, 0x10, 0x1000, 8000, 0xB800, 0},
    {"Dos622Ega",         6, 3, 0x00, 0x1000, 8000, 0xB800, 2},
    {"Monochrome",        3, 7, 0x10, 0x0000, 2000, 0xB000, 1},
    {"VgaInMonoMode",     5, 7, 0x03, 0x1000, 2000, 0xB000, 1},
};
// clang-format on

class Start : public ::testing::TestWithParam<StartCase> {};

TEST_P(Start, SetsVersionKeyReadVideoDefaultsAndAdapter) {
    const StartCase& c = GetParam();
    BlockMachine pc;
    pc.stand_handlers();
    pc.dos.version_major = c.dos_major;
    pc.bios.video_mode = c.video_mode;
    pc.bios.ega_information_bl = c.ega_bl;
    pc.set_tail("RUN");
    pc.machine.cpu.flags |= platform::direction_flag;  // as the parent left it
    ASSERT_EQ(pc.run_start().kind, ProgramEnd::Kind::stay_resident);
    const ResidentBlock& b = pc.block();
    // The adapter detection asks for the EGA information with DF clear.
    const std::vector<std::uint8_t>& functions = pc.bios.video_call_functions;
    // video_call_functions and video_call_flags run in parallel, one entry per BIOS video call, so
    // the index of the first function 0x12 also finds the flags that call was made with.
    std::size_t ega_call = 0;
    while (ega_call < functions.size() && functions[ega_call] != 0x12) {
        ++ega_call;
    }
    // Has to be fatal: if the call was never made, the index equals the size and the next line
    // would read past the end of the flags.
    ASSERT_LT(ega_call, functions.size());
    EXPECT_EQ(pc.bios.video_call_flags[ega_call] & platform::direction_flag, 0);
    EXPECT_EQ(b.dos_major, c.dos_major);
    EXPECT_EQ(+b.key_read_function, c.key_read_function);
    EXPECT_EQ(+b.save_words, c.save_words);
    EXPECT_EQ(+b.video_segment, c.video_segment);
    EXPECT_EQ(b.adapter_kind, c.adapter_kind);
    // Zero means that no resident copy was found; a second run finds the segment of the first one
    // here.
    EXPECT_EQ(pc.transient().first_copy_segment, 0);
}

INSTANTIATE_TEST_SUITE_P(Machines, Start, ::testing::ValuesIn(start_cases),
                         quorvel_test::CaseName());

class EmptyTail : public ::testing::TestWithParam<const char*> {};

// With nothing to do the program must leave DOS as it was: no vector is set and no memory is given
// back early, and the exit code is 0 because asking for help is no error.
TEST_P(EmptyTail, ShowsHelpAndInstallsNothing) {
    BlockMachine pc;
    pc.stand_handlers();
    pc.set_tail(GetParam());
    const ProgramEnd end = pc.run_start();
    EXPECT_EQ(end.kind, ProgramEnd::Kind::exit);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_TRUE(pc.dos.vectors_set.empty());
    EXPECT_TRUE(pc.dos.freed.empty());
}

// The last tail holds a tab and the byte 0x01 among blanks. No byte in it is above 0x20, so
// control characters have to count as blanks too.
INSTANTIATE_TEST_SUITE_P(Tails, EmptyTail, ::testing::Values("", "    ", " \t\x01 \x20"));

struct KeptCase {
    const char* name;
    std::uint8_t run_flags;
    std::uint16_t save_words;
    bool password;
    std::uint32_t record_kept;  // the block's bytes before the save area
    // In bytes, while save_words counts words. In memory mode it is twice the count, 25000 words
    // giving 50000 bytes; in disk mode it is disk_save_area_size whatever the count.
    std::uint32_t save_area;
};

// Without a password memory mode keeps its cells over the password code; a
// password, or disk mode's code linked behind it, keeps the whole record.
constexpr std::uint32_t whole = sizeof(ResidentBlock);
constexpr std::uint32_t without_password_code = offsetof(ResidentBlock, password_code);

// clang-format off
const KeptCase kept_cases[] = {
    {"MemoryDefault",  0,            8000,  false, without_password_code, 16000},
    {"MemoryMono",     0,            2000,  false, without_password_code, 4000},
    {"MemoryLargest",  0,            25000, false, without_password_code, 50000},
    {"MemoryPassword", 0,            8000,  true,  whole, 16000},
    {"MemoryLargestPassword", 0,     25000, true,  whole, 50000},
    {"DiskDefault",    run_flag::save_to_disk.mask, 8000,  false, whole, disk_save_area_size},
    {"DiskPassword",   run_flag::save_to_disk.mask, 8000,  true,  whole, disk_save_area_size},
    {"DiskLargest",    run_flag::save_to_disk.mask, 32767, false, whole, disk_save_area_size},
    // More cells than memory mode may keep: the count is held to its limit,
    // so the kept size still fits the 16-bit count of INT 27h.
    {"MemoryOverLimit", 0,           32767, false, without_password_code, 50000},
};
// clang-format on

class KeptSize : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptSize, FollowsTheSaveMode) {
    const KeptCase& c = GetParam();
    BlockMachine pc;
    pc.stand_handlers();
    ResidentBlock& b = pc.block();
    b.resident_segment = pc.segment();
    b.run_flags = c.run_flags;
    b.save_words = c.save_words;
    b.password[0] = c.password ? password_set_marker : 0;
    const ProgramEnd end = pc.run([] { install(); });
    ASSERT_EQ(end.kind, ProgramEnd::Kind::stay_resident);
    EXPECT_EQ(end.kept_bytes, 256u + c.record_kept + c.save_area + 16u);
    EXPECT_EQ(b.resident_directory.save_area, c.record_kept) << "the directory names the area";
    EXPECT_LT(256u + c.record_kept + c.save_area + 16u, 65536u);
}

INSTANTIATE_TEST_SUITE_P(Modes, KeptSize, ::testing::ValuesIn(kept_cases),
                         quorvel_test::CaseName());

// The snapshot of the start comes before the options; Y of the day of
// installation still puts its text in the date line.
TEST(Installation, YourDayGivenOnItsDayIsTheDateLineAtOnce) {
    BlockMachine pc;
    pc.stand_handlers();
    // The tail gives month 1, day 5 and the text directly behind the day digit. It has no RUN, so
    // this also shows that an option alone installs the program.
    pc.set_tail("Y1 5my day");
    ASSERT_EQ(pc.run_start().kind, ProgramEnd::Kind::stay_resident);
    EXPECT_STREQ(reinterpret_cast<const char*>(pc.block().date_text), "my day");
}

// A machine with a first copy installed at 08:00 on 5 January 1989.
class SecondRun : public ::testing::Test {
  protected:
    // The order matters: the first run must finish before its block is marked, and the second copy
    // is loaded only after that. The clock, date and logs are changed last, so that they belong to
    // the second run alone.
    void SetUp() override {
        pc.stand_handlers();
        pc.dos.hour = 8;
        pc.dos.minute = 0;
        pc.set_tail("RUN");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a resident copy.
        ASSERT_EQ(pc.run_start().kind, ProgramEnd::Kind::stay_resident);
        // The help page reads a key; that read is the keyboard hook's own
        // business, not this test's, so it goes straight to the BIOS.
        pc.machine.set_vector(0x16, StandInBios::keyboard);
        // These two values are marks: a second run that restarted the idle count or woke the
        // screen would overwrite them.
        resident().idle_countdown = 1234;
        resident().state_flags = state_flag::blanked.mask;
        // Behind the zero of the resident date line: bytes the refresh must
        // leave alone, since it copies only up to and including the zero.
        for (std::size_t i = std::strlen(reinterpret_cast<const char*>(resident().date_text)) + 1;
             i < sizeof resident().date_text; ++i) {
            resident().date_text[i] = '#';
        }
        pc.load_copy_at(second_copy);
        pc.dos.hour = 9;
        pc.dos.minute = 15;
        pc.dos.second = 30;
        pc.dos.year = 2003;
        pc.dos.month = 3;
        pc.dos.day = 14;
        // Without clearing, the first run's output and video calls would still be in the logs, and
        // checks for exact text or for no video call at all would fail.
        pc.dos.printed.clear();
        pc.bios.video_call_functions.clear();
    }
    // Gives a reference straight into the machine's memory at the fixed first_copy, so writes
    // through it change the resident block itself, also after the second copy is loaded.
    ResidentBlock& resident() {
        return *reinterpret_cast<ResidentBlock*>(
            pc.machine.memory.host(platform::FarPointer::at(first_copy, 0).linear()));
    }
    BlockMachine pc{first_copy};
};

class SecondRunTail : public SecondRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(SecondRunTail, RefreshesOnlyTheResidentClockAndDate) {
    const std::vector<std::uint8_t> before = block_bytes(pc.machine, first_copy);
    pc.set_tail(GetParam());
    const ProgramEnd end = pc.run_start();
    EXPECT_EQ(end.kind, ProgramEnd::Kind::exit);
    EXPECT_EQ(pc.transient().first_copy_segment, first_copy);
    // No tick may fall within the run, or the resident timer hook would already have counted down
    // the value checked below.
    EXPECT_EQ(pc.bios.ticks_counted, 0u);

    const ResidentBlock& r = resident();
    // The date has 14 characters, so with its zero just 15 bytes of date_text may differ from the
    // earlier image.
    const std::string date = "March 14, 2003";
    EXPECT_STREQ(reinterpret_cast<const char*>(r.date_text), date.c_str());
    EXPECT_EQ(r.clock_hour, 9);
    EXPECT_EQ(r.clock_minute, 15);
    // At second 30 there are 30 seconds left in the minute, counted as 18 ticks each: 540.
    EXPECT_EQ(+r.ticks_to_minute, 30 * 18);
    const std::vector<std::size_t> changed =
        differences(before, block_bytes(pc.machine, first_copy),
                    {{offsetof(ResidentBlock, date_text), date.size() + 1},
                     {offsetof(ResidentBlock, clock_minute), 2},
                     {offsetof(ResidentBlock, ticks_to_minute), 2},
                     resident_hook_state[0],
                     resident_hook_state[1]});
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(changed.empty()) << "first other byte changed at offset " << changed.front();
    EXPECT_EQ(+r.idle_countdown, 1234);
    EXPECT_EQ(r.state_flags, state_flag::blanked.mask);
}

// Nothing to change, the help screens, and two option errors.
INSTANTIATE_TEST_SUITE_P(Tails, SecondRunTail,
                         ::testing::Values("RUN", "", "   ", "T0", "T2 X BM"));

// On its day the resident copy keeps its own text: this run's date line is
// made with the resident copy's day and text before it refreshes that copy.
TEST_F(SecondRun, OnTheResidentCopysDayItsTextStaysInTheDateLine) {
    // Month 3 and day 14 match the date SetUp gives to DOS. On any other day the date line would
    // be the plain date.
    resident().birthday_month = 3;
    resident().birthday_day = 14;
    std::strcpy(reinterpret_cast<char*>(resident().birthday_text), "spring day");
    pc.set_tail("T2");
    EXPECT_EQ(pc.run_start().kind, ProgramEnd::Kind::exit);
    EXPECT_STREQ(reinterpret_cast<const char*>(resident().date_text), "spring day");
}

TEST_F(SecondRun, ResidentCopyOfAnotherLayoutIsRefusedAndLeftAlone) {
    resident().resident_directory.layout_version = 3;
    // Taken after the layout version is changed, so that the test's own edit does not count as a
    // difference.
    const std::vector<std::uint8_t> before = block_bytes(pc.machine, first_copy);
    pc.set_tail("T2 RUN");
    const ProgramEnd end = pc.run_start();
    EXPECT_EQ(end.kind, ProgramEnd::Kind::exit);
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(pc.dos.printed,
              "  There is a first copy of QUORVEL.EXE in memory, but that\r\n"
              "is not the same as this version.  Please run the same\r\n"
              "version to do any changes to it.\r\n");
    EXPECT_TRUE(pc.bios.video_call_functions.empty())
        << "no echo of the command line, and nothing of the start after the refusal";
    const std::vector<std::size_t> changed =
        differences(before, block_bytes(pc.machine, first_copy),
                    {resident_hook_state[0], resident_hook_state[1]});
    EXPECT_TRUE(changed.empty()) << "first byte changed at offset " << changed.front();
}

// The resident countdown is at 1, so a tick ends the old minute unless the new countdown is
// already in place. If the new time were stored first, that tick would turn 9:15 into 9:16. No
// tick may see the new time together with the old countdown.
TEST_F(SecondRun, TickBetweenTheClockStoresCannotAdvanceTheNewClock) {
    // The resident minute ends at its next tick.
    resident().ticks_to_minute = 1;
    resident().clock_minute = 59;
    resident().clock_hour = 8;
    pc.dos.second = 0;
    // A tick falls due right after each of the two stores, whichever comes first.
    for (const std::size_t field :
         {offsetof(ResidentBlock, ticks_to_minute), offsetof(ResidentBlock, clock_minute)}) {
        pc.machine.watch_write(
            platform::FarPointer::at(first_copy, static_cast<std::uint16_t>(field)).linear(),
            [this] { pc.machine.make_tick_due_now(); });
    }
    pc.set_tail("RUN");
    pc.run_start();
    EXPECT_EQ(pc.bios.ticks_counted, 2u);
    EXPECT_EQ(resident().clock_hour, 9);
    EXPECT_EQ(resident().clock_minute, 15) << "the snapshot's minute, not one more";
    // Second 0 gives a full minute of 60 * 18 = 1080 ticks. Both forced ticks must have counted
    // down the new value, which leaves 1078.
    EXPECT_EQ(+resident().ticks_to_minute, 60 * 18 - 2);
}

}  // namespace
