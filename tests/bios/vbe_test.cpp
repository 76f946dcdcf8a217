// The VGA's VBE BIOS: its tables, mode sets, window, state and monitor power.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "bios_fixture.h"
#include "pc/bios/vbe.h"
#include "tests/support/case_name.h"

namespace {

using pc::Adapter;
using quorvel_test::BiosMachine;

// The buffer for the tables and the saved states, at linear 20000h.
constexpr std::uint16_t buffer_segment = 0x2000;
// AL=4Fh says that the function exists and AH tells how it went: 0 done, 1 failed, 3 not valid in
// this mode. A function that is not there leaves AL without 4Fh.
constexpr std::uint16_t ok = 0x004F;
constexpr std::uint16_t failed = 0x014F;
constexpr std::uint16_t invalid_in_mode = 0x034F;
constexpr std::uint16_t no_such_function = 0x0100;

struct VbeMachine : BiosMachine {
    explicit VbeMachine(Adapter adapter = Adapter::vga) : BiosMachine(adapter) {}

    // INT 10h with ES:DI at the buffer.
    platform::Registers vbe(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                            std::uint16_t dx = 0, std::uint16_t di = 0) {
        // ES and DI are loaded on every call, also for functions that take no buffer. Those that
        // find their buffer through ES:BX are called with call() in the tests below, after setting
        // ES by hand.
        machine.cpu.es = buffer_segment;
        machine.cpu.di = di;
        return call(0x10, ax, bx, cx, dx);
    }
    std::uint8_t byte(std::uint16_t offset) const {
        return machine.memory.read8(platform::FarPointer::at(buffer_segment, offset));
    }
    std::uint16_t word(std::uint16_t offset) const {
        return machine.memory.read16(platform::FarPointer::at(buffer_segment, offset));
    }
    // Goes through INT 10h itself, so it changes the registers. The answer keeps bit 14 (linear
    // frame buffer) and bit 15 (memory kept) as the mode was set.
    std::uint16_t current_mode() { return vbe(0x4F03).bx; }
    pc::VideoPlanes& planes() { return bios->video().planes(); }
    std::uint32_t memory_bytes() { return planes().memory_bytes(); }
};

TEST(VbeController, TellsVersionMemoryAndModes) {
    for (const bool vbe2 : {false, true}) {
        SCOPED_TRACE(vbe2 ? "VBE2 asked" : "plain");
        VbeMachine pc;
        // EEh everywhere shows afterwards which bytes the call wrote. The fill goes past 512 so
        // that an overrun of the longer form shows as well.
        for (std::uint16_t i = 0; i < 520; ++i) {
            pc.machine.memory.write8(platform::FarPointer::at(buffer_segment, i), 0xEE);
        }
        // The caller asks for the 512-byte form by putting "VBE2" in the buffer beforehand, so
        // this has to come after the fill.
        if (vbe2) {
            pc.machine.memory.copy_in(platform::FarPointer::at(buffer_segment, 0).linear(), "VBE2",
                                      4);
        }
        EXPECT_EQ(pc.vbe(0x4F00).ax, ok);
        EXPECT_EQ(std::string(1, static_cast<char>(pc.byte(0))) + static_cast<char>(pc.byte(1)) +
                      static_cast<char>(pc.byte(2)) + static_cast<char>(pc.byte(3)),
                  "VESA");
        EXPECT_EQ(pc.word(4), 0x0200);
        // Memory is counted in blocks of 64 KiB: 32 * 64 KiB = 2 MiB.
        EXPECT_EQ(pc.word(18), 32);  // 2 MiB
        // A far pointer is stored offset first, so the segment is the word at 16. The list it
        // points to ends with FFFFh.
        const platform::FarPointer list = platform::FarPointer::at(pc.word(16), pc.word(14));
        EXPECT_EQ(pc.machine.memory.read16(list), 0x0101);
        EXPECT_EQ(pc.machine.memory.read16(list.plus(2)), 0x0103);
        EXPECT_EQ(pc.machine.memory.read16(list.plus(4)), 0xFFFF);
        const platform::FarPointer oem = platform::FarPointer::at(pc.word(8), pc.word(6));
        EXPECT_EQ(pc.machine.memory.read8(oem), 'q');
        // A plain buffer is 256 bytes; one that asks for VBE 2.0 is 512.
        EXPECT_EQ(pc.byte(255), 0x00);
        // In the plain case the bytes from 256 on belong to the caller and must still hold the
        // fill; in the other they are cleared up to 511.
        EXPECT_EQ(pc.byte(256), vbe2 ? 0x00 : 0xEE);
        EXPECT_EQ(pc.byte(511), vbe2 ? 0x00 : 0xEE);
        EXPECT_EQ(pc.byte(512), 0xEE);
        if (vbe2) {
            EXPECT_NE(pc.word(24), 0);  // the vendor's name
        }
    }
}

// The image pages are how many whole pictures fit 2 MiB, less one. 640 * 480 fits 6 times, giving
// 5; 800 * 600 fits 4 times, giving 3.
struct ModeInfoCase {
    const char* name;
    std::uint16_t mode;
    std::uint16_t width, height;
    std::uint8_t image_pages;
};

class VbeModeInfo : public ::testing::TestWithParam<ModeInfoCase> {};

TEST_P(VbeModeInfo, DescribesAWindowedPackedMode) {
    const ModeInfoCase& c = GetParam();
    VbeMachine pc;
    ASSERT_EQ(pc.vbe(0x4F01, 0, c.mode).ax, ok);
    EXPECT_EQ(pc.word(0), 0x009F);  // supported, BIOS output, colour, graphics, LFB
    EXPECT_EQ(pc.byte(2), 0x07);    // window A readable and writable
    EXPECT_EQ(pc.byte(3), 0x00);    // no window B
    EXPECT_EQ(pc.word(4), 64);      // granularity KiB
    EXPECT_EQ(pc.word(6), 64);      // size KiB
    EXPECT_EQ(pc.word(8), 0xA000);
    // The far address of the routine that moves the window: offset here, segment F000h in the next
    // word. A later test calls it.
    EXPECT_EQ(pc.word(12), pc::Vbe::window_routine_offset);
    EXPECT_EQ(pc.word(14), 0xF000);
    EXPECT_EQ(pc.word(16), c.width);  // bytes per scan line
    EXPECT_EQ(pc.word(18), c.width);
    EXPECT_EQ(pc.word(20), c.height);
    EXPECT_EQ(pc.byte(22), 8);
    EXPECT_EQ(pc.byte(23), 16);
    EXPECT_EQ(pc.byte(24), 1);     // planes
    EXPECT_EQ(pc.byte(25), 8);     // bits per pixel
    EXPECT_EQ(pc.byte(27), 0x04);  // packed pixel
    EXPECT_EQ(pc.byte(29), c.image_pages);
    EXPECT_EQ(pc.word(40), 0x0000);  // the linear frame buffer at E0000000h
    EXPECT_EQ(pc.word(42), 0xE000);
}

INSTANTIATE_TEST_SUITE_P(Modes, VbeModeInfo,
                         ::testing::Values(ModeInfoCase{"Mode101", 0x101, 640, 480, 5},
                                           ModeInfoCase{"Mode103", 0x103, 800, 600, 3}),
                         quorvel_test::CaseName());

TEST(VbeModeInfo, RefusesModesItDoesNotHave) {
    VbeMachine pc;
    // Standard modes such as 03h and 13h are refused here too, though 4F02h can set them.
    for (const int mode : {0x0003, 0x0013, 0x0100, 0x0105, 0x0111, 0xFFFF}) {
        EXPECT_EQ(pc.vbe(0x4F01, 0, static_cast<std::uint16_t>(mode)).ax, failed)
            << std::hex << mode;
    }
}

// One call of 4F02h: BX as passed, the answer in AX, and the mode as both the VBE function and the
// older 0Fh report it afterwards.
struct SetModeCase {
    const char* name;
    std::uint16_t bx;
    std::uint16_t answer;
    std::uint16_t current;   // 4F03h afterwards
    std::uint8_t bios_mode;  // 0Fh's AL afterwards
    std::uint8_t columns;
};

class VbeSetMode : public ::testing::TestWithParam<SetModeCase> {};

TEST_P(VbeSetMode, SetsOrRefusesAndReportsTheMode) {
    const SetModeCase& c = GetParam();
    VbeMachine pc;
    EXPECT_EQ(pc.vbe(0x4F02, c.bx).ax, c.answer);
    EXPECT_EQ(pc.current_mode(), c.current);
    // Function 0Fh knows VBE modes only as FFh. Its columns are the width in characters of 8
    // pixels, so 800 pixels give 100.
    const platform::Registers state = pc.call(0x10, 0x0F00);
    EXPECT_EQ(state.al(), c.bios_mode);
    EXPECT_EQ(state.ah(), c.columns);
    EXPECT_EQ(state.bh(), 0);
}

// Bit 15 of BX keeps the memory and bit 14 asks for the linear frame buffer. A refused set leaves
// the machine in mode 03h, where it started. A standard mode passes bit 15 on as bit 7, so 8013h
// reads as 93h through 0Fh.
INSTANTIATE_TEST_SUITE_P(
    Modes, VbeSetMode,
    ::testing::Values(SetModeCase{"Mode101", 0x0101, ok, 0x0101, 0xFF, 80},
                      SetModeCase{"Mode103", 0x0103, ok, 0x0103, 0xFF, 100},
                      SetModeCase{"KeepingMemory", 0x8101, ok, 0x8101, 0xFF, 80},
                      SetModeCase{"LinearFrameBuffer", 0x4103, ok, 0x4103, 0xFF, 100},
                      SetModeCase{"LinearFrameBufferKeepingMemory", 0xC101, ok, 0xC101, 0xFF, 80},
                      SetModeCase{"StandardModeHasNoLinearFrameBuffer", 0x4012, failed, 0x0003,
                                  0x03, 80},
                      SetModeCase{"UnknownMode", 0x0105, failed, 0x0003, 0x03, 80},
                      SetModeCase{"ModeBelowTheList", 0x0100, failed, 0x0003, 0x03, 80},
                      SetModeCase{"StandardMode", 0x0012, ok, 0x0012, 0x12, 80},
                      SetModeCase{"StandardModeKept", 0x8013, ok, 0x8013, 0x93, 40}),
    quorvel_test::CaseName());

// The set that keeps memory comes first, so the same two marks then show the clearing. The last
// byte of memory lies far beyond the picture, which shows that all 2 MiB are cleared and not just
// the part on the screen.
TEST(VbeSetMode, ClearsAllVideoMemoryUnlessKept) {
    VbeMachine pc;
    pc.planes().byte(0x12345) = 0x5A;
    pc.planes().byte(pc.memory_bytes() - 1) = 0x5B;
    ASSERT_EQ(pc.vbe(0x4F02, 0x8103).ax, ok);
    EXPECT_EQ(pc.planes().byte(0x12345), 0x5A);
    EXPECT_EQ(pc.planes().byte(pc.memory_bytes() - 1), 0x5B);
    ASSERT_EQ(pc.vbe(0x4F02, 0x0103).ax, ok);
    EXPECT_EQ(pc.planes().byte(0x12345), 0x00);
    EXPECT_EQ(pc.planes().byte(pc.memory_bytes() - 1), 0x00);
}

TEST(VbeSetMode, AStandardModeSetLeavesTheVbeModeAndItsBank) {
    VbeMachine pc;
    pc.vbe(0x4F02, 0x0101);
    // BH=0 sets the bank and BH=1 asks for it; BL names the window and DX carries the bank. A bank
    // other than 0 is needed here for its return to 0 to show.
    ASSERT_EQ(pc.vbe(0x4F05, 0x0000, 0, 3).ax, ok);
    pc.call(0x10, 0x0003);
    EXPECT_EQ(pc.current_mode(), 0x0003);
    EXPECT_EQ(pc.bios->video().bank(), 0);
    EXPECT_EQ(pc.vbe(0x4F05, 0x0100).ax, invalid_in_mode);
    // The text mode's window is plane 0 and 1 again, not the bank.
    pc.machine.memory.write8(0xB8000, 'Q');
    EXPECT_EQ(pc.planes().at(0, 0), 'Q');
}

// SeaBIOS's way: with the linear frame buffer there is no window to move.
TEST(VbeWindow, RefusedWithTheLinearFrameBuffer) {
    VbeMachine pc;
    pc.vbe(0x4F02, 0x4101);
    EXPECT_EQ(pc.vbe(0x4F05, 0x0000, 0, 1).ax, failed);
    EXPECT_EQ(pc.vbe(0x4F05, 0x0100).ax, failed);
    // The same mode without bit 14 has its window back, so asking for the bank succeeds again.
    pc.vbe(0x4F02, 0x8101);
    EXPECT_EQ(pc.vbe(0x4F05, 0x0100).ax, ok);
}

TEST(VbeWindow, BanksMoveTheWindowAcrossVideoMemory) {
    VbeMachine pc;
    pc.vbe(0x4F02, 0x0103);
    // Bank 31 is the last: 2 MiB / 64 KiB = 32 banks, counted from 0.
    for (const std::uint16_t bank :
         {std::uint16_t{0}, std::uint16_t{4}, std::uint16_t{7}, std::uint16_t{31}}) {
        SCOPED_TRACE(bank);
        ASSERT_EQ(pc.vbe(0x4F05, 0x0000, 0, bank).ax, ok);
        const platform::Registers got = pc.vbe(0x4F05, 0x0100);
        EXPECT_EQ(got.ax, ok);
        EXPECT_EQ(got.dx, bank);
        // The window's last byte, AFFFFh, must land on the last byte of the chosen bank. Writing
        // bank + 1 gives each bank a value of its own and never 0, which cleared memory already
        // holds.
        pc.machine.memory.write8(0xAFFFF, static_cast<std::uint8_t>(bank + 1));
        EXPECT_EQ(pc.planes().byte(bank * 0x10000u + 0xFFFF), bank + 1);
        EXPECT_EQ(pc.machine.memory.read8(0xAFFFF), bank + 1);
    }
}

// A bank request that must fail, with the mode it is made in and the answer expected.
struct WindowFault {
    const char* name;
    std::uint16_t mode;  // set first with 4F02h
    std::uint16_t bx;
    std::uint16_t dx;
    std::uint16_t answer;
};

class VbeWindowRefuses : public ::testing::TestWithParam<WindowFault> {};

TEST_P(VbeWindowRefuses, AndTheBankStays) {
    const WindowFault& c = GetParam();
    VbeMachine pc;
    pc.vbe(0x4F02, c.mode);
    // Bank 2 is chosen first, so a refused request that still moved the window to 0 or 1 would
    // show. Standard modes have no bank to choose and stay at 0.
    if (c.mode >= 0x100) {
        pc.vbe(0x4F05, 0x0000, 0, 2);
    }
    EXPECT_EQ(pc.vbe(0x4F05, c.bx, 0, c.dx).ax, c.answer);
    EXPECT_EQ(pc.bios->video().bank(), c.mode >= 0x100 ? 2 : 0);
}

// Bank 32 is the first one past the memory, and FFFFh checks the far end of DX. BL=1 names window
// B, which the mode information says is absent. In standard modes the answer is 034Fh even for
// bank 0.
INSTANTIATE_TEST_SUITE_P(
    Faults, VbeWindowRefuses,
    ::testing::Values(WindowFault{"BankPastTheMemory", 0x101, 0x0000, 32, failed},
                      WindowFault{"BankFarPastTheMemory", 0x101, 0x0000, 0xFFFF, failed},
                      WindowFault{"NoWindowB", 0x101, 0x0001, 1, failed},
                      WindowFault{"UnknownSubfunction", 0x101, 0x0200, 1, failed},
                      WindowFault{"InATextMode", 0x003, 0x0000, 1, invalid_in_mode},
                      WindowFault{"InAVgaGraphicsMode", 0x012, 0x0000, 0, invalid_in_mode}),
    quorvel_test::CaseName());

TEST(VbeWindow, TheModeInfosFarCallSetsTheBankToo) {
    VbeMachine pc;
    pc.vbe(0x4F02, 0x0101);
    pc.vbe(0x4F01, 0, 0x0101);
    // The address comes from the mode information just read into the buffer, as a program would
    // find it: segment at 14, offset at 12.
    const platform::FarPointer routine = platform::FarPointer::at(pc.word(14), pc.word(12));
    platform::Registers regs = pc.machine.cpu;
    // The routine takes the same BX and DX as function 4F05h: first BH=0 to set bank 4, then BH=1
    // to read it back in DX.
    regs.bx = 0x0000;
    regs.dx = 0x0004;
    EXPECT_EQ(pc.machine.call_far(routine, regs).ax, ok);
    EXPECT_EQ(pc.bios->video().bank(), 4);
    regs.bx = 0x0100;
    regs.dx = 0;
    EXPECT_EQ(pc.machine.call_far(routine, regs).dx, 4);
}

// Chain four off, the window reaches the planes from the bank's start in
// plane offsets: only bank 0 reaches the font plane's bytes.
TEST(VbeWindow, UnchainedTheBankMovesThePlanesWindowToo) {
    VbeMachine pc;
    pc.vbe(0x4F02, 0x0101);
    // Memory is indexed as 4 * offset + plane, so offset 10h of plane 2 is byte 42h. Bank 4 starts
    // at plane offset 40000h, which puts its offset 10h at byte 100042h.
    pc.planes().byte(4 * 0x10 + 2) = 0x11;                   // plane 2, offset 10h
    pc.planes().byte((4 * 0x10000u + 0x10) * 4 + 2) = 0x44;  // plane 2, bank 4's offset 10h
    // Sequencer register 4 set to 06h has the chain-four bit, 08h, clear. Graphics controller
    // register 4 then picks plane 2 for reading.
    pc.machine.port_out(0x3C4, 0x04);
    pc.machine.port_out(0x3C5, 0x06);
    pc.machine.port_out(0x3CE, 0x04);
    pc.machine.port_out(0x3CF, 0x02);
    EXPECT_EQ(pc.machine.memory.read8(0xA0010), 0x11);
    pc.vbe(0x4F05, 0x0000, 0, 4);
    EXPECT_EQ(pc.machine.memory.read8(0xA0010), 0x44);
}

// What a text mode set and its font overwrite of a VBE picture: every
// other pair of bytes in eight across the text window's 32 KiB of cells
// (unless memory is kept), and the font's 16 lines of each character.
TEST(VbeMemory, ATextModeSetOverwritesTheCellsAndTheFontBytesOnly) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "memory kept" : "memory cleared");
        // Over two pictures that differ in every byte, whatever is written
        // differs from one of them.
        std::set<std::uint32_t> changed;
        for (const int flip : {0x00, 0xFF}) {
            VbeMachine pc;
            pc.vbe(0x4F02, 0x0103);
            // The values run from C0h to FCh, or from 03h to 3Fh when flipped, so the two pictures
            // share no value at any address. A byte written with the same value in both runs must
            // differ from at least one of them.
            for (std::uint32_t a = 0; a < pc.memory_bytes(); ++a) {
                pc.planes().byte(a) = static_cast<std::uint8_t>((0xC0 | (a % 61)) ^ flip);
            }
            // Taken after the picture is drawn, as setting the mode cleared the memory. Only what
            // the text mode set changes is counted.
            const std::vector<std::uint8_t> before = pc.planes().memory_bytes(0, pc.memory_bytes());
            pc.call(0x10, keep ? 0x0083 : 0x0003);
            for (std::uint32_t a = 0; a < pc.memory_bytes(); ++a) {
                if (pc.planes().byte(a) != before[a]) {
                    changed.insert(a);
                }
            }
        }
        std::set<std::uint32_t> expected;
        if (!keep) {
            // A cell's character and attribute go to planes 0 and 1 at plane offset 2 * cell. With
            // four bytes to an offset that makes 8 * cell and 8 * cell + 1. 4000h cells of two
            // bytes are the 32 KiB.
            for (std::uint32_t cell = 0; cell < 0x4000; ++cell) {
                expected.insert(8 * cell);
                expected.insert(8 * cell + 1);
            }
        }
        for (std::uint32_t c = 0; c < 256; ++c) {
            for (std::uint32_t line = 0; line < 16; ++line) {
                expected.insert(128 * c + 4 * line + 2);
            }
        }
        // Comparing whole sets catches both a byte that should have been overwritten and one that
        // should have been left alone.
        EXPECT_EQ(changed, expected);
    }
}

