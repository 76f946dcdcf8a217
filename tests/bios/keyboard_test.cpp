/*
 * Drives the keyboard services of INT 16h as a program would, with keys put into the BIOS buffer
 * by press_key or by function 05h. The standard functions 00h and 01h translate or drop keys that
 * the extended functions 10h and 11h report. When the buffer is empty, a read or a status poll
 * calls the machine's input source and lets ticks pass, which the tests count through
 * TypingSource.
 */
#include <gtest/gtest.h>

#include <functional>

#include "bios_fixture.h"

namespace {

using quorvel_test::BiosMachine;
// Stored behind the key under test. It reads the same through both functions, so getting it back
// means that the key before it was skipped.
constexpr std::uint16_t sentinel = 0x2C7A;  // "z"

struct ReadCase {
    const char* what;
    std::uint16_t stored;
    std::uint16_t standard;  // what 00h returns; `sentinel` when 00h skips the key
    std::uint16_t extended;  // what 10h returns
};

class KeyRead : public ::testing::TestWithParam<ReadCase> {};

// A read takes its key out of the buffer, so each function gets its own machine. The second key
// also keeps function 00h from waiting when it skips the first.
TEST_P(KeyRead, ThroughStandardAndExtendedRead) {
    const ReadCase& c = GetParam();
    for (const int function : {0x00, 0x10}) {
        BiosMachine pc;
        ASSERT_TRUE(pc.bios->press_key(c.stored));
        ASSERT_TRUE(pc.bios->press_key(sentinel));
        // The function number goes in AH: 10h becomes AX = 1000h.
        const auto r = pc.call(0x16, static_cast<std::uint16_t>(function << 8));
        EXPECT_EQ(r.ax, function == 0 ? c.standard : c.extended)
            << c.what << " function " << int(function) << " gave " << std::hex << r.ax;
    }
}

// In a grey key the E0h low byte is a mark that 00h clears, so 4BE0h reads as 4B00h. With a scan
// code of 0, E0h and F0h are characters and pass unchanged. Alt-Esc, 01F0h, loses its F0h even in
// the extended read.
INSTANTIATE_TEST_SUITE_P(Keyboard, KeyRead,
                         ::testing::Values(ReadCase{"a", 0x1E61, 0x1E61, 0x1E61},
                                           ReadCase{"Enter", 0x1C0D, 0x1C0D, 0x1C0D},
                                           ReadCase{"AltM", 0x3200, 0x3200, 0x3200},
                                           ReadCase{"KeypadLeft", 0x4B00, 0x4B00, 0x4B00},
                                           ReadCase{"GreyLeft", 0x4BE0, 0x4B00, 0x4BE0},
                                           ReadCase{"CtrlGreyHome", 0x77E0, 0x7700, 0x77E0},
                                           ReadCase{"KeypadEnter", 0xE00D, 0x1C0D, 0xE00D},
                                           ReadCase{"KeypadSlash", 0xE02F, 0x352F, 0xE02F},
                                           ReadCase{"F11", 0x8500, sentinel, 0x8500},
                                           ReadCase{"F12", 0x8600, sentinel, 0x8600},
                                           ReadCase{"AltGreyLeft", 0x9B00, sentinel, 0x9B00},
                                           ReadCase{"AltEsc", 0x01F0, sentinel, 0x0100},
                                           ReadCase{"AltKeypadE0", 0x00E0, 0x00E0, 0x00E0},
                                           ReadCase{"AltKeypadF0", 0x00F0, 0x00F0, 0x00F0}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

// The standard status translates only what it returns. The buffer keeps 4BE0h, as the extended
// read afterwards shows.
TEST(Keyboard, StatusReportsWithZeroFlagAndLeavesTheKey) {
    BiosMachine pc;
    pc.bios->press_key(0x4BE0);
    auto r = pc.call(0x16, 0x1100);
    EXPECT_FALSE(r.zero());
    EXPECT_EQ(r.ax, 0x4BE0);
    r = pc.call(0x16, 0x0100);
    EXPECT_FALSE(r.zero());
    EXPECT_EQ(r.ax, 0x4B00);
    EXPECT_EQ(pc.bios->keys_in_buffer(), 1u);
    EXPECT_EQ(pc.call(0x16, 0x1000).ax, 0x4BE0);
    r = pc.call(0x16, 0x0100);
    EXPECT_TRUE(r.zero());
    EXPECT_TRUE(r.flags & platform::interrupt_flag) << "the caller's IF comes back";
}

// The status call removes F11 instead of only hiding it; left at the head, it would keep later
// keys from being seen.
TEST(Keyboard, StandardStatusDropsKeysItCannotReport) {
    BiosMachine pc;
    pc.bios->press_key(0x8500);  // F11
    const auto r = pc.call(0x16, 0x0100);
    EXPECT_TRUE(r.zero());
    EXPECT_TRUE(pc.bios->key_buffer_empty());
}

// Head equal to tail means an empty ring, so one slot stays free and the sixteenth key is refused.
TEST(Keyboard, BufferHoldsFifteenKeysAndWrapsInsideItsArea) {
    BiosMachine pc;
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(pc.bios->press_key(static_cast<std::uint16_t>(0x1E61 + i)));
    }
    EXPECT_FALSE(pc.bios->press_key(0x1E00));
    EXPECT_EQ(pc.call(0x16, 0x0500, 0, 0x1E00).al(), 1) << "05h reports a full buffer";
    EXPECT_EQ(pc.bios->keys_in_buffer(), 15u);
    // Read and type round the ring several times.
    std::uint16_t expected = 0x1E61;
    // Each round reads before it stores, because the full buffer takes no key until one is gone.
    // Round i stores 1E61h + 15 + i, which comes back fifteen rounds later, so the values read
    // rise by one throughout. The last one stored is 1EABh.
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(pc.call(0x16, 0x1000).ax, expected++);
        EXPECT_EQ(pc.call(0x16, 0x0500, 0, static_cast<std::uint16_t>(0x1E61 + 15 + i)).al(), 0);
        // Both pointers must go back to the first slot on reaching the end, and never rest on the
        // end itself.
        EXPECT_GE(pc.bda16(platform::bda::key_buffer_head), platform::bda::key_buffer_first);
        EXPECT_LT(pc.bda16(platform::bda::key_buffer_head), platform::bda::key_buffer_end);
        EXPECT_GE(pc.bda16(platform::bda::key_buffer_tail), platform::bda::key_buffer_first);
        EXPECT_LT(pc.bda16(platform::bda::key_buffer_tail), platform::bda::key_buffer_end);
    }
    EXPECT_EQ(pc.bios->keys_in_buffer(), 15u);
}

struct TypingSource : pc::InputSource {
    std::function<void(pc::Machine&)> on_idle_do;
    int idles = 0;
    void on_idle(pc::Machine& m) override {
        // Counted before the callback runs, so the callback sees the number of the current call.
        ++idles;
        if (on_idle_do) {
            on_idle_do(m);
        }
    }
};

TEST(Keyboard, BlockingReadWaitsWithTicksGoingOn) {
    BiosMachine pc;
    TypingSource source;
    // The key arrives in the third idle call. Only the first two calls are followed by a wait for
    // a tick, hence the count of 2 below.
    source.on_idle_do = [&](pc::Machine&) {
        if (source.idles == 3) {
            pc.bios->press_key(0x1C0D);
        }
    };
    pc.machine.set_input_source(&source);
    const auto r = pc.call(0x16, 0x0000);
    EXPECT_EQ(r.ax, 0x1C0D);
    EXPECT_EQ(source.idles, 3);
    EXPECT_EQ(pc.bda16(platform::bda::tick_count_low), 2) << "two ticks passed while waiting";
}

// Each empty poll gives one idle call and one tick, so a program that polls in a loop doesn't need
// many calls to see time pass. The source has no callback here and only counts.
TEST(Keyboard, EmptyStatusPollLetsTimeJumpToTheNextTick) {
    BiosMachine pc;
    TypingSource source;
    pc.machine.set_input_source(&source);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(pc.call(0x16, 0x0100).zero());
    }
    EXPECT_EQ(source.idles, 5);
    EXPECT_EQ(pc.bda16(platform::bda::tick_count_low), 5);
}

