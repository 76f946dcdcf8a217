// The virtual PC's extended memory driver through its real interface: the
// multiplex interrupt finds it, its entry is called far, and each function
// answers with AX = 1 or with AX = 0 and the driver's error code in BL.
#include "pc/dos/xms_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/xms.h"
#include "tests/dos/dos_fixture.h"
#include "tests/support/case_name.h"

namespace {

using pc::ProgramContext;
using quorvel_test::run_in_program;
using quorvel_test::TemporaryFolder;

// Uses the extended memory driver as a DOS program would: inside run_in_program, with registers
// filled in and a far call to the entry. call_ah serves the functions that need only AX and DX,
// move_into the one that reads a description from memory. The fixture gives each test a new PC
// with this much extended memory, so handles and free space start afresh. The tests take, lock,
// free and fill blocks and restart the PC, and a table provokes the error codes.
constexpr std::uint16_t extended_kib = 256;

// Calls function AH at the driver's entry, DX given.
platform::Registers call_ah(std::uint16_t ax, std::uint16_t dx = 0) {
    platform::Registers r;
    // The function number is the high byte: 0x0900 is AH = 09h with AL = 0. DX then holds a size
    // in KiB or a handle, depending on the function.
    r.ax = ax;
    r.dx = dx;
    platform::far_call(platform::xms_driver_entry(), r);
    return r;
}

class XmsDriverTest : public ::testing::Test {
  protected:
    pc::VirtualPcConfig config() {
        pc::VirtualPcConfig c = quorvel_test::config_on(drive);
        c.extended_memory_kib = extended_kib;
        return c;
    }
    // Must stay above pc: members are initialized in the order of declaration, and pc's
    // initializer calls config(), which reads drive.
    TemporaryFolder drive;
    pc::VirtualPc pc{config()};
};

TEST_F(XmsDriverTest, TheMultiplexInterruptFindsItAndPassesOtherCallsOn) {
    run_in_program(pc, [&](ProgramContext& c) {
        EXPECT_EQ(platform::xms_driver_entry(), pc.xms->entry());
        platform::Registers other;
        other.ax = 0x1600;
        EXPECT_EQ(c.call(0x2F, other).ax, 0x1600) << "DOS's own multiplex answers it";
        const platform::Registers version = call_ah(0x0000);
        // The version is in BCD: 0300h is XMS 3.00.
        EXPECT_EQ(version.ax, 0x0300);
        EXPECT_EQ(version.dx, 0) << "no high memory area";
    });
}

TEST(XmsDriverAbsent, NoDriverAnswers) {
    TemporaryFolder drive;
    pc::VirtualPcConfig c = quorvel_test::config_on(drive);
    c.extended_memory_kib = 0;
    pc::VirtualPc pc{c};
    EXPECT_EQ(pc.xms, nullptr);
    run_in_program(pc, [&](ProgramContext&) {
        EXPECT_EQ(platform::xms_driver_entry(), platform::FarPointer{});
    });
}

TEST_F(XmsDriverTest, BlocksAreTakenFirstFitAndGivenBack) {
    run_in_program(pc, [&](ProgramContext&) {
        const platform::Registers a = call_ah(0x0900, 64);
        const platform::Registers b = call_ah(0x0900, 64);
        ASSERT_EQ(a.ax, 1);
        ASSERT_EQ(b.ax, 1);
        EXPECT_NE(a.dx, b.dx);
        platform::Registers free = call_ah(0x0800);
        // 256 - 2 x 64 = 128 KiB, still in one piece, so both answers agree.
        EXPECT_EQ(free.ax, extended_kib - 128) << "largest free block";
        EXPECT_EQ(free.dx, extended_kib - 128) << "all free memory";

        EXPECT_EQ(call_ah(0x0A00, a.dx).ax, 1);
        free = call_ah(0x0800);
        // Free now are 64 KiB at the start and 128 KiB at the end: the largest block stays 128
        // while the sum grows to 192.
        EXPECT_EQ(free.ax, extended_kib - 128) << "the gap of 64 KiB is smaller than the end";
        EXPECT_EQ(free.dx, extended_kib - 64);
        const platform::Registers again = call_ah(0x0900, 64);
        ASSERT_EQ(again.ax, 1);
        // The first gap is reused: a lock shows where the block lies.
        const platform::Registers lock = call_ah(0x0C00, again.dx);
        EXPECT_EQ(lock.ax, 1);
        // Lock returns the block's linear address in DX:BX. The base of extended memory is where
        // the first block lay, so the new one fills the gap and not the larger space at the end.
        EXPECT_EQ((std::uint32_t{lock.dx} << 16) | lock.bx, pc::XmsDriver::extended_base);
        EXPECT_EQ(call_ah(0x0D00, again.dx).ax, 1);
    });
}

// A restart frees every block, locked or not, and the handles with them:
// the driver loaded again at boot knows none, so 33 rounds of taking a block
// and restarting find room each time.
TEST_F(XmsDriverTest, ARestartFreesEveryBlock) {
    // One round more than there are handles, so even one handle left over per round would make the
    // last round fail. Memory left over shows sooner: each round takes 128 of 256 KiB, so the
    // third would find none.
    for (int round = 0; round <= pc::XmsDriver::max_handles; ++round) {
        SCOPED_TRACE(round);
        run_in_program(pc, [&](ProgramContext&) {
            const platform::Registers taken = call_ah(0x0900, 64);
            ASSERT_EQ(taken.ax, 1);
            // One block is locked and the next is not, so the restart meets both kinds.
            ASSERT_EQ(call_ah(0x0C00, taken.dx).ax, 1);
            ASSERT_EQ(call_ah(0x0900, 64).ax, 1);
        });
        EXPECT_EQ(pc.xms->blocks_allocated(), 2u);
        pc.restart();
        EXPECT_EQ(pc.xms->blocks_allocated(), 0u);
        EXPECT_EQ(pc.xms->free_kib(), extended_kib);
    }
}

struct ErrorCase {
    const char* name;
    // Returns the failing call's registers, after whatever it needs first.
    platform::Registers (*provoke)();
    std::uint8_t error;
};

// The description of a move, then the bytes it moves: in the test program's
// own buffer.
constexpr std::uint16_t move_at = ProgramContext::io_buffer;
// Directly behind the description, so that writing one does not overwrite the other.
constexpr std::uint16_t source_at = move_at + sizeof(platform::XmsMove);

// A move of `length` bytes from the program's buffer into `handle`.
platform::Registers move_into(std::uint16_t handle, std::uint32_t length, std::uint32_t offset) {
    // Writes only the description. A test that cares about the data puts it at source_at
    // beforehand.
    const std::uint16_t segment = platform::code_segment();
    constexpr std::uint16_t at = move_at;
    // Source handle 0 means conventional memory, and the source offset is then a packed
    // segment:offset address instead of a distance into a block.
    const platform::XmsMove move{
        length, 0, platform::conventional_offset(platform::FarPointer::at(segment, source_at)),
        handle, offset};
    auto* bytes = reinterpret_cast<const std::uint8_t*>(&move);
    // The driver reads the description from the PC's memory at DS:SI, so the host's struct is
    // copied there byte by byte.
    for (std::uint16_t i = 0; i < sizeof move; ++i) {
        platform::far_write8(platform::FarPointer::at(segment, static_cast<std::uint16_t>(at + i)),
                             bytes[i]);
    }
    platform::Registers r;
    r.ax = 0x0B00;
    r.ds = segment;
    r.si = at;
    platform::far_call(platform::xms_driver_entry(), r);
    return r;
}

// Handles 7, 9 and 5 name no block because each case starts on a new PC. MoveBeyondTheBlock uses a
// block of 1 KiB: offset 1023 plus 2 bytes ends at 1025, one past its 1024.
const ErrorCase error_cases[] = {
    {"AllocateMoreThanThereIs", [] { return call_ah(0x0900, extended_kib + 1); },
     pc::xms_error::all_memory_allocated},
    {"FreeNoBlock", [] { return call_ah(0x0A00, 7); }, pc::xms_error::invalid_handle},
    {"FreeALockedBlock",
     [] {
         const std::uint16_t handle = call_ah(0x0900, 1).dx;
         // The result is not checked here: were the lock to fail, the free below would succeed and
         // the test would see AX = 1.
         call_ah(0x0C00, handle);
         return call_ah(0x0A00, handle);
     },
     pc::xms_error::block_locked},
    {"UnlockABlockNotLocked", [] { return call_ah(0x0D00, call_ah(0x0900, 1).dx); },
     pc::xms_error::block_not_locked},
    {"LockNoBlock", [] { return call_ah(0x0C00, 9); }, pc::xms_error::invalid_handle},
    {"MoveAnOddLength", [] { return move_into(call_ah(0x0900, 1).dx, 3, 0); },
     pc::xms_error::invalid_length},
    {"MoveIntoNoBlock", [] { return move_into(5, 2, 0); }, pc::xms_error::invalid_target_handle},
    {"MoveBeyondTheBlock", [] { return move_into(call_ah(0x0900, 1).dx, 2, 1023); },
     pc::xms_error::invalid_target_offset},
    {"UnknownFunction", [] { return call_ah(0x1100); }, pc::xms_error::not_implemented},
};

class XmsDriverError : public XmsDriverTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(XmsDriverError, FailsWithItsCodeInBl) {
    run_in_program(pc, [&](ProgramContext&) {
        const platform::Registers r = GetParam().provoke();
        EXPECT_EQ(r.ax, 0);
        EXPECT_EQ(r.bl(), GetParam().error);
    });
}

INSTANTIATE_TEST_SUITE_P(Functions, XmsDriverError, ::testing::ValuesIn(error_cases),
                         quorvel_test::CaseName());

TEST_F(XmsDriverTest, AMoveReachesTheBlocksLastWord) {
    run_in_program(pc, [&](ProgramContext&) {
        const std::uint16_t handle = call_ah(0x0900, 1).dx;
        platform::far_write16(platform::FarPointer::at(platform::code_segment(), source_at),
                              0xBEEF);
        // 1022 + 2 = 1024 ends exactly at the block's end, one byte short of the offset refused in
        // the error table.
        EXPECT_EQ(move_into(handle, 2, 1022).ax, 1) << "the last word of the block";
        const std::vector<std::uint8_t>& bytes = *pc.xms->block_bytes(handle);
        // Low byte first, as the 8086 stores a word: BEEFh lies as EFh, BEh.
        EXPECT_EQ(bytes[1022], 0xEF);
        EXPECT_EQ(bytes[1023], 0xBE);
    });
}

}  // namespace