TEST(VbeMemory, PixelFunctionsDrawAcrossBanks) {
    VbeMachine pc;
    pc.vbe(0x4F02, 0x0103);
    // The last pixel is byte 479999, which lies in bank 7, and no bank was chosen: the pixel
    // functions do not go through the window. Bit 7 of 9Ah is part of the colour here, not a
    // request to XOR.
    pc.call(0x10, 0x0C9A, 0, 799, 599);
    EXPECT_EQ(pc.planes().byte(599u * 800 + 799), 0x9A);
    EXPECT_EQ(pc.call(0x10, 0x0D00, 0, 799, 599).al(), 0x9A);
    const std::vector<std::uint8_t> shown = pc.bios->video().display_memory();
    EXPECT_EQ(shown.size(), 800u * 600);
    EXPECT_EQ(shown.back(), 0x9A);
}

// One call of 4F07h: BL is the subfunction, CX the first pixel and DX the first line.
struct DisplayStartCase {
    const char* name;
    std::uint16_t mode;
    std::uint8_t bl;
    std::uint16_t x, y;
    std::uint16_t answer;
};

class VbeDisplayStart : public ::testing::TestWithParam<DisplayStartCase> {};

// The picture shown must fit the 2 MiB from its start on.
TEST_P(VbeDisplayStart, MovesThePictureShownWhereItFits) {
    const DisplayStartCase& c = GetParam();
    VbeMachine pc;
    pc.vbe(0x4F02, c.mode);
    EXPECT_EQ(pc.vbe(0x4F07, c.bl, c.x, c.y).ax, c.answer);
    // CX and DX go in as FFFFh, so a 0 coming back was put there by the call and not left over.
    const platform::Registers got = pc.vbe(0x4F07, 0x0001, 0xFFFF, 0xFFFF);
    // Standard modes refuse the question as well as the request, so there is no position to
    // compare.
    if (c.mode < 0x100) {
        EXPECT_EQ(got.ax, invalid_in_mode);
        return;
    }
    EXPECT_EQ(got.ax, ok);
    // A refused move must leave the start where the mode set put it, at 0,0.
    const bool moved = c.answer == ok;
    EXPECT_EQ(got.cx, moved ? c.x : 0);
    EXPECT_EQ(got.dx, moved ? c.y : 0);
}

