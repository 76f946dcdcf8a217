// QUORVEL loading itself high in the virtual PC's DOS: the kept part copied
// into the upper block, which owns itself under the name QUORVEL, the hooks
// there, conventional memory as it was, and the allocation strategy and the
// upper memory link as they were found; L, a block too small and a copy
// loaded high already leave it where it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resident/kept_size.h"
#include "tests/support/case_name.h"
#include "tests/support/quorvel_pc.h"

namespace {

using namespace quorvel;
using quorvel_test::QuorvelPc;

pc::VirtualPcConfig with_upper_memory() {
    pc::VirtualPcConfig config = quorvel_test::quorvel_pc_config();
    config.upper_memory = true;
    return config;
}

std::vector<pc::MemoryBlock> conventional_blocks(pc::MemoryArena& arena) {
    std::vector<pc::MemoryBlock> low;
    for (const pc::MemoryBlock& b : arena.blocks()) {
        if (b.segment < pc::MemoryArena::upper_link_header) {
            low.push_back(b);
        }
    }
    return low;
}

bool same_blocks(const std::vector<pc::MemoryBlock>& a, const std::vector<pc::MemoryBlock>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].segment != b[i].segment || a[i].owner != b[i].owner ||
            a[i].paragraphs != b[i].paragraphs) {
            return false;
        }
    }
    return true;
}

std::string block_name(const pc::Machine& m, std::uint16_t block) {
    std::string name;
    for (std::uint16_t i = 0; i < 8; ++i) {
        const std::uint8_t c =
            m.memory.read8(platform::FarPointer::at(static_cast<std::uint16_t>(block - 1), 8 + i));
        if (c == 0) {
            break;
        }
        name += static_cast<char>(c);
    }
    return name;
}

struct HighCase {
    const char* name;
    const char* tail;
    std::uint32_t record;  // the block's bytes before the save area
    std::uint32_t save_area;
    std::uint16_t strategy;  // found, and given back
    bool linked;             // found, and given back
    pc::Adapter adapter = pc::Adapter::cga;
};

// Memory mode without a password keeps its cells over the password code.
constexpr std::uint32_t whole = sizeof(ResidentBlock);
constexpr std::uint32_t to_password_code = offsetof(ResidentBlock, password_code);

const HighCase high_cases[] = {
    {"MemoryModeFirstFitUnlinked", "RUN", to_password_code, 2u * 8000u, pc::strategy::first_fit,
     false},
    // A password's code goes up with the copy.
    {"MemoryModePassword", "Wsecret RUN", whole, 2u * 8000u, pc::strategy::first_fit, false},
    {"DiskModeFirstFitLinked", "SD RUN", whole, disk_save_area_size, pc::strategy::first_fit, true},
    {"LargestMemoryReserveBestFit", "R50 RUN", to_password_code, 2u * 25000u,
     pc::strategy::best_fit, false},
    // The font plane's keep, at the end of the default area, goes up with
    // it; a small area's keep follows it, and goes up too.
    {"MemoryModeVga", "RUN", to_password_code, 2u * 8000u, pc::strategy::first_fit, false,
     pc::Adapter::vga},
    {"SmallMemoryReserveVga", "R8 RUN", to_password_code, 2u * 4000u, pc::strategy::first_fit,
     false, pc::Adapter::vga},
};

class LoadsHigh : public ::testing::TestWithParam<HighCase> {};

