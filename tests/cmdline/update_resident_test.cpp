// A second run writes exactly the fields of the options it was given into
// the resident copy, and nothing else.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cmdline/scanner.h"
#include "platform/cpu.h"
#include "tests/cmdline/cmdline_machine.h"

namespace quorvel_test {
namespace {

using quorvel::ResidentBlock;

// Runs the scanner as a second copy against a resident block and compares that block byte by byte
// before and after. Each table row gives a tail, the byte ranges it may change and a check of the
// new values; the ranges catch stray writes, and the check catches a value that never arrived.
// Further tests cover runs that must leave every byte alone, either because the tail holds no
// change or because one option fails. The last test lets a timer interrupt fall at many points of
// a run, since the interrupt and the copying write to the same flag bytes.
struct Span {
    std::size_t offset;
    std::size_t size;
};
// Takes offset and size from the struct itself, so these ranges follow when a field moves or
// grows.
#define SPAN(field)                                                  \
    Span {                                                           \
        offsetof(ResidentBlock, field), sizeof(ResidentBlock::field) \
    }

// may_change is permission, not a demand: a listed byte that stays the same is no failure, so
// check has to prove that the option took effect.
struct CopyCase {
    const char* name;
    std::string tail;
    std::vector<Span> may_change;
    std::function<void(const ResidentBlock&)> check;
};

const char changes_done[] = "Change(s) done to the first copy in memory.\r\n";

class ResidentCopy : public testing::TestWithParam<CopyCase> {};

// The block is first filled with values that differ from what the options write, because a stray
// reset would go unnoticed if the field already held the result.
TEST_P(ResidentCopy, TakesExactlyTheFieldsOfTheOptionsGiven) {
    const CopyCase& c = GetParam();
    CmdlineMachine pc;
    pc.make_resident_copy();
    // The resident copy's live state and counters, which no option touches.
    ResidentBlock& r = pc.resident();
    // short_beep is set from the start so that the row with -B has a bit to clear; the other two
    // must come through every row.
    r.run_flags = (quorvel::run_flag::blank_request | quorvel::run_flag::mode_switched |
                   quorvel::run_flag::short_beep)
                      .mask;
    r.state_flags =
        (quorvel::state_flag::busy | quorvel::state_flag::blanked | quorvel::state_flag::move_due)
            .mask;
    r.idle_countdown = 1234;
    r.move_countdown = 7;
    r.expand_flags = 3;
    r.message_text[20] = 'Z';  // beyond the new text's zero: stays
    r.power_state = 4;         // the first copy's ZO10
    r.power_minutes = 10;
    // The snapshot must come after the values above are set, or they would themselves count as
    // changes.
    const std::vector<std::uint8_t> before = pc.resident_bytes();

    const RunEnd end = pc.scan(c.tail);
    EXPECT_EQ(end.kind, RunEnd::Kind::exit);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(pc.printed, changes_done);
    EXPECT_EQ(pc.teletype, "");

    const std::vector<std::uint8_t> after = pc.resident_bytes();
    for (std::size_t i = 0; i < before.size(); ++i) {
        bool allowed = false;
        for (const Span& s : c.may_change) {
            // The end is exclusive: offset 3 with size 1 allows byte 3 and not byte 4.
            allowed = allowed || (i >= s.offset && i < s.offset + s.size);
        }
        if (!allowed) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i << " changed";
        }
    }
    c.check(pc.resident());
}

// The rows that expect new run_flags allow byte 0, and those for state_flags allow byte 3. These
// offsets are written by hand, so they must be adapted if the layout of ResidentBlock changes.
const Span flags{0, 1};
const Span state{3, 1};

// Some values are converted on the way: ROW 5 is stored as 4, counted from 0, and C5 as 91, which
// is 5 seconds at 18.2 timer ticks. In the last row RUN ends the scan, so the D behind it does not
// empty the message and its first letter stays Q.
const CopyCase copy_cases[] = {
    {"IdleTimeRestartsItsCountdown",
     "T2",
     {SPAN(idle_reload), SPAN(idle_countdown)},
     [](const ResidentBlock& r) {
         // 2 minutes at 1093 counts each make 2186. The countdown gets the same value in place of
         // the 1234 set above, so the new time starts at once.
         EXPECT_EQ(+r.idle_reload, 2186);
         EXPECT_EQ(+r.idle_countdown, 2186);
     }},
    {"TDot",
     "t.",
     {SPAN(idle_reload), SPAN(idle_countdown)},
     [](const ResidentBlock& r) { EXPECT_EQ(+r.idle_countdown, 30); }},
    {"PlusThenMinusKClearsOnlyThatBit",
     "+K -K",
     {state},
     [](const ResidentBlock& r) {
         // The bit for K was clear at the start, so the byte must end as it began, with the three
         // live bits intact after both writes.
         EXPECT_EQ(+r.state_flags, (quorvel::state_flag::busy | quorvel::state_flag::blanked |
                                    quorvel::state_flag::move_due)
                                       .mask);
     }},
    {"PlusKSetsOnlyThatBit",
     "+K",
     {state},
     [](const ResidentBlock& r) {
         EXPECT_EQ(+r.state_flags, (quorvel::state_flag::busy | quorvel::state_flag::blanked |
                                    quorvel::state_flag::move_due)
                                           .mask |
                                       quorvel::state_flag::pass_unblank_key.mask);
     }},
    {"RunFlagsBitByBit",
     "-B +V +T +E",
     {flags},
     [](const ResidentBlock& r) {
         // One bit is cleared and three are set in the same byte: short_beep goes, the bits for V,
         // T and E arrive, and the two live bits stay.
         EXPECT_EQ(+r.run_flags,
                   (quorvel::run_flag::blank_request | quorvel::run_flag::mode_switched).mask |
                       (quorvel::run_flag::keep_video_mode | quorvel::run_flag::keep_text).mask |
                       quorvel::run_flag::unblank_sends_clear_key.mask);
     }},
    {"PlusMouseSetsOnlyThatBit",
     "+m",
     {flags},
     [](const ResidentBlock& r) {
         EXPECT_EQ(+r.run_flags,
                   (quorvel::run_flag::blank_request | quorvel::run_flag::mode_switched |
                    quorvel::run_flag::short_beep | quorvel::run_flag::watch_mouse)
                       .mask);
     }},
    // The virtual PC's video BIOS offers no sleep, so a second run can only
    // take it away.
    {"NoMonitorSleep",
     "ZN",
     {SPAN(power_state), SPAN(power_minutes)},
     [](const ResidentBlock& r) {
         // Both fields start as 4 and 10, so the zeros prove that they were written.
         EXPECT_EQ(+r.power_state, 0);
         EXPECT_EQ(+r.power_minutes, 0);
     }},
    {"DisplayAloneEmptiesTheMessage",
     "D",
     {{offsetof(ResidentBlock, message_text), 1}, SPAN(expand_flags)},
     [](const ResidentBlock& r) {
         // Only the first byte may change, as a zero there is enough to make the text empty. The
         // unary plus turns the byte into an int, so a failure prints a number.
         EXPECT_EQ(+r.message_text[0], 0);
         EXPECT_EQ(+r.expand_flags, 0);
     }},
    {"DisplayUpToItsZero",
     "DHello /t",
     {{offsetof(ResidentBlock, message_text), 10}, SPAN(expand_flags)},
     [](const ResidentBlock& r) {
         // Eight characters and the zero take nine bytes, within the ten allowed, and the Z at
         // position 20 must stay. The /t is stored as typed, not expanded.
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.message_text)), "Hello /t");
     }},
    {"Update",
     "U300",
     {SPAN(refresh_every), SPAN(refresh_countdown)},
     [](const ResidentBlock& r) {
         EXPECT_EQ(+r.refresh_every, 300);
         EXPECT_EQ(+r.refresh_countdown, 300);
     }},
    {"Pattern",
     "P289",
     {SPAN(fill_cell)},
     [](const ResidentBlock& r) { EXPECT_EQ(+r.fill_cell, 289); }},
    {"Go",
     "GLES",
     {SPAN(move_direction), SPAN(move_options)},
     [](const ResidentBlock& r) {
         // One word fills two fields: the direction becomes 4 and the options 0x28, which is 0x20
         // and 0x08 together.
         EXPECT_EQ(+r.move_direction, 4);
         EXPECT_EQ(+r.move_options, 0x28);
     }},
    {"Hotkey", "M5", {SPAN(hotkey)}, [](const ResidentBlock& r) { EXPECT_EQ(+r.hotkey, 5); }},
    {"ClearKey",
     "MC65535",
     {SPAN(clear_key)},
     [](const ResidentBlock& r) { EXPECT_EQ(+r.clear_key, 0xFFFF); }},
    {"Attributes",
     "A15 AA112",
     {SPAN(text_attr), SPAN(alt_attr)},
     [](const ResidentBlock& r) {
         EXPECT_EQ(+r.text_attr, 15);
         EXPECT_EQ(+r.alt_attr, 112);
     }},
    {"Row",
     "ROW 5",
     {SPAN(row_origin)},
     [](const ResidentBlock& r) { EXPECT_EQ(+r.row_origin, 4); }},
    {"Interval",
     "I9",
     {SPAN(move_interval), SPAN(move_countdown)},
     [](const ResidentBlock& r) {
         EXPECT_EQ(+r.move_interval, 9);
         EXPECT_EQ(+r.move_countdown, 9);
     }},
    {"FilePath",
     "FD:\\SAVE",
     {{offsetof(ResidentBlock, save_file_path), 17}},
     [](const ResidentBlock& r) {
         // A backslash and the file name are added to the typed path. The result has 16 characters
         // and, with its zero, fills exactly the 17 bytes allowed.
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.save_file_path)),
                   "D:\\SAVE\\QUORVEL.");
     }},
    {"YourDayAllTextBytesAndTheDateLineMadeWithThem",
     "Y3 9spring",
     {SPAN(birthday_day), SPAN(birthday_month), SPAN(birthday_text), SPAN(date_text)},
     [](const ResidentBlock& r) {
         EXPECT_EQ(+r.birthday_month, 3);
         EXPECT_EQ(+r.birthday_day, 9);
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.birthday_text)), "spring");
         EXPECT_EQ(+r.birthday_text[7], ' ');  // this copy's bytes behind the zero come along
         // The machine's date is not March 9, so the date line shows the plain date although a day
         // with text was given.
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.date_text)), "January  5, 1989");
     }},
    {"YourDayOfTodayShowsInTheDateLineAtOnce",
     "Y1 5spring",
     {SPAN(birthday_day), SPAN(birthday_month), SPAN(birthday_text), SPAN(date_text)},
     [](const ResidentBlock& r) {
         // Month 1 and day 5 match the machine's date, so the text takes the place of the date
         // line.
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.date_text)), "spring");
     }},
    {"ClearDelay",
     "C5",
     {SPAN(clear_delay)},
     [](const ResidentBlock& r) { EXPECT_EQ(+r.clear_delay, 91); }},
    {"RunEndsTheLineAfterWhatCameBefore",
     "T2 RUN D",
     {SPAN(idle_reload), SPAN(idle_countdown)},
     [](const ResidentBlock& r) { EXPECT_EQ(+r.message_text[0], 'Q'); }},
};

