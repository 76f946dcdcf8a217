// The alternate multiplex interrupt (2Dh) at installation and on the
// copy's own number, over a stand-in handler that holds the numbers below
// `taken` for other programs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resident/multiplex.h"
#include "tests/support/block_machine.h"

namespace {

using namespace quorvel;
using quorvel_test::BlockMachine;
using quorvel_test::ProgramEnd;

constexpr platform::FarPointer others = platform::FarPointer::at(0xF100, 0x0010);

class Multiplex : public ::testing::Test {
  protected:
    void install_with_taken(unsigned taken) {
        pc.stand_handlers();
        pc.machine.register_routine(
            others,
            [this, taken] {
                if (pc.machine.cpu.ah() < taken) {
                    pc.machine.cpu.set_al(0xFF);
                }
                // For a free number AL goes back as the caller set it, so function 00h reads as
                // 00h, not in use.
                pc.machine.return_from_interrupt();
            },
            "other programs on 2Dh");
        pc.machine.set_vector(multiplex_interrupt, others);
        pc.set_tail("RUN");
        ASSERT_EQ(pc.run_start().kind, ProgramEnd::Kind::stay_resident);
    }
    // The number goes in AH and the function in AL: ask(1, 4) calls with AX = 0104h. The call
    // follows the current vector, so it reaches the copy first once 2Dh is hooked.
    platform::Registers ask(std::uint8_t number, std::uint8_t function) {
        platform::Registers r;
        r.ax = static_cast<std::uint16_t>(number << 8 | function);
        return pc.machine.call_interrupt(multiplex_interrupt, r);
    }
    std::string text_at(platform::FarPointer at, std::size_t length) {
        return std::string(reinterpret_cast<const char*>(pc.machine.memory.host(at.linear())),
                           length);
    }

