// The real build's fast paths against the C++ handlers they stand for: the
// same states driven through timer_hook, dos_call_hook and keyboard_hook on
// the virtual PC and through QUORVEL.EXE's stubs on an emulated processor
// must leave the same fields and pass the call on the same way.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/instructions/real_pc.h"
#include "resident/critical_errors.h"
#include "resident/hooks.h"
#include "resident/multiplex.h"
#include "screen/keyboard_hook.h"
#include "tests/support/block_machine.h"

namespace {

using namespace quorvel;
using quorvel_real::InterruptRun;
using quorvel_real::RealPc;
using quorvel_test::BlockMachine;

// QUORVEL.EXE installed once; each case writes its own state.
RealPc& installed() {
    // The lambda runs on the first call only, so one installed image serves all the tests here.
    // What a case leaves in its block is still there for the next one, so a case has to write each
    // field it depends on before it raises an interrupt.
    static std::unique_ptr<RealPc> pc = [] {
        auto made = std::make_unique<RealPc>(QUORVEL_EXE_FILE, QUORVEL_ELF_FILE);
        made->install("T5");
        return made;
    }();
    return *pc;
}

// The resident block lies inside the emulated memory, and the cast lays the C++ layout over its
// bytes. A field written through this reference is at once what the stubs read, which holds only
// while both builds agree on the layout of ResidentBlock.
ResidentBlock& real_block() {
    return *reinterpret_cast<ResidentBlock*>(installed().block());
}

// The general and segment registers set here, apart from AX, hold values that differ from one
// another, so a swapped or lost one shows in a comparison. SS and SP are not set, because each
// machine brings its own stack. Flags 0202h means interrupts enabled.
platform::Registers caller_registers(std::uint16_t ax) {
    platform::Registers r;
    r.ax = ax;
    r.bx = 0x0102;
    r.cx = 0x0304;
    r.dx = 0x0506;
    r.si = 0x0708;
    r.di = 0x090A;
    r.bp = 0x0B0C;
    r.ds = 0x0D0E;
    r.es = 0x0F10;
    r.flags = 0x0202;
    return r;
}

// The fields a fast path reads or changes.
struct Fields {
    // quiet(), of() and the pending states of the keyboard test fill this struct by position, so
    // the order of the members matters. A new member also has to be added to into() and PrintTo;
    // the defaulted comparison picks it up by itself.
    std::uint8_t run_flags, state_flags;
    std::uint16_t ticks_to_minute;
    std::uint8_t clock_minute, clock_hour, blank_minutes, blank_hours;
    std::uint16_t idle_countdown, move_countdown, refresh_countdown;
    std::uint8_t in_refresh, dos_function_entered;
    std::uint16_t key_read_function, last_key;