TEST_P(LoadsHigh, IntoTheUpperBlockLeavingConventionalMemoryAsItWas) {
    const HighCase& c = GetParam();
    pc::VirtualPcConfig config = with_upper_memory();
    config.adapter = c.adapter;
    QuorvelPc q(config);
    pc::MemoryArena& arena = q.pc.dos.memory();
    ASSERT_TRUE(arena.set_allocation_strategy(c.strategy));
    arena.link_upper_memory(c.linked);
    const std::vector<pc::MemoryBlock> before = conventional_blocks(arena);

    const pc::ExecResult r = q.run_quorvel(c.tail);
    EXPECT_EQ(r.type, pc::TerminationType::normal);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(q.pc.take_output().find("QUORVEL is kept in upper memory.\r\n"), std::string::npos);
    EXPECT_TRUE(same_blocks(conventional_blocks(arena), before));
    EXPECT_EQ(arena.allocation_strategy(), c.strategy);
    EXPECT_EQ(arena.upper_memory_linked(), c.linked);

    // The block starts with its own prefix: resident segment = block + 10h,
    // and the block's owner is the block itself, named QUORVEL.
    const std::uint16_t segment = q.resident_segment().value();
    const auto upper = static_cast<std::uint16_t>(segment - 0x10);
    EXPECT_GE(upper, 0xA000);
    const pc::MemoryBlock block = arena.block_at(upper).value();
    EXPECT_EQ(block.owner, upper);
    const std::uint32_t area_end = c.record + c.save_area;
    // The keep: the video state's 1,088 bytes and the font plane's 4,096.
    const bool keep_behind = c.adapter == pc::Adapter::vga && c.save_area < 13839u;
    const std::uint32_t kept_end =
        keep_behind ? (area_end + 15u) / 16u * 16u + 1088u + 4096u : area_end;
    EXPECT_EQ(block.paragraphs, (256u + kept_end + 16u + 15u) / 16u);
    EXPECT_EQ(block_name(q.pc.machine, upper), "QUORVEL");
    EXPECT_EQ(q.pc.machine.memory.read16(platform::FarPointer::at(upper, 0)), 0x20CD)
        << "the prefix's INT 20h";
    EXPECT_EQ(q.pc.machine.memory.read16(platform::FarPointer::at(upper, 0x2C)), 0)
        << "the environment, freed, is named no more";

    const ResidentBlock& b = q.resident_block(segment);
    EXPECT_EQ(+b.resident_segment, segment);
    for (const auto& [number, offset] :
         {std::pair<std::uint8_t, std::uint16_t>{0x11, equipment_hook_offset},
          {0x16, keyboard_hook_offset},
          {0x1C, timer_hook_offset},
          {0x21, dos_call_hook_offset}}) {
        EXPECT_EQ(q.pc.machine.vector(number), platform::FarPointer::at(segment, offset));
        EXPECT_TRUE(q.pc.machine.has_routine(platform::FarPointer::at(segment, offset)));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LoadsHigh, ::testing::ValuesIn(high_cases),
                         quorvel_test::CaseName());

struct LowCase {
    const char* name;
    const char* tail;
    std::uint16_t upper_taken;  // paragraphs of the upper block another program holds
};

const LowCase low_cases[] = {
    {"OptionL", "L RUN", 0},
    {"NoBlockHoldsIt", "RUN", 0x0FFF - 0x0100},
    {"NoBlockHoldsTheLargestReserve", "R50 RUN", 0x0200},
};

class StaysLow : public ::testing::TestWithParam<LowCase> {};

TEST_P(StaysLow, InConventionalMemoryWithTheStrategyAndLinkAsFound) {
    const LowCase& c = GetParam();
    QuorvelPc q(with_upper_memory());
    pc::MemoryArena& arena = q.pc.dos.memory();
    if (c.upper_taken != 0) {
        arena.link_upper_memory(true);
        ASSERT_TRUE(arena.set_allocation_strategy(pc::strategy::upper_only));
        ASSERT_EQ(arena.allocate(c.upper_taken, 0x0999).error, pc::DosError::none);
        arena.link_upper_memory(false);
    }
    ASSERT_TRUE(arena.set_allocation_strategy(pc::strategy::best_fit));

    EXPECT_EQ(q.run_quorvel(c.tail).type, pc::TerminationType::resident);
    EXPECT_NE(q.pc.take_output().find("QUORVEL is kept in conventional memory.\r\n"),
              std::string::npos);
    const std::uint16_t segment = q.resident_segment().value();
    EXPECT_LT(segment, 0xA000);
    EXPECT_EQ(q.pc.machine.memory.read16(platform::FarPointer::at(segment - 0x10, 0x2C)), 0);
    EXPECT_EQ(arena.allocation_strategy(), pc::strategy::best_fit);
    EXPECT_FALSE(arena.upper_memory_linked());
    // Nothing of QUORVEL's in upper memory: the adapters' block, the other
    // program's and free memory only.
    for (const pc::MemoryBlock& b : arena.blocks()) {
        EXPECT_TRUE(b.segment < 0xA000 || b.owner == 0 || b.owner == 0x0999 ||
                    b.owner == pc::MemoryArena::owner_dos)
            << b.segment;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StaysLow, ::testing::ValuesIn(low_cases), quorvel_test::CaseName());

// Loaded into upper memory already (as LH does), the copy stays resident
// where DOS put it.
TEST(LoadedHigh, StaysWhereItWasLoaded) {
    QuorvelPc q(with_upper_memory());
    pc::MemoryArena& arena = q.pc.dos.memory();
    arena.link_upper_memory(true);
    ASSERT_TRUE(arena.set_allocation_strategy(pc::strategy::upper_first));
    EXPECT_EQ(q.run_quorvel("T5").type, pc::TerminationType::resident);
    EXPECT_NE(q.pc.take_output().find("QUORVEL is kept in upper memory.\r\n"), std::string::npos);
    const std::uint16_t segment = q.resident_segment().value();
    const auto psp = static_cast<std::uint16_t>(segment - 0x10);
    EXPECT_GE(psp, 0xA000);
    EXPECT_EQ(arena.block_at(psp)->owner, psp);
    EXPECT_EQ(q.pc.machine.vector(0x1C), platform::FarPointer::at(segment, timer_hook_offset));
}

// A removal finds the kept block through the install check: its prefix
// segment, resident segment - 10h, which DOS function 49h frees whole.
TEST(LoadsHighOnce, TheKeptBlockIsFreedThroughItsPrefixSegment) {
    QuorvelPc q(with_upper_memory());
    ASSERT_EQ(q.run_quorvel("SD RUN").exit_code, 0);
    const std::uint16_t segment = q.resident_segment().value();
    const auto upper = static_cast<std::uint16_t>(segment - 0x10);
    ASSERT_EQ(q.pc.dos.memory().free(upper), pc::DosError::none);
    EXPECT_EQ(q.pc.dos.memory().block_at(upper)->owner, 0);
    EXPECT_FALSE(q.pc.machine.has_routine(platform::FarPointer::at(segment, timer_hook_offset)));
}

// Started in a block that holds the program but not what memory mode keeps,
// with nowhere to grow, it says so and installs nothing.
TEST(StaysLowWithoutRoom, RefusesToInstallWhenItsBlockCannotHoldTheKeptPart) {
    QuorvelPc q;
    pc::MemoryArena& arena = q.pc.dos.memory();
    const std::uint16_t free = arena.allocate(0xFFFF, 0x0999).largest_available;
    ASSERT_EQ(arena.allocate(static_cast<std::uint16_t>(free - 0x0800 - 1), 0x0999).error,
              pc::DosError::none);
    const platform::FarPointer keyboard = q.pc.machine.vector(0x16);

    const pc::ExecResult r = q.run_quorvel("R50 RUN");
    EXPECT_EQ(r.type, pc::TerminationType::normal);
    EXPECT_EQ(r.exit_code, 1);
    const std::string out = q.pc.take_output();
    EXPECT_NE(out.find("Not enough memory to keep QUORVEL resident; nothing is installed.\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("QUORVEL 2.0 is now resident"), std::string::npos);
    EXPECT_EQ(q.pc.machine.vector(0x16), keyboard);
    EXPECT_FALSE(q.resident_segment().has_value());
}

// SX takes its extended memory block before the installation sees whether
// its own block holds the kept part; when it does not, and DOS cannot grow
// it, nothing is installed and the extended memory block goes back too.
TEST(StaysLowWithoutRoom, GivesBackTheExtendedMemoryBlockOfSx) {
    QuorvelPc q;
    pc::Machine& m = q.pc.machine;
    const std::uint16_t free_kib = q.pc.xms->free_kib();
    // The program's block reads as too small (its prefix's memory top just
    // above it), and DOS refuses to grow it.
    constexpr platform::FarPointer hook_at = platform::FarPointer::at(0x9000, 0x0000);
    const platform::FarPointer previous = m.vector(0x21);
    m.register_routine(
        hook_at,
        [&] {
            if (m.cpu.ah() == 0x30) {
                const std::uint16_t psp = q.pc.dos.current_psp();
                m.memory.write16(platform::FarPointer::at(psp, platform::psp_field::memory_top),
                                 static_cast<std::uint16_t>(psp + 0x100));
            }
            if (m.cpu.ah() == 0x4A) {
                m.cpu.ax = 8;
                m.cpu.flags |= platform::carry_flag;
                m.return_from_interrupt_with_flags(platform::carry_flag);
                return;
            }
            m.jump(previous);
        },
        "refusing to grow");
    m.set_vector(0x21, hook_at);

    const pc::ExecResult r = q.run_quorvel("SX RUN");
    m.set_vector(0x21, previous);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(q.pc.take_output().find(
                  "Not enough memory to keep QUORVEL resident; nothing is installed.\r\n"),
              std::string::npos);
    EXPECT_FALSE(q.resident_segment().has_value());
    EXPECT_EQ(q.pc.xms->free_kib(), free_kib);
    EXPECT_EQ(q.pc.xms->blocks_allocated(), 0u);
}

}  // namespace