// In mode 101h, (2796 + 480) * 640 = 2096640 fits 2097152 bytes, and one line more does not. In
// mode 103h, (2021 + 600) * 800 + 352 is exactly 2097152, so pixel 353 is one byte too far. The
// start pixel must also lie within the line: 639 does, 640 does not.
INSTANTIATE_TEST_SUITE_P(
    Starts, VbeDisplayStart,
    ::testing::Values(DisplayStartCase{"SecondPicture", 0x101, 0x00, 0, 480, ok},
                      DisplayStartCase{"AtTheRetrace", 0x101, 0x80, 0, 480, ok},
                      DisplayStartCase{"LastPixelOfALine", 0x101, 0x00, 639, 0, ok},
                      DisplayStartCase{"PastTheLine", 0x101, 0x00, 640, 0, failed},
                      DisplayStartCase{"LastLineThatFits", 0x101, 0x00, 0, 2796, ok},
                      DisplayStartCase{"PastTheMemory", 0x101, 0x00, 0, 2797, failed},
                      DisplayStartCase{"LastByteThatFits", 0x103, 0x00, 352, 2021, ok},
                      DisplayStartCase{"OneBytePast", 0x103, 0x00, 353, 2021, failed},
                      DisplayStartCase{"UnknownSubfunction", 0x101, 0x02, 0, 10, failed},
                      DisplayStartCase{"InATextMode", 0x003, 0x00, 0, 10, invalid_in_mode}),
    quorvel_test::CaseName());