    static Fields of(const ResidentBlock& b) {
        return Fields{b.run_flags,         b.state_flags,    b.ticks_to_minute,
                      b.clock_minute,      b.clock_hour,     b.blank_minutes,
                      b.blank_hours,       b.idle_countdown, b.move_countdown,
                      b.refresh_countdown, b.in_refresh,     b.dos_function_entered,
                      b.key_read_function, b.last_key};
    }
    // Writes these fields and nothing else. The reload values and the previous handlers in the
    // block stay as they were, which is why the runs set them separately.
    void into(ResidentBlock& b) const {
        b.run_flags = run_flags;
        b.state_flags = state_flags;
        b.ticks_to_minute = ticks_to_minute;
        b.clock_minute = clock_minute;
        b.clock_hour = clock_hour;
        b.blank_minutes = blank_minutes;
        b.blank_hours = blank_hours;
        b.idle_countdown = idle_countdown;
        b.move_countdown = move_countdown;
        b.refresh_countdown = refresh_countdown;
        b.in_refresh = in_refresh;
        b.dos_function_entered = dos_function_entered;
        b.key_read_function = key_read_function;
        b.last_key = last_key;
    }
    bool operator==(const Fields&) const = default;
};

// GoogleTest finds this function by its name and prints both states with it when a comparison
// fails. The unary plus turns the byte fields into ints, which would otherwise be written as
// characters.
void PrintTo(const Fields& f, std::ostream* out) {
    *out << "run " << +f.run_flags << " state " << +f.state_flags << " ticks " << f.ticks_to_minute
         << " clock " << +f.clock_hour << ':' << +f.clock_minute << " blank " << +f.blank_hours
         << ':' << +f.blank_minutes << " idle " << f.idle_countdown << " move " << f.move_countdown
         << " refresh " << f.refresh_countdown << " in_refresh " << +f.in_refresh << " dos "
         << +f.dos_function_entered << " read " << f.key_read_function << " last " << f.last_key;
}

// The three reload values differ from one another and from the countdowns the cases start with. A
// counter reloaded from the wrong setting therefore ends with a visibly wrong number, such as 9
// where 2186 belongs.
constexpr std::uint16_t idle_reload_value = 2186;
constexpr std::uint16_t move_interval_value = 9;
constexpr std::uint16_t refresh_every_value = 50;

// Both blocks with the same settings the paths reload from.
void same_settings(ResidentBlock& b) {
    b.idle_reload = idle_reload_value;
    b.move_interval = move_interval_value;
    b.refresh_every = refresh_every_value;
}

// What the virtual PC's handler did with one call.
struct VirtualRun {
    // Mirrors the parts of InterruptRun that expect_agreement compares. The last flag describes
    // only the latest call of the previous handler and stays false when that handler was never
    // reached.
    Fields after;
    int previous_handler_calls = 0;
    bool last_passed_on_unchanged = false;
};

// A stand-in previous handler for the virtual PC that records its calls as
// the emulator's does and answers as its stand-ins do: a key waits for
// every read and status call, and DOS tells the emulator's time and date.
class RecordingHandler {
  public:
    static constexpr platform::FarPointer at =
        platform::FarPointer::at(quorvel_test::stand_in_segment, 0x0300);

    // The registered routine keeps a pointer to this object, so the object must stay where it is
    // for as long as the machine may raise the interrupt. run_virtual ensures that by holding both
    // as locals and raising its interrupt before either goes away.
    RecordingHandler(BlockMachine& pc, std::uint8_t number) : pc_(pc) {
        pc.machine.register_routine(
            at,
            [this, number] {
                pc::Machine& m = pc_.machine;
                ++calls;
                // An interrupt pushes three words: flags, CS and IP. A hook that jumps on with the
                // caller's own frame arrives with SP exactly 6 lower, for example 0FFAh for a
                // caller at 1000h, while one that pushed a frame of its own would arrive lower
                // still. The flags are not part of this comparison.
                last_unchanged =
                    m.cpu.ss == caller.ss &&
                    m.cpu.sp == static_cast<std::uint16_t>(caller.sp - 6) &&
                    m.cpu.ax == caller.ax && m.cpu.bx == caller.bx && m.cpu.cx == caller.cx &&
                    m.cpu.dx == caller.dx && m.cpu.si == caller.si && m.cpu.di == caller.di &&
                    m.cpu.bp == caller.bp && m.cpu.ds == caller.ds && m.cpu.es == caller.es;
                const std::uint8_t function = m.cpu.ah();
                if (number == 0x21) {
                    answer_time_and_date(m.cpu);
                } else if (number == 0x16 && (function & ~key_read_function_bits) <= 1) {
                    // The zero flag has to go back to the caller as clear, meaning that a key
                    // waits. A plain interrupt return would bring back the flags stacked at the
                    // call, so this branch uses the return that carries the zero flag and leaves
                    // before the common one.
                    m.cpu.ax = waiting_key;
                    m.cpu.set_flag(platform::zero_flag, false);
                    m.return_from_interrupt_with_flags(platform::zero_flag);
                    return;
                }
                m.return_from_interrupt();
            },
            "recording previous handler");
    }

    static constexpr std::uint16_t waiting_key = 0x1C0D;
    // Must be filled just before the interrupt is raised, since the routine compares against it on
    // every call.
    platform::Registers caller{};
    int calls = 0;
    bool last_unchanged = false;

