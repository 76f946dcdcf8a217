// Upper memory in the virtual PC's DOS: the chain's bytes as DOS keeps them,
// the link and the allocation strategy of function 58h, and where blocks
// come from under each strategy.

#include <gtest/gtest.h>

#include "pc/dos/memory_arena.h"
#include "tests/dos/dos_fixture.h"
#include "tests/support/case_name.h"

namespace quorvel_test {
using namespace pc;

namespace {

// Checks the DOS memory chain at three levels: the header bytes in the virtual PC's memory, the
// settings made through function 58h from inside a running program, and direct calls to the memory
// arena. The link and the allocation strategy are state of the arena, so what a program sets
// through DOS can be read back from the arena after that program has ended. Where a block comes
// from depends on both settings together, so the allocation tests set the two before they
// allocate.
constexpr std::uint16_t link_header = MemoryArena::upper_link_header;
constexpr std::uint16_t upper_header = Dos::upper_memory.header;

// The first byte of a block's header is 'M' when another block follows and 'Z' when it is the last
// of the chain.
std::uint8_t kind_at(const VirtualPc& pc, std::uint16_t header) {
    return pc.machine.memory.read8(platform::FarPointer::at(header, 0));
}

// AH carries the function and AL the subfunction: 01h sets the strategy, 02h reads the link and
// 03h sets it. BX holds the new value.
platform::Registers memory_setting(std::uint8_t subfunction, std::uint16_t value = 0) {
    platform::Registers r;
    r.ax = platform::make_word(0x58, subfunction);
    r.bx = value;
    return r;
}

TEST(UpperMemory, TheChainEndsAtASystemBlockBeforeTheFreeUpperBlock) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    const Memory& m = pc.machine.memory;
    EXPECT_EQ(kind_at(pc, link_header), 'M');
    EXPECT_EQ(m.read16(platform::FarPointer::at(link_header, 1)), MemoryArena::owner_dos);
    // The size at offset 3 counts paragraphs without the header's own one, so the next header lies
    // at header + 1 + size. The system block therefore has to span exactly the gap up to the upper
    // block's header.
    EXPECT_EQ(m.read16(platform::FarPointer::at(link_header, 3)), upper_header - link_header - 1);
    EXPECT_EQ(m.read8(platform::FarPointer::at(link_header, 8)), 'S');
    EXPECT_EQ(m.read8(platform::FarPointer::at(link_header, 9)), 'C');
    EXPECT_EQ(kind_at(pc, upper_header), 'Z');
    // An owner of zero marks a free block.
    EXPECT_EQ(m.read16(platform::FarPointer::at(upper_header, 1)), 0);
    // 0FFFh paragraphs and the one of the header make 1000h paragraphs, which is 64 KiB.
    EXPECT_EQ(m.read16(platform::FarPointer::at(upper_header, 3)), 0x0FFF);