TEST(VbeDisplayStart, TheScreenAndTheComparedMemoryFollowIt) {
    VbeMachine pc;
    pc.vbe(0x4F02, 0x0101);
    pc.planes().byte(480u * 640 + 5) = 0x3C;
    ASSERT_EQ(pc.vbe(0x4F07, 0x0000, 0, 480).ax, ok);
    EXPECT_EQ(pc.bios->video().pixel_colour(5, 0), 0x3C);
    EXPECT_EQ(pc.bios->video().display_memory().size(), 2u * 640 * 480);
    // A mode set shows the picture from the start again.
    pc.vbe(0x4F02, 0x8101);
    EXPECT_EQ(pc.vbe(0x4F07, 0x0001).dx, 0);
    EXPECT_EQ(pc.bios->video().display_memory().size(), 640u * 480);
}

// 7 bytes of registers, 37 of BIOS data, 773 of the DAC, 13 of the mode.
TEST(VbeState, SizeCountsThePartsInBlocks) {
    VbeMachine pc;
    // A block is 64 bytes, rounded up. Parts 0Bh take 7 + 37 + 13 = 57 bytes, one block; all four
    // take 830, which is 13 blocks. Bits above the low four are ignored as long as one of those is
    // set.
    for (const auto& [parts, blocks] : {std::pair{0x01, 1},
                                        {0x02, 1},
                                        {0x04, 13},
                                        {0x08, 1},
                                        {0x0B, 1},
                                        {0x0F, 13},
                                        {0xFF0F, 13}}) {
        const platform::Registers r = pc.vbe(0x4F04, 0, static_cast<std::uint16_t>(parts), 0x0000);
        EXPECT_EQ(r.ax, ok) << parts;
        EXPECT_EQ(r.bx, blocks) << parts;
    }
    // With none of the four known parts asked for, the call fails instead of answering 0 blocks.
    EXPECT_EQ(pc.vbe(0x4F04, 0, 0x0000, 0x0000).ax, failed);
    EXPECT_EQ(pc.vbe(0x4F04, 0, 0x00F0, 0x0000).ax, failed);
    EXPECT_EQ(pc.vbe(0x4F04, 0, 0x000F, 0x0003).ax, failed);  // DL beyond 02h
}

