// The pseudo-random source and the two colour rules, to the bit.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "message/move_message.h"
#include "pc/machine.h"
#include "platform/far_pointer.h"
#include "tests/message/message_pc.h"
#include "tests/support/case_name.h"

namespace {

using quorvel_test::MessagePc;

struct RandomState {
    std::uint16_t tick_high;
    std::uint16_t tick_low;
    std::uint8_t hour, minute;
    std::uint16_t dos_seconds;
    std::uint8_t msg_row, msg_column;
};

void lay(MessagePc& pc, const RandomState& s) {
    pc.set_ticks((static_cast<std::uint32_t>(s.tick_high) << 16) | s.tick_low);
    pc.set_clock(s.hour, s.minute);
    pc.block().dos_seconds = s.dos_seconds;
    pc.block().msg_row = s.msg_row;
    pc.block().msg_column = s.msg_column;
}

struct RandomCase {
    std::string name;
    RandomState state;
    std::uint8_t n;
    std::uint8_t expected;
};

// With the high tick word 0 and the clock at 00:01 the first multiplier is 1,
// so the product is the mixed low word itself and its bytes are easy to read.
std::vector<RandomCase> random_cases() {
    const RandomState e5{0, 0x00E5, 0, 1, 0, 0, 0};
    return {
        {"ZeroIsZero", e5, 0, 0},
        {"OneIsOne", e5, 1, 1},
        {"MaskOf1FForSmallN", e5, 0x1F, 0x05},
        {"MaskOf3FRejectsThenTakesNextByte", e5, 0x20, 0x00},
        {"MaskOf3FAccepts", e5, 0x25, 0x25},
        {"MaskOf7FRejectsThenTakesNextByte", e5, 0x40, 0x00},
        {"MaskOf7FAccepts", e5, 0x65, 0x65},
        {"MaskOfFFRejectsThenTakesNextByte", e5, 0x80, 0x00},
        {"MaskOfFFAccepts", e5, 0xE5, 0xE5},
        {"LowestByteAlwaysFor255", e5, 0xFF, 0xE5},
        {"StoredPositionIsAdded", {0, 0xFEE0, 0, 1, 0, 0x01, 0x05}, 0xE5, 0xE5},
        {"DosSecondsAreSubtracted", {0, 0x3AE5, 0, 1, 0x3A00, 0, 0}, 0xE5, 0xE5},
        {"HighWordAndClockMultiply", {0x0002, 0x1234, 0, 1, 0, 0, 0}, 0xFF, 0x9C},  // 1234h x 3
        // Every byte of the first product fails; b is halved, the clock is
        // added again and the second product gives the result.
        {"SecondPassHalvesAndAddsTheClockAgain", {0x0010, 0xFAB9, 12, 23, 0, 0, 0}, 5, 4},
    };
}

class RandomUpto : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomUpto, ResultFollowsTheBytesOfTheProduct) {
    MessagePc pc;
    lay(pc, GetParam().state);
    EXPECT_EQ(quorvel::random_upto(GetParam().n), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomUpto, ::testing::ValuesIn(random_cases()),
                         quorvel_test::CaseName{});

TEST(RandomUptoTime, LowestByteFor255AtManyStates) {
    MessagePc pc;
    for (std::uint32_t i = 0; i < 64; ++i) {
        const RandomState s{
            static_cast<std::uint16_t>(i * 7 % 0x18), static_cast<std::uint16_t>(i * 40503u),
            static_cast<std::uint8_t>(i % 24),        static_cast<std::uint8_t>(i % 60),
            static_cast<std::uint16_t>(i * 331u),     static_cast<std::uint8_t>(i % 25),
            static_cast<std::uint8_t>(i % 80)};
        lay(pc, s);
        const std::uint16_t a = static_cast<std::uint16_t>(s.tick_low - s.dos_seconds +
                                                           ((s.msg_row << 8) | s.msg_column));
        const std::uint16_t b =
            static_cast<std::uint16_t>(s.tick_high + ((s.hour << 8) | s.minute));
        EXPECT_EQ(quorvel::random_upto(255),
                  static_cast<std::uint8_t>(static_cast<std::uint32_t>(a) * b))
            << i;
    }
}

// With the clock at 02:00 and the multiplier settled on 3FFh, 29 consecutive
// tick counts from C401h give no byte of 2 or less under the mask 1Fh: the
// call ends only because every pass reads the tick count again, and the
// timer moves it on.
TEST(RandomUptoTime, SlowestKnownInputsEndAsTheTicksAdvance) {
    MessagePc pc;
    lay(pc, RandomState{0x01FF, 0xC401, 2, 0, 0, 0, 0});
    const std::uint32_t before = pc.ticks();
    EXPECT_EQ(quorvel::random_upto(2), 2);
    EXPECT_EQ(pc.ticks() - before, 29u);
}

// The high word is read once, at the start. Here the first tick falls due
// within the first low word read, moves the count to 1F007h and clears the
// high word. With the clock at 12:23 the first multiplier, 0001h + 0C17h,
// gives no byte of 2 or less; the second, 060Ch + 0C17h = 1223h from the
// high word read, gives 11014EF5h and so 1. A high word read again (0) would
// have made it 1222h, 11005EEEh and 0.
TEST(RandomUptoTime, HighWordIsReadOnce) {
    MessagePc pc;
    lay(pc, RandomState{0x0001, 0xF006, 12, 23, 0, 0, 0});
    pc.on_tick = [&pc] { pc.machine.memory.write16(platform::FarPointer::at(0x40, 0x6E), 0x0000); };
    pc.machine.spend(
        static_cast<std::uint32_t>(pc.machine.cycles_to_next_tick() - pc::cost::memory_word - 1));
    EXPECT_EQ(quorvel::random_upto(2), 1);
    EXPECT_EQ(pc.ticks(), 0xF007u);
}

// Every n from 0 to 255 ends, in range, at a spread of clocks and positions,
// and none needs more than a few dozen ticks.
TEST(RandomUptoTime, EveryNEndsInRange) {
    MessagePc pc;
    for (int n = 0; n <= 255; ++n) {
        for (std::uint32_t k = 0; k < 6; ++k) {
            const std::uint32_t seed = static_cast<std::uint32_t>(n) * 2654435761u + k * 97u;
            lay(pc,
                RandomState{static_cast<std::uint16_t>(seed % 0x18),
                            static_cast<std::uint16_t>(seed >> 8),
                            static_cast<std::uint8_t>((seed >> 3) % 24),
                            static_cast<std::uint8_t>((seed >> 11) % 60),
                            static_cast<std::uint16_t>(seed >> 16),
                            static_cast<std::uint8_t>(k * 4), static_cast<std::uint8_t>(n % 80)});
            const std::uint32_t before = pc.ticks();
            const std::uint8_t r = quorvel::random_upto(static_cast<std::uint8_t>(n));
            EXPECT_LE(r, n);
            EXPECT_LE(pc.ticks() - before, 64u) << n << " " << k;
        }
    }
}

TEST(RandomUptoTime, SpreadsOverTheRangeAsTimePasses) {
    MessagePc pc;
    lay(pc, RandomState{0x0005, 0x1000, 14, 37, 0x1E32, 3, 17});
    std::set<std::uint8_t> seen;
    for (int i = 0; i < 400; ++i) {
        const std::uint8_t r = quorvel::random_upto(79);
        ASSERT_LE(r, 79);
        seen.insert(r);
        pc.machine.advance_to_next_tick();
    }
    EXPECT_GT(seen.size(), 40u);
}

const std::set<int> refused_attributes = {0x00, 0x08, 0x11, 0x22, 0x33, 0x44,
                                          0x55, 0x66, 0x77, 0x80, 0x88};

TEST(Colour, RefusedAttributesAreExactlyTheEleven) {
    for (int c = 0; c <= 255; ++c) {
        EXPECT_EQ(quorvel::attribute_refused(static_cast<std::uint8_t>(c)),
                  refused_attributes.count(c) == 1)
            << std::hex << c;
    }
}

struct NextColourCase {
    std::uint8_t from, to;
};

class NextColour : public ::testing::TestWithParam<NextColourCase> {};

TEST_P(NextColour, StepsOverRefusedAttributes) {
    MessagePc pc;
    pc.block().text_attr = GetParam().from;
    quorvel::next_colour();
    EXPECT_EQ(pc.block().text_attr, GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Sequences, NextColour,
                         ::testing::Values(NextColourCase{0x70, 0x71}, NextColourCase{0x07, 0x09},
                                           NextColourCase{0x7F, 0x81}, NextColourCase{0xFF, 0x01},
                                           NextColourCase{0x10, 0x12}, NextColourCase{0x87, 0x89},
                                           NextColourCase{0x76, 0x78}, NextColourCase{0x98, 0x99},
                                           NextColourCase{0x00, 0x01}, NextColourCase{0x08, 0x09}));

TEST(Colour, NextColourRunsThroughEveryAcceptedAttribute) {
    MessagePc pc;
    pc.block().text_attr = 0x01;
    std::set<int> seen;
    for (int i = 0; i < 245; ++i) {
        quorvel::next_colour();
        seen.insert(pc.block().text_attr);
    }
    EXPECT_EQ(seen.size(), 245u);
    EXPECT_EQ(pc.block().text_attr, 0x01);
}

TEST(Colour, RandomColourIsNeverRefused) {
    MessagePc pc;
    pc.set_clock(0, 1);  // small multipliers: products often 00h, which is refused
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        quorvel::random_colour();
        const std::uint8_t c = pc.block().text_attr;
        EXPECT_FALSE(quorvel::attribute_refused(c)) << int{c};
        seen.insert(c);
        pc.machine.advance_to_next_tick();
    }
    EXPECT_GT(seen.size(), 20u);
}

// In the minute after midnight, in the first hour of the tick count, the
// multiplier is 0 and every draw is 00h, which is refused: random_colour must
// not hold the keyboard call until the clock moves on.
TEST(Colour, RandomColourAtMidnightDoesNotWaitForTheNextMinute) {
    MessagePc pc;
    pc.set_ticks(0x0123);
    pc.set_clock(0, 0);
    int ticks = 0;
    pc.on_tick = [&] { ++ticks; };
    quorvel::random_colour();
    EXPECT_LT(ticks, 5);
    EXPECT_EQ(pc.block().text_attr, 0x01);
}

}  // namespace