    // Linking makes the last conventional block 'M', so that a walk from
    // the first block (function 52h) goes on into upper memory.
    std::uint16_t first = 0;
    std::vector<std::uint16_t> walked;
    run_in_program(pc, [&](ProgramContext& context) {
        platform::Registers lists;
        lists.ax = 0x5200;
        lists = context.dos(lists);
        // Function 52h returns ES:BX, and the word just before that address holds the segment of
        // the first header.
        first = m.read16(platform::FarPointer::at(lists.es, lists.bx - 2));
        // Must come before the walk: while unlinked, the last conventional block ends the chain
        // and the walk would stop there.
        EXPECT_FALSE(context.dos(memory_setting(0x03, 1)).carry());
        for (std::uint32_t at = first;;) {
            walked.push_back(static_cast<std::uint16_t>(at));
            const auto header = static_cast<std::uint16_t>(at);
            // Stops at 'Z', and also at a byte that is no block kind, so a damaged chain does not
            // send the walk on through arbitrary memory.
            if (kind_at(pc, header) != 'M') {
                break;
            }
            at += 1u + m.read16(platform::FarPointer::at(header, 3));
        }
        EXPECT_FALSE(context.dos(memory_setting(0x03, 0)).carry());
    });
    EXPECT_EQ(first, Dos::arena_first_header);
    // At least one conventional block and the two upper headers; this also guards the index from
    // the end on the next line.
    ASSERT_GE(walked.size(), 3u);
    EXPECT_EQ(walked[walked.size() - 2], link_header);
    EXPECT_EQ(walked.back(), upper_header);
    EXPECT_FALSE(pc.dos.memory().upper_memory_linked());
}

struct SettingCase {
    const char* name;
    std::uint8_t dos_major;
    bool upper_memory;
    std::uint8_t subfunction;
    std::uint16_t value;
    bool fails;
};

// In a strategy the low bits choose the fit (0 first, 1 best, 2 last), 80h means upper memory
// first and 40h upper memory only. So 0082h is last fit with upper first, 0003h names no fit, and
// 00C0h asks for both places at once. DOS 3 takes a strategy but knows no link. Unlinking without
// upper memory succeeds, since nothing is linked anyway.
const SettingCase setting_cases[] = {
    {"StrategyBestFit", 5, true, 0x01, 0x0001, false},
    {"StrategyUpperFirstLastFit", 5, true, 0x01, 0x0082, false},
    {"StrategyWithoutAFit", 5, true, 0x01, 0x0003, true},
    {"StrategyWithBothPlaces", 5, true, 0x01, 0x00C0, true},
    {"Link", 5, true, 0x03, 1, false},
    {"LinkNeitherOnNorOff", 5, true, 0x03, 2, true},
    {"LinkWithoutUpperMemory", 5, false, 0x03, 1, true},
    {"UnlinkWithoutUpperMemory", 5, false, 0x03, 0, false},
    {"LinkStateUnderDos3", 3, true, 0x02, 0, true},
    {"LinkUnderDos3", 3, true, 0x03, 1, true},
    {"StrategyUnderDos3", 3, true, 0x01, 0x0002, false},
    {"UnknownSubfunction", 5, true, 0x04, 0, true},
};

class MemorySetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(MemorySetting, TakesWhatDosTakesAndRefusesTheRest) {
    const SettingCase& k = GetParam();
    TemporaryFolder c;
    VirtualPcConfig config = config_on(c);
    config.dos_major = k.dos_major;
    config.upper_memory = k.upper_memory;
    VirtualPc pc(config);
    const platform::Registers r = dos_in_program(pc, memory_setting(k.subfunction, k.value));
    EXPECT_EQ(r.carry(), k.fails);
    if (k.fails) {
        // Error 1 is DOS's "invalid function". A refused call must also leave the starting state
        // alone: first fit and no link.
        EXPECT_EQ(r.ax, 1);
        EXPECT_EQ(pc.dos.memory().allocation_strategy(), strategy::first_fit);
        EXPECT_FALSE(pc.dos.memory().upper_memory_linked());
    } else if (k.subfunction == 0x01) {
        EXPECT_EQ(pc.dos.memory().allocation_strategy(), k.value);
    } else {
        // The rows that succeed without being a strategy are those of subfunction 03h, where the
        // value 1 or 0 is the link state itself.
        EXPECT_EQ(pc.dos.memory().upper_memory_linked(), k.value == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MemorySetting, ::testing::ValuesIn(setting_cases), CaseName{});

struct PlaceCase {
    const char* name;
    std::uint16_t strategy;
    bool linked;
    std::uint16_t paragraphs;
    bool upper;  // the block comes from upper memory
    bool fails;
};

// 2000h paragraphs are more than the 0FFFh of the upper block, so "upper first" falls back to
// conventional memory while "upper only" fails. Without the link the place bits have no effect,
// and "upper only" is served from below. Plain best fit goes up when linked because the upper
// block is the smaller free one.
const PlaceCase place_cases[] = {
    {"FirstFitLow", strategy::first_fit, true, 0x100, false, false},
    {"UpperOnly", strategy::upper_only | strategy::best_fit, true, 0x100, true, false},
    {"UpperFirst", strategy::upper_first, true, 0x100, true, false},
    {"UpperFirstTooLargeForIt", strategy::upper_first, true, 0x2000, false, false},
    {"UpperOnlyTooLargeForIt", strategy::upper_only, true, 0x2000, false, true},
    {"UpperOnlyUnlinked", strategy::upper_only, false, 0x100, false, false},
    {"BestFitUnlinked", strategy::best_fit, false, 0x100, false, false},
    {"BestFitLinkedTakesTheSmallerUpperBlock", strategy::best_fit, true, 0x100, true, false},
};

class AllocationPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(AllocationPlace, FollowsTheStrategyAndTheLink) {
    const PlaceCase& k = GetParam();
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    MemoryArena& arena = pc.dos.memory();
    arena.link_upper_memory(k.linked);
    ASSERT_TRUE(arena.set_allocation_strategy(k.strategy));
    const AllocationResult r = arena.allocate(k.paragraphs, 0x0999);
    ASSERT_EQ(r.error != DosError::none, k.fails);
    if (!k.fails) {
        // Conventional memory ends at segment A000h, that is at 640 KiB, so the segment alone
        // tells the two places apart.
        EXPECT_EQ(r.segment >= 0xA000, k.upper) << std::hex << r.segment;
        EXPECT_EQ(arena.block_at(r.segment)->paragraphs, k.paragraphs);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AllocationPlace, ::testing::ValuesIn(place_cases), CaseName{});

// A PC whose upper block is linked, allocating from upper memory only.
class UpperArena : public ::testing::Test {
  protected:
    void SetUp() override {
        arena.link_upper_memory(true);
        ASSERT_TRUE(arena.set_allocation_strategy(strategy::upper_only));
    }
    // The order of these members matters: the PC is built on the folder, and the reference is
    // bound to the PC's arena.
    TemporaryFolder c;
    VirtualPc pc{config_on(c)};
    MemoryArena& arena = pc.dos.memory();
};

TEST_F(UpperArena, FitsChooseTheirBlockAndLastFitTakesItsTop) {
    // Upper memory cut into a free 0x100, a used 0x10, a free 0x80 and the rest.
    const std::uint16_t a = arena.allocate(0x100, 0x0999).segment;
    // The small used blocks keep the two gaps from joining each other or the rest once they are
    // freed.
    ASSERT_EQ(arena.allocate(0x10, 0x0999).error, DosError::none);
    const std::uint16_t d = arena.allocate(0x80, 0x0999).segment;
    ASSERT_EQ(arena.allocate(0x10, 0x0999).error, DosError::none);
    ASSERT_EQ(arena.free(a), DosError::none);
    ASSERT_EQ(arena.free(d), DosError::none);

    ASSERT_TRUE(arena.set_allocation_strategy(strategy::upper_only | strategy::best_fit));
    // Of the free sizes 100h, 80h and the rest, E5Bh, the 80h is the tightest that holds 40h.
    EXPECT_EQ(arena.allocate(0x40, 0x0999).segment, d);
    ASSERT_TRUE(arena.set_allocation_strategy(strategy::upper_only | strategy::first_fit));
    // Block a is still whole and lies lowest, so first fit takes it although a smaller gap is
    // left.
    EXPECT_EQ(arena.allocate(0x40, 0x0999).segment, a);
    ASSERT_TRUE(arena.set_allocation_strategy(strategy::upper_only | strategy::last_fit));
    const AllocationResult top = arena.allocate(0x40, 0x0999);
    // Last fit cuts from the top of the highest free block, so the new block must end exactly
    // where upper memory does.
    EXPECT_EQ(top.segment + 0x40u, Dos::upper_memory.end);
}

TEST_F(UpperArena, AnUpperBlockIsFreedWhileUnlinkedAndTheNextFitsAgain) {
    // Takes the upper block whole, so no free upper memory is left until it is given back.
    const AllocationResult r = arena.allocate(0x0FFF, 0x0999);
    ASSERT_EQ(r.error, DosError::none);
    arena.link_upper_memory(false);
    platform::Registers f;
    f.ax = 0x4900;
    f.es = r.segment;
    EXPECT_FALSE(dos_in_program(pc, f).carry());
    // A freed block's memory is overwritten with the poison byte, which makes use after freeing
    // show up.
    EXPECT_EQ(pc.machine.memory.read8(platform::FarPointer::at(r.segment, 0)), MemoryArena::poison);
    arena.link_upper_memory(true);
    // Linked again, the full size must fit at the same place. Under "upper only" that works only
    // if the free left one undivided block.
    EXPECT_EQ(arena.allocate(0x0FFF, 0x0999).segment, r.segment);
}

}  // namespace
}  // namespace quorvel_test
