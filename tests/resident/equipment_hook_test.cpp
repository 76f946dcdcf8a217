/*
 * Raises INT 11h through the hook and checks when the resident part answers and when the call goes
 * on to the BIOS. Two requests get an answer, the installation check and a claim of bits in
 * series_claims; anything else must come back with the BIOS equipment word and the other registers
 * unchanged. The table gives the registers and the claims before and after each request, and a
 * last test makes the same claim twice on one block.
 */
#include <gtest/gtest.h>

#include "tests/support/block_machine.h"
#include "tests/support/case_name.h"

namespace {

using namespace quorvel;
using quorvel_test::BlockMachine;

constexpr std::uint16_t equipment_word = 0x4461;

struct Request {
    const char* name;
    std::uint16_t claims_before;
    std::uint16_t ax, bx, cx, dx;
    // Expected reply; cx == 0xFFFF stands for the resident segment.
    bool answered_by_resident;
    std::uint16_t reply_ax, reply_bx, reply_cx, reply_dx;
    // A claim is granted whole or not at all. Asking for 0006h with 0001h held leaves 0007h, while
    // asking for 000Ch with 0004h held is refused and leaves 0004h, although bit 3 was free.
    std::uint16_t claims_after;
};

// The segment is known only once the machine exists, so the table holds this mark and the check
// puts the real segment in its place.
constexpr std::uint16_t segment_mark = 0xFFFF;

// clang-format off
const Request requests[] = {
    // name                    claims  AX      BX      CX      DX      resident reply AX  BX      CX            DX      claims after
    {"InstallCheck",           0,      0xFFFD, 0x5175, 0,      0,      true,  0xFFFD, 4,      segment_mark, 0,      0},
    {"InstallCheckCxSet",      0,      0xFFFD, 0x5175, 1,      0,      false, equipment_word, 0x5175, 1, 0,        0},
    {"InstallCheckDxSet",      0,      0xFFFD, 0x5175, 0,      2,      false, equipment_word, 0x5175, 0, 2,        0},
    {"InstallCheckOtherBx",    0,      0xFFFD, 0x5176, 0,      0,      false, equipment_word, 0x5176, 0, 0,        0},
    {"OrdinaryCall",           0,      0x0000, 0x5175, 0,      0,      false, equipment_word, 0x5175, 0, 0,        0},
    {"ClaimFreeBits",          0x0001, 0xFFFD, 0xFFFD, 0x505A, 0x0006, true,  0x4F4B, 4,      segment_mark, 0x0006, 0x0007},
    {"ClaimNothingIsPresence", 0x0101, 0xFFFD, 0xFFFD, 0x505A, 0x0000, true,  0x4F4B, 4,      segment_mark, 0,      0x0101},
    {"ClaimOneBitTaken",       0x0004, 0xFFFD, 0xFFFD, 0x505A, 0x000C, false, equipment_word, 0xFFFD, 0x505A, 0x000C, 0x0004},
    {"ClaimTakenBit",          0x8000, 0xFFFD, 0xFFFD, 0x505A, 0x8000, false, equipment_word, 0xFFFD, 0x505A, 0x8000, 0x8000},
    {"ClaimOtherCx",           0,      0xFFFD, 0xFFFD, 0x505B, 0x0001, false, equipment_word, 0xFFFD, 0x505B, 0x0001, 0},
    {"ClaimSignatureSwapped",  0,      0xFFFD, 0xFFFD, 0x5A50, 0x0001, false, equipment_word, 0xFFFD, 0x5A50, 0x0001, 0},
};
// clang-format on

class EquipmentHook : public ::testing::TestWithParam<Request> {
  protected:
    void SetUp() override {
        pc.bios.equipment_word = equipment_word;
        pc.stand_handlers();
        ResidentBlock& b = pc.block();
        b.resident_segment = pc.segment();
        quorvel_test::set_previous(b, equipment_hook_offset, pc.hook(0x11, equipment_hook_offset));
    }
    BlockMachine pc;
};

TEST_P(EquipmentHook, AnswersOrPassesOn) {
    const Request& q = GetParam();
    pc.block().series_claims = q.claims_before;
    platform::Registers& cpu = pc.machine.cpu;
    cpu.ax = q.ax;
    cpu.bx = q.bx;
    cpu.cx = q.cx;
    cpu.dx = q.dx;
    // The hook answers in AX to DX only, so these registers hold marks that must survive whether
    // or not it answers.
    cpu.si = 0x1111;
    cpu.di = 0x2222;
    cpu.bp = 0x3333;
    cpu.es = 0x4444;
    const std::uint16_t ds = cpu.ds;
    pc.machine.software_interrupt(0x11);

    EXPECT_EQ(cpu.ax, q.reply_ax);
    EXPECT_EQ(cpu.bx, q.reply_bx);
    EXPECT_EQ(cpu.cx, q.reply_cx == segment_mark ? pc.segment() : q.reply_cx);
    EXPECT_EQ(cpu.dx, q.reply_dx);
    EXPECT_EQ(cpu.si, 0x1111);
    EXPECT_EQ(cpu.di, 0x2222);
    EXPECT_EQ(cpu.bp, 0x3333);
    EXPECT_EQ(cpu.es, 0x4444);
    EXPECT_EQ(cpu.ds, ds);
    EXPECT_EQ(+pc.block().series_claims, q.claims_after);
}

INSTANTIATE_TEST_SUITE_P(Requests, EquipmentHook, ::testing::ValuesIn(requests),
                         quorvel_test::CaseName());

// The first claim finds bit 0040h free, sets it and gets 4F4Bh. The second finds the bit held and
// goes on to the BIOS, so AX comes back with something else and the claims stay as they were.
TEST(SeriesClaim, SameBitTwiceIsGrantedOnceOnly) {
    BlockMachine pc;
    pc.stand_handlers();
    ResidentBlock& b = pc.block();
    b.resident_segment = pc.segment();
    quorvel_test::set_previous(b, equipment_hook_offset, pc.hook(0x11, equipment_hook_offset));
    std::uint16_t replies[2];
    for (std::uint16_t& reply : replies) {
        // All four registers are loaded again on each turn, because the reply to the first claim
        // overwrites some of them.
        platform::Registers& cpu = pc.machine.cpu;
        cpu.ax = 0xFFFD;
        cpu.bx = 0xFFFD;
        cpu.cx = 0x505A;
        cpu.dx = 0x0040;
        pc.machine.software_interrupt(0x11);
        reply = cpu.ax;
    }
    EXPECT_EQ(replies[0], 0x4F4B);
    EXPECT_NE(replies[1], 0x4F4B);
    EXPECT_EQ(+b.series_claims, 0x0040);
}

}  // namespace