    BlockMachine pc;
};

TEST_F(Multiplex, TakesTheFirstFreeNumberAndPassesTheOthersOn) {
    install_with_taken(3);
    EXPECT_EQ(pc.block().multiplex_number, 3);
    EXPECT_EQ(pc.machine.vector(multiplex_interrupt), pc.at(multiplex_hook_offset));
    EXPECT_EQ(previous_handler(pc.block(), multiplex_hook_offset), others);
    EXPECT_EQ(ask(1, 0).al(), 0xFF) << "another program's number reaches it";
    EXPECT_EQ(ask(4, 0).al(), 0x00) << "a free number stays free";
}

TEST_F(Multiplex, WithoutAFreeNumberStaysWithoutItAndSaysSo) {
    install_with_taken(0x100);
    EXPECT_EQ(pc.block().multiplex_hooked, 0);
    EXPECT_EQ(pc.machine.vector(multiplex_interrupt), others);
    EXPECT_NE(pc.dos.printed.find("No number of the multiplex interrupt 2Dh is free: QUORVEL "
                                  "is kept without it.\r\n"),
              std::string::npos);
}

// X calls the copy's handler straight, as it does where 2Dh got no number:
// the removal puts back the four vectors and leaves 2Dh to the others.
TEST_F(Multiplex, WithoutANumberTheRemovalStillWorksThroughTheHandler) {
    install_with_taken(0x100);
    // Read while the copy is still installed, to compare with the vector after the removal.
    const platform::FarPointer keyboard_before = previous_handler(pc.block(), keyboard_hook_offset);
    platform::Registers r;
    r.ax = static_cast<std::uint16_t>(pc.block().multiplex_number << 8 | 0x02);
    const platform::Registers answer =
        pc.machine.call_as_interrupt(pc.at(multiplex_hook_offset), r);
    EXPECT_EQ(answer.al(), 0xFF);
    EXPECT_EQ(pc.machine.vector(0x16), keyboard_before);
    EXPECT_EQ(pc.machine.vector(multiplex_interrupt), others);
}

TEST_F(Multiplex, AnswersWhoItIsWhatItHooksAndItsHotKey) {
    install_with_taken(0);
    const platform::Registers check = ask(0, 0x00);
    EXPECT_EQ(check.al(), 0xFF);
    EXPECT_EQ(check.cx, multiplex_version);
    // DX:DI leads to two names of eight characters, padded with blanks, and then a description
    // ending in a zero byte.
    const platform::FarPointer signature = platform::FarPointer::at(check.dx, check.di);
    EXPECT_EQ(text_at(signature, 16), "QUORVEL QUORVEL ");
    EXPECT_STREQ(reinterpret_cast<const char*>(pc.machine.memory.host(signature.linear() + 16)),
                 "Screen blanker with a moving message");

    const platform::Registers hooks = ask(0, 0x04);
    ASSERT_EQ(hooks.al(), 0x04);
    const std::uint32_t list = platform::FarPointer::at(hooks.dx, hooks.bx).linear();
    const std::uint8_t numbers[] = {0x11, 0x16, 0x1C, 0x21, 0x2D};
    for (std::uint32_t i = 0; i < sizeof numbers; ++i) {
        // Each entry takes three bytes, the interrupt number and then the handler's offset: the
        // third, 1Ch, has its number at list + 6 and its offset at list + 7.
        const std::uint8_t number = pc.machine.memory.read8(list + 3 * i);
        const std::uint16_t handler = pc.machine.memory.read16(list + 3 * i + 1);
        EXPECT_EQ(number, numbers[i]);
        EXPECT_EQ(pc.machine.vector(number), pc.at(handler)) << int{number};
        // The handler starts with its sharing header, naming what came before.
        const std::uint32_t header = pc.at(handler).linear();
        // Bytes EBh 10h in memory, a short jump over the 16 header bytes that follow it, to
        // handler + 18.
        EXPECT_EQ(pc.machine.memory.read16(header), 0x10EB);
        EXPECT_EQ(pc.machine.memory.read16(header + 6), sharing_header_signature);
        EXPECT_EQ(pc.machine.memory.read8(header + 9), 0xEB);
        // The short jump at + 9 counts its signed distance from the byte after it, + 11; a
        // distance of 7 would lead to handler + 18.
        const auto reset = static_cast<std::uint16_t>(
            handler + 11 + static_cast<std::int8_t>(pc.machine.memory.read8(header + 10)));
        EXPECT_EQ(pc.machine.memory.read8(pc.at(reset).linear()), 0xCB) << "a far return";
        // The previous handler's far pointer lies at + 2, offset first, so this word is its
        // segment.
        EXPECT_NE(pc.machine.memory.read16(header + 4), 0) << "the previous handler";
    }

    pc.block().hotkey = 0x2100;  // Alt-F, as a second run with M would set it
    const platform::Registers keys = ask(0, 0x05);
    ASSERT_EQ(keys.al(), 0xFF);
    const std::uint32_t hot = platform::FarPointer::at(keys.dx, keys.bx).linear();
    EXPECT_EQ(pc.machine.memory.read8(hot), hotkey_checking);
    EXPECT_EQ(pc.machine.memory.read8(hot + 1), 1);
    // The scan code is the high byte of the hot key, 21h of 2100h.
    EXPECT_EQ(pc.machine.memory.read8(hot + 2), 0x21);
    EXPECT_EQ(pc.machine.memory.read16(hot + 3), 0x0008) << "Alt";
    // Shift keys that must not be held: none.
    EXPECT_EQ(pc.machine.memory.read16(hot + 5), 0x0000);

    // The copy itself clears AL for functions it lacks; a handler leaving AL alone would give back
    // 01h here.
    EXPECT_EQ(ask(0, 0x01).al(), 0x00) << "no private entry point";
    EXPECT_EQ(ask(0, 0x03).al(), 0x00) << "no pop-up";
    EXPECT_EQ(ask(0, 0x06).al(), 0x00);
}

}  // namespace