TEST(VbeState, ARoundTripGivesBackTheModeBankRegistersAndBiosData) {
    VbeMachine pc;
    // The mode, bank, display start and clocking mode are all moved away from their defaults, so
    // that a part left out of the restore shows.
    pc.vbe(0x4F02, 0x0101);
    pc.vbe(0x4F05, 0x0000, 0, 3);
    pc.vbe(0x4F07, 0x0000, 7, 600);
    pc.machine.port_out(0x3C4, 0x01);
    pc.machine.port_out(0x3C5, 0x21);  // the screen off, as a blank may leave it
    // Copies BIOS data from 49h to 8Ah, so the byte for offset i is at i - 49h in the vector.
    const std::vector<std::uint8_t> bda_before = [&] {
        std::vector<std::uint8_t> b;
        for (std::uint16_t i = 0x49; i < 0x8B; ++i) {
            b.push_back(pc.bda8(i));
        }
        return b;
    }();
    // The state buffer is at ES:BX, not ES:DI, hence call() with BX=0. CX names the four parts;
    // DL=1 saves and DL=2 restores.
    pc.machine.cpu.es = buffer_segment;
    ASSERT_EQ(pc.call(0x10, 0x4F04, 0x0000, 0x000F, 0x0001).ax, ok);
    pc.call(0x10, 0x0003);  // the text mode a blank sets
    pc.call(0x10, 0x1114);  // and a font
    pc.machine.cpu.es = buffer_segment;
    ASSERT_EQ(pc.call(0x10, 0x4F04, 0x0000, 0x000F, 0x0002).ax, ok);
    EXPECT_EQ(pc.current_mode(), 0x0101);
    EXPECT_EQ(pc.bios->video().bank(), 3);
    const platform::Registers start = pc.vbe(0x4F07, 0x0001);
    EXPECT_EQ(start.cx, 7);
    EXPECT_EQ(start.dx, 600);
    EXPECT_EQ(pc.call(0x10, 0x0F00).al(), 0xFF);
    // 0Eh has the chain-four bit, 08h, set again, which the packed 256-colour picture needs.
    EXPECT_EQ(pc.planes().registers().memory_mode, 0x0E);
    EXPECT_TRUE(pc.planes().screen_off());
    // Only the saved parts of the BIOS data are compared: 49h to 66h is 30 bytes and 84h to 8Ah is
    // 7, the 37 in all. What lies between is not part of the state.
    for (std::uint16_t i = 0x49; i < 0x67; ++i) {
        EXPECT_EQ(pc.bda8(i), bda_before[i - 0x49u]) << std::hex << i;
    }
    for (std::uint16_t i = 0x84; i < 0x8B; ++i) {
        EXPECT_EQ(pc.bda8(i), bda_before[i - 0x49u]) << std::hex << i;
    }
    // The window is bank 3 again.
    pc.machine.memory.write8(0xA0001, 0x77);
    EXPECT_EQ(pc.planes().byte(3 * 0x10000 + 1), 0x77);
}