TEST(Keyboard, ShiftFlagsAndScrollLock) {
    BiosMachine pc;
    EXPECT_FALSE(pc.bios->scroll_lock());
    pc.bios->set_scroll_lock(true);
    EXPECT_TRUE(pc.bios->scroll_lock());
    // Equality, not a bit test: no other shift flag may be set.
    EXPECT_EQ(pc.bda8(platform::bda::shift_flags), platform::bda::scroll_lock_on);
    EXPECT_EQ(pc.call(0x16, 0x0200).al(), 0x10);
    EXPECT_EQ(pc.call(0x16, 0x1200).ax, 0x0010);
    pc.bios->set_scroll_lock(false);
    EXPECT_EQ(pc.call(0x16, 0x0200).al(), 0x00);
}

TEST(Keyboard, UnknownFunctionChangesNothingAndIsLogged) {
    BiosMachine pc;
    // Each register gets a different value, so a changed or swapped one shows.
    const auto r = pc.call(0x16, 0x7700, 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(r.ax, 0x7700);
    EXPECT_EQ(r.bx, 0x1111);
    EXPECT_EQ(r.cx, 0x2222);
    EXPECT_EQ(r.dx, 0x3333);
    // Asserted first, as back() needs a line to return.
    ASSERT_FALSE(pc.machine.log_lines().empty());
    EXPECT_NE(pc.machine.log_lines().back().find("16h"), std::string::npos);
}

}  // namespace