INSTANTIATE_TEST_SUITE_P(Options, ResidentCopy, testing::ValuesIn(copy_cases),
                         [](const testing::TestParamInfo<CopyCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// These tails are valid or ignored but hold nothing to copy: in "RUN T2" the T2 comes too late to
// count. The exit code is 1 as for an error, yet no echo appears, because there is no point in the
// line to show.
TEST(ResidentCopyRefusal, NothingToChangeShowsNoEchoAndEndsWithOne) {
    for (const char* tail : {"H", "RUN", "RUN T2", "\x80\x90", "h ru"}) {
        CmdlineMachine pc;
        pc.make_resident_copy();
        const auto before = pc.resident_bytes();
        const RunEnd end = pc.scan(tail);
        EXPECT_EQ(end.exit_code, 1) << tail;
        EXPECT_EQ(pc.teletype, "") << tail;
        EXPECT_EQ(pc.printed,
                  "There is already a first copy in memory and this second\r\n"
                  "copy has no parameter to change anything there.\r\n")
            << tail;
        EXPECT_EQ(pc.resident_bytes(), before) << tail;
    }
}

// In most of these tails valid options come before the failing one, so nothing may be written to
// the resident copy until the whole tail has been accepted. In "+K U10 SD", for example, neither
// the flag nor the count may arrive.
TEST(ResidentCopyRefusal, AnErrorAnywhereChangesNothing) {
    for (const char* tail :
         {"T2 D new\tX", "+K U10 SD", "ROW5 A15 W", "GUL T2", "T2 T4294967298"}) {
        CmdlineMachine pc;
        pc.make_resident_copy();
        const auto before = pc.resident_bytes();
        const RunEnd end = pc.scan(tail);
        EXPECT_EQ(end.exit_code, 1) << tail;
        EXPECT_EQ(pc.resident_bytes(), before) << tail;
    }
}

// The resident copy's timer raises its request bits at any tick, also while a
// second run copies a flag into the same byte: wherever the tick falls, the
// bits it raised survive the copy, and the copied bits arrive.
TEST(ResidentCopyFlags, ATickAnywhereInTheCopyKeepsTheBitsItRaises) {
    const platform::FarPointer timer = platform::FarPointer::at(0xF000, 0x0008);
    // Starts the scan exactly offset cycles before a timer tick. With a span pointer it measures
    // how many cycles the run takes; with null it checks that the tick came once and that its bits
    // survived.
    const auto run_with_tick_at = [&](std::uint64_t offset, std::uint64_t* span) {
        CmdlineMachine pc;
        pc.make_resident_copy();
        int ticks = 0;
        pc.machine.register_routine(
            timer,
            [&] {
                ++ticks;
                quorvel::set_flag(pc.resident(), quorvel::run_flag::blank_request);
                quorvel::set_flag(pc.resident(), quorvel::state_flag::move_due);
                // The interrupt controller holds back further timer interrupts until it is told
                // that this one has ended, so this comes before the return.
                pc.machine.end_of_interrupt();
                pc.machine.return_from_interrupt();
            },
            "resident timer");
        pc.machine.set_vector(0x08, timer);
        pc.set_tail("+B +K");
        std::uint64_t start = 0;
        // Interrupts must stay off until the clock is in place and start has been read; otherwise
        // a tick could come before the scan and the offset would mean nothing.
        const RunEnd end = pc.run([&] {
            // Interrupts are still off: the clock moves without a tick.
            pc.machine.spend(static_cast<std::uint32_t>(pc.machine.cycles_to_next_tick() - offset));
            start = pc.machine.cycles();
            platform::enable_interrupts();
            // 0x81 is where DOS puts the text of the command tail in the program's prefix, behind
            // the length byte at 0x80.
            quorvel::scan_options(0x81);
        });
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_EQ(+pc.resident().run_flags & quorvel::run_flag::short_beep.mask,
                  quorvel::run_flag::short_beep.mask);
        EXPECT_EQ(+pc.resident().state_flags & quorvel::state_flag::pass_unblank_key.mask,
                  quorvel::state_flag::pass_unblank_key.mask);
        if (span != nullptr) {
            *span = pc.machine.cycles() - start;
        } else {
            // Exactly one tick proves that it fell inside the run and that the checks below test a
            // real overlap.
            EXPECT_EQ(ticks, 1) << "tick at " << offset;
            EXPECT_EQ(+pc.resident().run_flags & quorvel::run_flag::blank_request.mask,
                      quorvel::run_flag::blank_request.mask)
                << "tick at " << offset;
            EXPECT_EQ(+pc.resident().state_flags & quorvel::state_flag::move_due.mask,
                      quorvel::state_flag::move_due.mask)
                << "tick at " << offset;
        }
    };
    std::uint64_t span = 0;
    // Half a tick period leaves room before the next tick while the run is being measured.
    run_with_tick_at(pc::Machine::cycles_per_tick / 2, &span);
    // With a span of zero the loop below would not run at all and the test would pass without
    // testing anything.
    ASSERT_GT(span, 0u);
    // Offsets 1, 3, 5 and so on up to the measured length move the tick through the run in steps
    // of two cycles, each time on a new machine.
    for (std::uint64_t offset = 1; offset < span; offset += 2) {
        run_with_tick_at(offset, nullptr);
    }
}

}  // namespace
}  // namespace quorvel_test