TEST(VbeState, TheDacPartGivesBackTheColoursATextModeSetReloads) {
    VbeMachine pc;
    pc.vbe(0x4F02, 0x0101);
    // Colour 20h gets three values unlike its default. The third write moves the index on to 21h,
    // which is checked at the end as part of the state.
    pc.machine.port_out(0x3C8, 0x20);
    for (const int part : {0x11, 0x22, 0x33}) {
        pc.machine.port_out(0x3C9, static_cast<std::uint8_t>(part));
    }
    pc.machine.cpu.es = buffer_segment;
    ASSERT_EQ(pc.call(0x10, 0x4F04, 0x0000, 0x000F, 0x0001).ax, ok);
    pc.call(0x10, 0x0003);
    // Shows that the text mode really replaced the colour; without this the restore below would
    // prove nothing.
    EXPECT_EQ(pc.bios->video().dac().colour(0x20), pc::default_dac_colour(0x20));
    pc.vbe(0x4F02, 0x8101);
    pc.machine.cpu.es = buffer_segment;
    ASSERT_EQ(pc.call(0x10, 0x4F04, 0x0000, 0x000F, 0x0002).ax, ok);
    EXPECT_EQ(pc.bios->video().dac().colour(0x20), (pc::DacColour{0x11, 0x22, 0x33}));
    EXPECT_EQ(pc.machine.port_in(0x3C8), 0x21);
}

