// INT 15h AH=87h: words moved between conventional memory and the linear
// frame buffer as the descriptor table names them, and refused where no
// memory answers.
#include <gtest/gtest.h>

#include "bios_fixture.h"
#include "pc/bios/vbe.h"
#include "tests/support/case_name.h"

namespace {

using quorvel_test::BiosMachine;

// The table lies at linear 30000h and the data buffer at 40000h, so neither overwrites the other.
constexpr std::uint16_t table_segment = 0x3000;
constexpr std::uint32_t buffer = 0x40000;
constexpr std::uint32_t frame_buffer = pc::Vbe::linear_frame_buffer;

struct MoveMachine : BiosMachine {
    MoveMachine() : BiosMachine(pc::Adapter::vga) {}

    // Writes one descriptor: the limit, then the base split over bytes 2 to 4 and byte 7, with the
    // access byte 93h at 5. A base of E0012340h becomes 2340h, 01h and E0h. Byte 6 stays as move()
    // cleared it.
    void describe(std::uint16_t at, std::uint32_t base) {
        const platform::FarPointer d = platform::FarPointer::at(table_segment, at);
        machine.memory.write16(d, 0xFFFF);
        machine.memory.write16(d.plus(2), static_cast<std::uint16_t>(base));
        machine.memory.write8(d.plus(4), static_cast<std::uint8_t>(base >> 16));
        machine.memory.write8(d.plus(5), 0x93);
        machine.memory.write8(d.plus(7), static_cast<std::uint8_t>(base >> 24));
    }
    // The table is six descriptors of 8 bytes, 48 in all. It is cleared before the source at 10h
    // and the destination at 18h are filled in, so nothing of an earlier move remains. ES:SI
    // points at it and CX counts words, not bytes.
    platform::Registers move(std::uint32_t from, std::uint32_t to, std::uint16_t words) {
        machine.memory.fill(platform::FarPointer::at(table_segment, 0).linear(), 48, 0);
        describe(0x10, from);
        describe(0x18, to);
        machine.cpu.es = table_segment;
        machine.cpu.si = 0;
        return call(0x15, 0x8700, 0, words);
    }
    pc::VideoPlanes& planes() { return bios->video().planes(); }
};

TEST(BlockMove, CarriesBytesToAndFromTheLinearFrameBuffer) {
    MoveMachine pc;
    // Mode 103h with bit 14 set: the linear frame buffer answers only in a mode set this way.
    pc.call(0x10, 0x4F02, 0x4103);
    for (std::uint32_t i = 0; i < 64; ++i) {
        pc.machine.memory.write8(buffer + i, static_cast<std::uint8_t>(0xA0 + i));
    }
    // 32 words are 64 bytes, so they fill 12340h to 1237Fh and the last is A0h + 3Fh = DFh. The
    // bytes on either side must stay 0.
    const platform::Registers to = pc.move(buffer, frame_buffer + 0x12340, 32);
    EXPECT_FALSE(to.carry());
    EXPECT_EQ(to.ah(), 0);
    EXPECT_EQ(pc.planes().byte(0x1233F), 0);
    EXPECT_EQ(pc.planes().byte(0x12340), 0xA0);
    EXPECT_EQ(pc.planes().byte(0x1237F), 0xDF);
    EXPECT_EQ(pc.planes().byte(0x12380), 0);

    // The last word of the 2 MiB still moves. Its low byte comes first, so 5Ah and 5Bh read back
    // as 5B5Ah.
    pc.planes().byte(0x1FFFFE) = 0x5A;
    pc.planes().byte(0x1FFFFF) = 0x5B;
    EXPECT_FALSE(pc.move(frame_buffer + 0x1FFFFE, buffer + 0x100, 1).carry());
    EXPECT_EQ(pc.machine.memory.read16(buffer + 0x100), 0x5B5A);
}

struct RefusedCase {
    const char* name;
    std::uint16_t mode;  // set with 4F02h first
    std::uint32_t from, to;
    std::uint16_t words;
};

class BlockMoveRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BlockMoveRefused, ReachesNoMemory) {
    const RefusedCase& c = GetParam();
    MoveMachine pc;
    pc.call(0x10, 0x4F02, c.mode);
    // A marker where three of the cases would write: it must survive, as a refused move copies
    // nothing.
    pc.machine.memory.write8(buffer, 0x77);
    const platform::Registers r = pc.move(c.from, c.to, c.words);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ah(), 0x02);
    EXPECT_EQ(pc.machine.memory.read8(buffer), 0x77);
}

// Two words from 1FFFFEh need four bytes where only two are left. Mode 0101h lacks bit 14, so the
// frame buffer does not answer. The last two cases name a source at 16 MiB and a destination at 2
// MiB, where there is no memory.
INSTANTIATE_TEST_SUITE_P(
    Moves, BlockMoveRefused,
    ::testing::Values(RefusedCase{"PastTheFrameBuffer", 0x4101, frame_buffer + 0x1FFFFE, buffer, 2},
                      RefusedCase{"WindowedMode", 0x0101, frame_buffer, buffer, 1},
                      RefusedCase{"PastTheMemory", 0x4101, 0x01000000, buffer, 1},
                      RefusedCase{"ToNowhere", 0x4101, buffer + 2, 0x00200000, 1}),
    quorvel_test::CaseName());

TEST(BlockMove, OtherFunctionsAreUnknown) {
    MoveMachine pc;
    // AH=88h is refused with carry set and 86h in AH, unlike a failed move, which gives 02h.
    const platform::Registers r = pc.call(0x15, 0x8800);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ah(), 0x86);
}

}  // namespace