  private:
    // The time and date come from the emulated PC, so a snapshot stores the same clock in both
    // blocks and the fields can be compared. The hundredths and the day of the week are fixed at
    // 0, and other functions leave the registers alone.
    static void answer_time_and_date(platform::Registers& r) {
        const RealPc& real = installed();
        if (r.ah() == 0x2C) {
            r.cx = platform::make_word(real.hour, real.minute);
            r.dx = platform::make_word(real.second, 0);
        } else if (r.ah() == 0x2A) {
            r.cx = real.year;
            r.dx = platform::make_word(real.month, real.day);
            r.set_al(0);
        }
    }
    BlockMachine& pc_;
};

// Builds a new machine for each call, so unlike the real side nothing carries over from one case
// to the next.
VirtualRun run_virtual(std::uint8_t number, std::uint16_t handler_offset, const Fields& before,
                       std::uint16_t ax) {
    BlockMachine pc;
    pc.stand_handlers();
    RecordingHandler previous(pc, number);
    // The recorder has to stand in the vector before the hook is put there, because what pc.hook
    // returns is then noted as the handler to pass calls on to.
    pc.machine.set_vector(number, RecordingHandler::at);
    ResidentBlock& b = pc.block();
    b.resident_segment = pc.segment();
    same_settings(b);
    const platform::FarPointer slot = pc.hook(number, handler_offset);
    // One call drives a single hook. Giving all three the same previous handler spares a choice by
    // interrupt number.
    quorvel_test::set_previous(b, keyboard_hook_offset, slot);
    quorvel_test::set_previous(b, timer_hook_offset, slot);
    quorvel_test::set_previous(b, dos_call_hook_offset, slot);
    before.into(b);
    platform::Registers& cpu = pc.machine.cpu;
    const platform::Registers call = caller_registers(ax);
    ::pc::load_general_registers(cpu, call);
    // Copied from the processor and not from the prepared registers, because SS and SP belong to
    // the machine and the recorder checks them too.
    previous.caller = cpu;
    pc.machine.software_interrupt(number);
    return VirtualRun{Fields::of(b), previous.calls, previous.last_unchanged};
}

// Runs the case on the shared installed image, so the settings and the fields are written again
// each time. The outcome stays in the real block until the next run, and callers read it from
// there.
InterruptRun run_real(std::uint8_t number, const Fields& before, std::uint16_t ax) {
    RealPc& pc = installed();
    // Matches the key that RecordingHandler reports. For the other interrupts it is set back to 0,
    // so that a key from an earlier keyboard case does not linger.
    pc.waiting_key = number == 0x16 ? RecordingHandler::waiting_key : 0;
    ResidentBlock& b = real_block();
    same_settings(b);
    before.into(b);
    return pc.interrupt(number, caller_registers(ax));
}

// The outcome both must share, and what the real stub must also keep: the
// caller's registers and at most three words of its stack for the tick.
void expect_agreement(std::uint8_t number, std::uint16_t handler_offset, const Fields& before,
                      std::uint16_t ax) {
    // The real block is read straight after run_real; another run in between would replace the
    // fields being compared. The number of calls to the previous handler is compared as well, so a
    // hook that swallows a call is told from one that passes it on.
    const VirtualRun expected = run_virtual(number, handler_offset, before, ax);
    const InterruptRun real = run_real(number, before, ax);
    EXPECT_EQ(Fields::of(real_block()), expected.after);
    EXPECT_EQ(real.previous_handler_calls, expected.previous_handler_calls);
    EXPECT_EQ(real.last_passed_on_unchanged, expected.last_passed_on_unchanged);
}

// The values appear in decimal in a failure's trace: AX 3D5Ah is shown as 15706.
std::string state_text(const Fields& f, std::uint16_t ax) {
    std::ostringstream out;
    PrintTo(f, &out);
    out << " AX " << ax;
    return out.str();
}

// A state in which one call makes no counter run out: 500 ticks to the minute, the clock at 08:10
// and three countdowns at 1000. The tests start from it and change only what they are about, and
// the initialiser follows the order of Fields.
Fields quiet() {
    return Fields{0, 0, 500, 10, 8, 0, 0, 1000, 1000, 1000, 0, 0, 0, 0};
}

// Goes through 16 flag sets, 2 sets of other state bits, 3 run flag values, 4 clocks and 2 by 2
// countdowns, 1536 states in all. The virtual handler runs once for each state and the real stub
// twice.
TEST(FastPathsAgree, TimerTickInEveryStateOfItsFlagsAndCounters) {
    const std::uint8_t flag_bits[] = {state_flag::busy.mask, state_flag::in_tick.mask,
                                      state_flag::move_due.mask, state_flag::blanked.mask};
    struct Clock {
        std::uint16_t ticks;
        std::uint8_t minute, hour, blank_minutes, blank_hours;
    };
    // The first clock is far from the end of its minute; the others end it on this tick. They take
    // 08:10 to a plain next minute, 08:59 across the hour and 23:59 across midnight, the last with
    // the blank time at 255:59, where the hours already fill their byte.
    const Clock clocks[] = {
        {500, 10, 8, 0, 0}, {1, 10, 8, 4, 0}, {1, 59, 8, 59, 2}, {1, 59, 23, 59, 255}};
    // With 1 the countdown is at its last count when the tick comes, and with 3 it has counts to
    // spare.
    const std::uint16_t countdowns[] = {1, 3};
    for (unsigned bits = 0; bits < 16; ++bits) {
        // The second round starts with other bits already set in the state byte, so a path that
        // stores a whole new byte where it should change single bits ends with a different state.
        for (const std::uint8_t others : {std::uint8_t{0}, std::uint8_t{0x5C}}) {
            std::uint8_t state = others;
            for (unsigned i = 0; i < 4; ++i) {
                // Bit i of the counter picks entry i of flag_bits. For example, 5 is binary 0101
                // and sets busy and move_due.
                state =
                    static_cast<std::uint8_t>(state | ((bits >> i & 1) != 0 ? flag_bits[i] : 0));
            }
            // DFh sets every run flag bit but 20h, so bits that the tick has no use for are there
            // to be kept.
            for (const std::uint8_t run :
                 {std::uint8_t{0}, run_flag::blank_request.mask, std::uint8_t{0xDF}}) {
                for (const Clock& clock : clocks) {
                    for (const std::uint16_t idle : countdowns) {
                        for (const std::uint16_t move : countdowns) {
                            Fields f = quiet();
                            f.run_flags = run;
                            f.state_flags = state;
                            f.ticks_to_minute = clock.ticks;
                            f.clock_minute = clock.minute;
                            f.clock_hour = clock.hour;
                            f.blank_minutes = clock.blank_minutes;
                            f.blank_hours = clock.blank_hours;
                            f.idle_countdown = idle;
                            f.move_countdown = move;
                            SCOPED_TRACE(state_text(f, 0));
                            expect_agreement(0x1C, timer_hook_offset, f, 0);
                            // A second run from the same state, because expect_agreement does not
                            // hand out its InterruptRun. run_real writes all the fields again, so
                            // the first run has no effect on this one.
                            const InterruptRun& real = run_real(0x1C, f, 0);
                            EXPECT_FALSE(real.entered_shared_entry);
                            // Taking 1000h as SP before the call, the interrupt's own frame uses 6
                            // bytes and three pushed words another 6, so SP may fall to 0FF4h and
                            // no lower. A tick can arrive on whatever stack a program has at that
                            // moment, which may be small.
                            EXPECT_GE(real.lowest_sp, 0x1000 - 6 - 6)
                                << "the tick used more than three words of the caller's stack";
                            // A tick interrupts a program at any point, so even AX and the flags
                            // have to come back as they were.
                            EXPECT_EQ(real.after.ax, caller_registers(0).ax);
                            EXPECT_EQ(real.after.flags, caller_registers(0).flags);
                        }
                    }
                }
            }
        }
    }
}

// 0Eh and 0Fh lie on either side of the first counted function. Among the countdowns, 1 runs out
// on a counted call, 2 goes down to 1, and 0 wraps to FFFFh. A refresh already under way must hold
// back a second snapshot.
TEST(FastPathsAgree, DosCallsCountedOrNotAndTheSnapshotBehindTheCountdown) {
    const std::uint8_t functions[] = {0x00, 0x0B, 0x0E, 0x0F, 0x19, 0x3D, 0xFF};
    const std::uint16_t countdowns[] = {0, 1, 2, 0xFFFF};
    for (const std::uint8_t function : functions) {
        for (const std::uint16_t countdown : countdowns) {
            for (const std::uint8_t refreshing : {std::uint8_t{0}, std::uint8_t{1}}) {
                Fields f = quiet();
                f.refresh_countdown = countdown;
                f.in_refresh = refreshing;
                // 77h is none of the functions tried, so a path that fails to note the function it
                // was entered with leaves it behind.
                f.dos_function_entered = 0x77;
                const std::uint16_t ax = platform::make_word(function, 0x5A);
                SCOPED_TRACE(state_text(f, ax));
                expect_agreement(0x21, dos_call_hook_offset, f, ax);
                // This call goes on from the state that the run before it left, without writing
                // the fields again. Counted functions are not checked for the shared entry here,
                // since their path depends on the countdown.
                if (function < first_counted_dos_function) {
                    EXPECT_FALSE(
                        installed().interrupt(0x21, caller_registers(ax)).entered_shared_entry)
                        << "a console call is served in the stub";
                }
            }
        }
    }
}

// The keyboard's fast path decides on the request, the due move, busy and
// the function; a call it passes on must be one the C++ hook passes on
// untouched. States that make the hook blank, move or unblank are left to
// the DOSBox cases.
TEST(FastPathsAgree, KeyboardCallsPassedOnOrServed) {
    // Where a due move or a blanked screen appears in this list, busy is set with it, so the hook
    // has no reason to blank, move or unblank in these states.
    const std::uint8_t states[] = {0,
                                   state_flag::busy.mask,
                                   state_flag::in_tick.mask,
                                   state_flag::pass_unblank_key.mask,
                                   (state_flag::blanked | state_flag::busy).mask,
                                   (state_flag::busy | state_flag::move_due).mask};
    const std::uint8_t functions[] = {0x00, 0x01, 0x02, 0x05, 0x10, 0x11, 0x12, 0x20, 0xEF, 0xFF};
    for (const std::uint8_t state : states) {
        // With DFh the stub is still expected to serve the call, unlike with the blank request at
        // the end of this test. The other run flags must not send a call to the shared entry.
        for (const std::uint8_t run : {std::uint8_t{0}, std::uint8_t{0xDF}}) {
            for (const std::uint8_t function : functions) {
                Fields f = quiet();
                f.state_flags = state;
                f.run_flags = run;
                const std::uint16_t ax = platform::make_word(function, 0x00);
                SCOPED_TRACE(state_text(f, ax));
                expect_agreement(0x16, keyboard_hook_offset, f, ax);
                // The mask drops bit 10h, so 00h and 10h both give 0 and need the shared entry,
                // while 11h gives 01h and is served in the stub. With busy set, every function
                // goes to the shared entry.
                const bool served_in_stub = !state_flag::busy.in(state) && (function & 0xEF) != 0;
                const InterruptRun real = run_real(0x16, f, ax);
                EXPECT_EQ(real.entered_shared_entry, !served_in_stub);
            }
        }
    }
    // A pending request or a due move always goes to the shared entry.
    for (const Fields& pending :
         {Fields{run_flag::blank_request.mask, 0, 500, 10, 8, 0, 0, 1000, 1000, 1000, 0, 0, 0, 0},
          Fields{0, (state_flag::move_due | state_flag::blanked).mask, 500, 10, 8, 0, 0, 1000, 1000,
                 1000, 0, 0, 0, 0}}) {
        SCOPED_TRACE(state_text(pending, 0x0100));
        // Function 01h would be served in the stub if nothing were pending, so reaching the shared
        // entry here is due to the state alone. Only the real side runs.
        EXPECT_TRUE(run_real(0x16, pending, 0x0100).entered_shared_entry);
    }
}

// The critical-error handler's answer for each set of answers DOS allows
// (AH's bits 3 Fail, 4 Retry, 5 Ignore, beside the access bits), the answer
// noted for a DOS that marks none, and the Retry answers left: the C++
// handler and the real stub give the same AL and leave the same count, and
// both note DI.
TEST(FastPathsAgree, CriticalErrorAnswersWhatDosAllows) {
    // The first three numbers are what the handler is given; the last two are the AL it must
    // return and the count it must leave.
    struct Case {
        const char* name;
        std::uint8_t ah, noted, retries_left;
        std::uint8_t al, retries_after;
    };
    // These are DOS's own codes for the answer in AL. Code 2, which ends the program, is not
    // expected in any case.
    constexpr std::uint8_t fail = 3, ignore = 0, retry = 1;
    // Fail is preferred, then Ignore, then Retry. 1Dh has bits 3 and 4 set and gets Fail with the
    // count still 3; 31h has bits 4 and 5 and gets Ignore; 15h has only bit 4 and gets Retry, with
    // the count going from 3 to 2. At 0 the count wraps to FFh and the answer is Fail.
    const Case cases[] = {
        {"fail_and_retry_as_a_disk_allows", 0x1D, fail, 3, fail, 3},
        {"fail_retry_and_ignore", 0x38, fail, 3, fail, 3},
        {"fail_alone", 0x08, fail, 3, fail, 3},
        {"ignore_and_retry_without_fail", 0x31, fail, 3, ignore, 3},
        {"ignore_alone", 0x20, fail, 3, ignore, 3},
        {"retry_alone_is_retried", 0x15, fail, 3, retry, 2},
        {"retry_alone_for_the_last_time", 0x10, fail, 1, retry, 0},
        {"retry_alone_when_the_retries_are_spent_fails", 0x10, fail, 0, fail, 0xFF},
        {"nothing_marked_takes_the_noted_fail", 0x05, fail, 3, fail, 3},
        {"nothing_marked_takes_the_noted_ignore_of_dos_2", 0x01, ignore, 3, ignore, 3},
    };
    RealPc& real = installed();
    // The block begins at offset 0 of its segment, so stepping back by the segment times 16 gives
    // the start of the emulated memory, where the interrupt vectors lie.
    std::uint8_t* const memory = real.block() - (std::uint32_t{quorvel_real::load_segment} << 4);
    std::uint8_t* const vector = memory + 0x24 * 4;
    std::uint8_t kept[4];
    // The installed image is shared with the other tests, so the old vector is kept and put back
    // at the end.
    std::memcpy(kept, vector, sizeof kept);
    // A vector holds the offset first and then the segment, each with its low byte first.
    const std::uint8_t ours[4] = {
        critical_error_hook_offset & 0xFF, critical_error_hook_offset >> 8,
        quorvel_real::load_segment & 0xFF, quorvel_real::load_segment >> 8};
    std::memcpy(vector, ours, sizeof ours);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Registers call = caller_registers(platform::make_word(c.ah, 0x00));
        call.di = 0x0002;

        BlockMachine pc;
        pc.stand_handlers();
        ResidentBlock& b = pc.block();
        b.critical_error_answer = c.noted;
        b.critical_error_retries = c.retries_left;
        pc.hook(0x24, critical_error_hook_offset);
        ::pc::load_general_registers(pc.machine.cpu, call);
        pc.machine.software_interrupt(0x24);
        EXPECT_EQ(pc.machine.cpu.al(), c.al);
        EXPECT_EQ(b.critical_error_retries, c.retries_after);
        EXPECT_EQ(b.critical_error_code, 0x0002);

        ResidentBlock& rb = real_block();
        rb.critical_error_answer = c.noted;
        rb.critical_error_retries = c.retries_left;
        // The real block lives on from case to case, so the code is cleared first; otherwise the
        // 0002h of the case before would pass for this one's.
        rb.critical_error_code = no_critical_error;
        const InterruptRun run = real.interrupt(0x24, call);
        EXPECT_EQ(run.after.al(), c.al);
        EXPECT_EQ(run.after.ah(), c.ah) << "AH is DOS's";
        EXPECT_EQ(rb.critical_error_retries, c.retries_after);
        EXPECT_EQ(rb.critical_error_code, 0x0002);
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the vector is put back
    // even after one has failed.
    std::memcpy(vector, kept, sizeof kept);
}

}  // namespace