TEST(VbeState, AStateNamingNoModeRestoresNothing) {
    VbeMachine pc;
    pc.vbe(0x4F02, 0x0101);
    pc.machine.cpu.es = buffer_segment;
    pc.call(0x10, 0x4F04, 0x0000, 0x0008, 0x0001);
    // The saved mode part begins with the mode number. It is overwritten with 0105h, a mode that
    // this BIOS does not have.
    pc.machine.memory.write16(platform::FarPointer::at(buffer_segment, 0), 0x0105);
    // Leaves the saved mode first, so that a restore which went ahead in spite of the bad number
    // would change the current mode.
    pc.call(0x10, 0x0003);
    pc.machine.cpu.es = buffer_segment;
    EXPECT_EQ(pc.call(0x10, 0x4F04, 0x0000, 0x0008, 0x0002).ax, failed);
    EXPECT_EQ(pc.current_mode(), 0x0003);
}

// Offered is the mask of states the monitor has, or no value for a BIOS without power management.
// After is the state expected once the request was taken or refused.
struct PowerCase {
    const char* name;
    std::optional<std::uint8_t> offered;
    std::uint8_t state;
    std::uint16_t answer;
    pc::MonitorPower after;
};

class VbePower : public ::testing::TestWithParam<PowerCase> {};

TEST_P(VbePower, SetsOfferedStatesOnly) {
    const PowerCase& c = GetParam();
    VbeMachine pc;
    pc.bios->video().vbe()->set_power_states_offered(c.offered);
    // BL=1 sets the state given in BH, so off goes in as BX=0401h.
    EXPECT_EQ(pc.vbe(0x4F10, static_cast<std::uint16_t>((c.state << 8) | 0x01)).ax, c.answer);
    EXPECT_EQ(pc.bios->video().vbe()->power(), c.after);
    // Without power management the whole function is missing, so asking with BL=2 has no state to
    // give.
    if (c.offered) {
        const platform::Registers got = pc.vbe(0x4F10, 0x0002);
        EXPECT_EQ(got.ax, ok);
        EXPECT_EQ(got.bh(), static_cast<std::uint8_t>(c.after));
    }
}

// The states are single bits, but a request names just one: 03h is refused even though standby and
// suspend are both offered. On, 00h, needs no bit in the mask.
INSTANTIATE_TEST_SUITE_P(
    States, VbePower,
    ::testing::Values(PowerCase{"Standby", 0x07, 0x01, ok, pc::MonitorPower::standby},
                      PowerCase{"Suspend", 0x07, 0x02, ok, pc::MonitorPower::suspend},
                      PowerCase{"Off", 0x07, 0x04, ok, pc::MonitorPower::off},
                      PowerCase{"On", 0x07, 0x00, ok, pc::MonitorPower::on},
                      PowerCase{"ReducedOnNotOffered", 0x07, 0x08, failed, pc::MonitorPower::on},
                      PowerCase{"ReducedOnOffered", 0x0F, 0x08, ok, pc::MonitorPower::reduced_on},
                      PowerCase{"SuspendNotOffered", 0x01, 0x02, failed, pc::MonitorPower::on},
                      PowerCase{"TwoStatesAtOnce", 0x07, 0x03, failed, pc::MonitorPower::on},
                      PowerCase{"UnknownState", 0x07, 0x10, failed, pc::MonitorPower::on},
                      PowerCase{"NoPowerManagement", std::nullopt, 0x04, no_such_function,
                                pc::MonitorPower::on}),
    quorvel_test::CaseName());

TEST(VbePower, ReportsItsStatesAndVersion) {
    VbeMachine pc;
    const platform::Registers r = pc.vbe(0x4F10, 0x0000);
    EXPECT_EQ(r.ax, ok);
    // BH holds the states offered by default, and BL the version, 10h for 1.0. BL=3, tried next,
    // is no subfunction.
    EXPECT_EQ(r.bh(), 0x07);
    EXPECT_EQ(r.bl(), 0x10);
    EXPECT_EQ(pc.vbe(0x4F10, 0x0003).ax, failed);
    // A mode set leaves the monitor as it is.
    pc.vbe(0x4F10, 0x0401);
    pc.call(0x10, 0x0003);
    EXPECT_EQ(pc.vbe(0x4F10, 0x0002).bh(), 0x04);
}

TEST(Vbe, FunctionsItLacksAreNotThere) {
    VbeMachine pc;
    // The answer is 0100h, without 4Fh in AL, so a caller can tell a missing function from one
    // that failed.
    for (const int ax : {0x4F06, 0x4F08, 0x4F09, 0x4F0A, 0x4F11, 0x4FFF}) {
        EXPECT_EQ(pc.vbe(static_cast<std::uint16_t>(ax)).ax, no_such_function) << std::hex << ax;
    }
    // An EGA's BIOS has no function 4Fh at all: AX comes back as it went.
    VbeMachine ega(Adapter::ega);
    EXPECT_EQ(ega.vbe(0x4F00).ax, 0x4F00);
    EXPECT_EQ(ega.bios->video().vbe(), nullptr);
}

}  // namespace