namespace {

// The answer of QUORVEL's own number of 2Dh, with the table it points at.
struct MultiplexAnswer {
    // The two builds sit at different segments, so DX is reduced to whether it names the block's
    // own segment. The table is kept as plain bytes, which compare with a single ==.
    platform::Registers registers;
    bool segment_is_own;
    std::array<std::uint8_t, sizeof(MultiplexHotkeys)> hotkeys;
};

}  // namespace

// The real build's stub takes 2Dh's own number to multiplex_own_number
// through the shared entry, which the virtual PC's multiplex_hook calls once
// it has tested the number. Both answer alike, the hot key's shift for each
// kind of key.
TEST(FastPathsAgree, MultiplexFunctionsOnTheOwnNumber) {
    // The first five have a zero low byte and the last two do not, so both forms of key code pass
    // through the handler.
    constexpr std::uint16_t hotkeys[] = {0x3200, 0x3B00, 0x6800, 0x7800, 0x5400, 0x1E61, 0x2C1A};
    constexpr std::uint8_t functions[] = {0x00, 0x01, 0x03, 0x04, 0x05, 0x06};
    for (const std::uint16_t hotkey : hotkeys) {
        for (const std::uint8_t function : functions) {
            SCOPED_TRACE(testing::Message()
                         << "hotkey " << std::hex << hotkey << " function " << +function);
            // AH carries the multiplex number and AL the function, so the bare function value
            // leaves AH at 00h.
            const std::uint16_t ax = function;  // number 00h, which both took
            BlockMachine pc;
            pc.stand_handlers();
            ResidentBlock& b = pc.block();
            b.resident_segment = pc.segment();
            b.hotkey = hotkey;
            b.multiplex_number = 0;
            pc.hook(multiplex_interrupt, multiplex_hook_offset);
            const platform::Registers virtual_after =
                pc.machine.call_interrupt(multiplex_interrupt, caller_registers(ax));
            MultiplexAnswer on_virtual{virtual_after, virtual_after.dx == pc.segment(), {}};
            std::memcpy(on_virtual.hotkeys.data(), &b.multiplex_hotkeys, sizeof(MultiplexHotkeys));

            ResidentBlock& real = real_block();
            real.hotkey = hotkey;
            // The block is given back its own fields, so the run changes only the reload settings.
            // The hot key belongs to neither group and had to be written beforehand.
            const InterruptRun run = run_real(multiplex_interrupt, Fields::of(real), ax);
            MultiplexAnswer on_real{run.after, run.after.dx == quorvel_real::load_segment, {}};
            std::memcpy(on_real.hotkeys.data(), &real.multiplex_hotkeys, sizeof(MultiplexHotkeys));

            EXPECT_TRUE(run.entered_shared_entry);
            EXPECT_EQ(on_real.registers.ax, on_virtual.registers.ax);
            EXPECT_EQ(on_real.registers.bx, on_virtual.registers.bx);
            EXPECT_EQ(on_real.registers.cx, on_virtual.registers.cx);
            EXPECT_EQ(on_real.registers.di, on_virtual.registers.di);
            EXPECT_EQ(on_real.segment_is_own, on_virtual.segment_is_own);
            // The tables are compared for function 05h only. The real block outlives the loop's
            // turns and may still hold a table made for an earlier hot key, while the virtual one
            // is new each time.
            if (function == 0x05) {
                EXPECT_EQ(on_real.hotkeys, on_virtual.hotkeys);
            }
        }
    }
}
