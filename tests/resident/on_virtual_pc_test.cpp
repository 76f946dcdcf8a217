// QUORVEL run by the virtual PC's own DOS: what stays resident, what a
// second run changes, and the snapshot under an old DOS.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/dos.h"
#include "resident/kept_size.h"
#include "resident/transient_block.h"
#include "tests/support/case_name.h"
#include "tests/support/quorvel_pc.h"

namespace {

using namespace quorvel;
using quorvel_test::QuorvelPc;

// Where an EGA or VGA's keep (the video state's 1,088 bytes and the font
// plane's 4,096) lies resident: nowhere (a CGA), at the end of an area with
// room beside the text screen, or from the paragraph behind the save area;
// with SX, whose extended memory block holds the font plane, the state alone
// behind the area.
enum class FontKeep { none, end_of_area, behind_area, state_behind_area };
constexpr std::uint32_t state_keep_bytes = 1088u;
constexpr std::uint32_t keep_bytes = state_keep_bytes + 4096u;

struct KeptCase {
    const char* name;
    const char* tail;
    pc::Adapter adapter;
    std::uint32_t record;  // the block's bytes before the save area
    std::uint32_t save_area;
    FontKeep font_keep;
    std::uint16_t xms_kib = 0;  // the extended memory block SX takes
};

// In memory mode a copy without a password keeps its cells over the
// password code; a password keeps that code, and so do disk mode and SX,
// whose code is linked behind it.
constexpr std::uint32_t whole = sizeof(ResidentBlock);
constexpr std::uint32_t to_password_code = offsetof(ResidentBlock, password_code);

const KeptCase kept_cases[] = {
    {"MemoryMode", "RUN", pc::Adapter::cga, to_password_code, 2u * 8000u, FontKeep::none},
    {"MemoryModePassword", "Wsecret RUN", pc::Adapter::cga, whole, 2u * 8000u, FontKeep::none},
    // An EGA or VGA keeps no more than a CGA.
    {"MemoryModeVga", "RUN", pc::Adapter::vga, to_password_code, 2u * 8000u, FontKeep::end_of_area},
    {"LargestMemoryReserve", "R50 RUN", pc::Adapter::cga, to_password_code, 2u * 25000u,
     FontKeep::none},
    {"LargestMemoryReservePassword", "R50 Wsecret RUN", pc::Adapter::cga, whole, 2u * 25000u,
     FontKeep::none},
    {"LargestMemoryReserveVga", "R50 RUN", pc::Adapter::vga, to_password_code, 2u * 25000u,
     FontKeep::end_of_area},
    // No room beside the text screen: the keep follows the area.
    {"SmallMemoryReserveVga", "R8 RUN", pc::Adapter::vga, to_password_code, 2u * 4000u,
     FontKeep::behind_area},
    {"SmallMemoryReserveVgaPassword", "R8 Wsecret RUN", pc::Adapter::vga, whole, 2u * 4000u,
     FontKeep::behind_area},
    {"DiskMode", "SD RUN", pc::Adapter::cga, whole, disk_save_area_size, FontKeep::none},
    {"DiskModePassword", "SD Wsecret RUN", pc::Adapter::cga, whole, disk_save_area_size,
     FontKeep::none},
    // A save that fails has no file to carry the font plane.
    {"DiskModeEga", "SD RUN", pc::Adapter::ega, whole, disk_save_area_size, FontKeep::behind_area},
    {"XmsMode", "SX RUN", pc::Adapter::cga, whole, xms_save_area_size, FontKeep::none, 16},
    {"XmsModePassword", "SX Wsecret RUN", pc::Adapter::cga, whole, xms_save_area_size,
     FontKeep::none, 16},
    // The block takes the font's block of plane 2 behind the area, 32 KiB
    // as a VESA mode lays it out; the video state stays in memory.
    {"XmsModeVga", "SX RUN", pc::Adapter::vga, whole, xms_save_area_size,
     FontKeep::state_behind_area, 48},
};

std::uint32_t kept_bytes(const KeptCase& c) {
    const std::uint32_t area_end = c.record + c.save_area;
    const std::uint32_t behind = (area_end + 15u) / 16u * 16u;
    std::uint32_t end = area_end;
    if (c.font_keep == FontKeep::behind_area) {
        end = behind + keep_bytes;
    } else if (c.font_keep == FontKeep::state_behind_area) {
        end = behind + state_keep_bytes;
    }
    return 256u + end + 16u;
}

std::uint16_t keep_paragraph(const KeptCase& c) {
    const std::uint32_t area_end = c.record + c.save_area;
    switch (c.font_keep) {
        case FontKeep::end_of_area:
            return static_cast<std::uint16_t>((area_end - keep_bytes) / 16u);
        case FontKeep::behind_area:
        case FontKeep::state_behind_area:
            return static_cast<std::uint16_t>((area_end + 15u) / 16u);
        case FontKeep::none:
            break;
    }
    return 0;
}

class Installed : public ::testing::TestWithParam<KeptCase> {};

TEST_P(Installed, KeepsExactlyItsBytesAndTheNextProgramLoadsBehindThem) {
    const KeptCase& c = GetParam();
    pc::VirtualPcConfig config = quorvel_test::quorvel_pc_config();
    config.adapter = c.adapter;
    QuorvelPc q(config);
    const std::uint16_t free_kib = q.pc.xms->free_kib();
    const pc::ExecResult r = q.run_quorvel(c.tail);
    ASSERT_EQ(r.type, pc::TerminationType::resident) << q.pc.take_output();
    EXPECT_EQ(free_kib - q.pc.xms->free_kib(), c.xms_kib);
    EXPECT_NE(q.pc.take_output().find("QUORVEL 2.0 is now resident"), std::string::npos);

    const std::optional<std::uint16_t> segment = q.resident_segment();
    ASSERT_TRUE(segment.has_value());
    const std::uint16_t psp = static_cast<std::uint16_t>(*segment - 0x10);
    const std::uint32_t kept = kept_bytes(c);
    const std::optional<pc::MemoryBlock> block = q.pc.dos.memory().block_at(psp);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->paragraphs, (kept + 15u) / 16u);
    // Behind the kept paragraphs (and the next block's header) memory is free again.
    const std::uint16_t behind = static_cast<std::uint16_t>(psp + block->paragraphs + 1);
    EXPECT_EQ(q.pc.dos.memory().block_at(behind)->owner, 0);
    EXPECT_EQ(q.pc.machine.memory.read8(platform::FarPointer::at(behind, 0)),
              pc::MemoryArena::poison);

    const ResidentBlock& b = q.resident_block(*segment);
    EXPECT_EQ(+b.resident_segment, *segment);
    EXPECT_EQ(+b.plane_keep_paragraph, keep_paragraph(c));
    EXPECT_EQ(b.resident_directory.save_area, c.record) << "the directory names the save area";
    EXPECT_EQ(q.pc.machine.vector(0x1C), (platform::FarPointer::at(*segment, timer_hook_offset)));
    EXPECT_EQ(q.pc.machine.vector(0x21),
              (platform::FarPointer::at(*segment, dos_call_hook_offset)));
    EXPECT_EQ(platform::FarPointer(b.indos_flag), q.pc.dos.indos_address());

    // Staying resident closes no file itself: the standard handles the copy
    // inherited were closed at installation, so a redirected notice's file
    // is not held open by the resident copy.
    for (std::uint16_t h = 0; h < 5; ++h) {
        const platform::FarPointer entry = platform::FarPointer::at(
            psp, static_cast<std::uint16_t>(platform::psp_field::handle_table + h));
        EXPECT_EQ(q.pc.machine.memory.read8(entry.linear()), 0xFF) << "handle " << h;
    }
}

INSTANTIATE_TEST_SUITE_P(SaveModes, Installed, ::testing::ValuesIn(kept_cases),
                         quorvel_test::CaseName());

// X gives back everything the installation took: the four vectors, every
// memory block as it was, and the extended memory block.
class Removed : public ::testing::TestWithParam<KeptCase> {};

struct MachineState {
    std::vector<platform::FarPointer> vectors;
    // Segment, owner and size of each block, in the order of the memory chain.
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>> blocks;
    std::uint16_t free_extended_kib;
    // The comparison takes in every member, and C++20 derives the != that the test needs from it.
    bool operator==(const MachineState&) const = default;
};

MachineState state_of(QuorvelPc& q) {
    MachineState s;
    for (const std::uint8_t n : std::vector<std::uint8_t>{0x11, 0x16, 0x1C, 0x21}) {
        s.vectors.push_back(q.pc.machine.vector(n));
    }
    // Free blocks are listed too, so memory given back but left divided differently from before
    // also counts as a difference.
    for (const pc::MemoryBlock& b : q.pc.dos.memory().blocks()) {
        s.blocks.emplace_back(b.segment, b.owner, b.paragraphs);
    }
    // Only the modes with SX take extended memory; for the others this figure has to stay the same
    // throughout.
    s.free_extended_kib = q.pc.xms->free_kib();
    return s;
}

TEST_P(Removed, GivesBackTheVectorsTheMemoryAndTheExtendedMemory) {
    QuorvelPc q;
    const MachineState before = state_of(q);
    ASSERT_EQ(q.run_quorvel(GetParam().tail).type, pc::TerminationType::resident);
    // Makes sure that the installation did change something; otherwise the equality after the
    // removal would prove nothing.
    ASSERT_NE(state_of(q), before);
    const pc::ExecResult removed = q.run_quorvel("X");
    EXPECT_EQ(removed.exit_code, 0);
    EXPECT_EQ(state_of(q), before);
    EXPECT_FALSE(q.resident_segment().has_value());
}

INSTANTIATE_TEST_SUITE_P(SaveModes, Removed, ::testing::ValuesIn(kept_cases),
                         quorvel_test::CaseName());

// In disk mode the kept bytes end just before the transient part (in memory
// mode save_buffer covers the start of it).
TEST(InstalledOnDos, TheNextProgramLoadsOverTheFreedTransientPart) {
    pc::VirtualPcConfig config = quorvel_test::quorvel_pc_config();
    config.adapter = pc::Adapter::cga;
    QuorvelPc q(config);
    ASSERT_EQ(q.run_quorvel("SD RUN").type, pc::TerminationType::resident);
    const std::uint16_t segment = q.resident_segment().value();
    const std::uint16_t psp = static_cast<std::uint16_t>(segment - 0x10);
    // Read before the probe runs, as the size of the kept block decides where DOS puts the next
    // program.
    const std::uint16_t kept_paragraphs = q.pc.dos.memory().block_at(psp)->paragraphs;

    std::uint16_t probe_segment = 0;
    pc::ProgramDefinition probe;
    probe.name = "PROBE";
    probe.image = {0x90};
    // The entry notes where it was loaded and must end through DOS itself. The captured variable
    // outlives the call, because run_program() returns before the test goes on.
    probe.entry = [&probe_segment] {
        probe_segment = platform::code_segment();
        platform::dos_exit(0);
    };
    q.pc.register_program(std::move(probe));
    ASSERT_EQ(q.pc.run_program("PROBE", "").exit_code, 0);

    // Its prefix is the first paragraph behind QUORVEL's kept bytes (and the
    // next block's header), where QUORVEL's transient part was.
    const std::uint16_t probe_prefix = static_cast<std::uint16_t>(probe_segment - 0x10);
    // One paragraph lies between the two blocks for the header of the second: a prefix at 1000h
    // with 400h kept paragraphs puts the next one at 1401h.
    EXPECT_EQ(probe_prefix, psp + kept_paragraphs + 1);
    // Byte offsets divided by 16 give paragraphs. The two bounds place the probe's prefix inside
    // the former transient part, so that part was really released.
    EXPECT_GT(probe_prefix, segment + transient_offset / 16u);
    EXPECT_LT(probe_prefix, segment + (transient_offset + sizeof(TransientBlock)) / 16u);
    EXPECT_EQ(q.resident_segment(), segment) << "the resident copy is still found";
}

// What another program finds through the install check: the directory, and
// through it the texts, the save area and the hook table.
TEST(InstalledOnDos, PublishesItsDirectoryAndHookTable) {
    QuorvelPc q;
    const platform::FarPointer bios_int16 = q.pc.machine.vector(0x16);
    const platform::FarPointer dos_int21 = q.pc.machine.vector(0x21);
    ASSERT_EQ(q.run_quorvel("RUN").type, pc::TerminationType::resident);
    const std::uint16_t segment = q.resident_segment().value();
    const pc::Memory& memory = q.pc.machine.memory;
    const auto word = [&](std::uint16_t offset) {
        return memory.read16(platform::FarPointer::at(segment, offset));
    };
    const auto byte = [&](std::uint16_t offset) {
        return memory.read8(platform::FarPointer::at(segment, offset));
    };
    const auto text = [&](std::uint16_t offset) {
        std::string found;
        for (std::uint16_t at = offset; byte(at) != 0 && found.size() < 200; ++at) {
            found.push_back(static_cast<char>(byte(at)));
        }
        return found;
    };

    EXPECT_EQ(byte(0), run_flag::watch_mouse.mask) << "the entry jump is cleared; +M is on";
    EXPECT_EQ(word(1), 0);
    EXPECT_EQ(word(4), 2) << "layout_version";
    EXPECT_EQ(word(6), 0);
    for (std::uint16_t at = 20; at < 84; ++at) {
        EXPECT_EQ(byte(at), 0) << "reserved byte " << at;
    }
    EXPECT_EQ(text(word(8)), "QUORVEL");
    EXPECT_EQ(byte(static_cast<std::uint16_t>(word(10) + notice_text_length - 1)), '$');
    EXPECT_EQ(text(word(16)), "Quorvel ON!");
    EXPECT_EQ(text(word(18)), "January  5, 1989");
    EXPECT_EQ(word(12), offsetof(ResidentBlock, password_code))
        << "without a password the save area starts at the password code";

    const std::uint16_t table = word(14);
    EXPECT_EQ(byte(table), 4);
    const std::uint8_t numbers[] = {0x11, 0x16, 0x1C, 0x21};
    for (std::uint16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(byte(static_cast<std::uint16_t>(table + 1 + i)), numbers[i]);
        // Each handler offset is where that interrupt's vector now leads.
        const std::uint16_t handler = word(static_cast<std::uint16_t>(table + 21 + 2 * i));
        EXPECT_EQ(q.pc.machine.vector(numbers[i]), (platform::FarPointer::at(segment, handler)));
        EXPECT_LT(handler, word(12));
    }
    const auto previous = [&](std::uint16_t slot) {
        const std::uint16_t at = static_cast<std::uint16_t>(table + 5 + 4 * slot);
        return platform::FarPointer::at(word(static_cast<std::uint16_t>(at + 2)), word(at));
    };
    EXPECT_EQ(previous(1), bios_int16) << "prev_int16 in the second slot";
    EXPECT_EQ(previous(3), dos_int21) << "prev_int21 in the fourth slot";
    EXPECT_EQ(byte(static_cast<std::uint16_t>(table + 29)), 'Q');
    EXPECT_EQ(byte(static_cast<std::uint16_t>(table + 30)), 'u');
}

TEST(SecondRunOnDos, RefreshesTheResidentClockAndChangesTheIdleTime) {
    QuorvelPc q;
    ASSERT_EQ(q.run_quorvel("RUN").type, pc::TerminationType::resident);
    const std::uint16_t segment = q.resident_segment().value();
    // Refers to the block in the machine's memory, so the checks below see what the second run
    // wrote there.
    ResidentBlock& b = q.resident_block(segment);
    b.clock_hour = 3;  // a resident clock gone wrong
    b.clock_minute = 33;
    b.date_text[0] = 'X';
    // Throws away the text of the first run, so that the comparison below sees the second run
    // alone.
    q.pc.take_output();

    const pc::ExecResult r = q.run_quorvel("T2");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(q.pc.take_output(), "Change(s) done to the first copy in memory.\r\n");
    const pc::DosDateTime now = q.pc.dos.now();
    EXPECT_EQ(b.clock_hour, now.hour);
    EXPECT_EQ(b.clock_minute, now.minute);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.date_text), "January  5, 1989");
    // One minute counts as 1093, so T2 gives 2 * 1093 = 2186.
    EXPECT_EQ(+b.idle_reload, 2186);
    // The running countdown is set along with the reload value, so the new idle time holds at once
    // and not only after the old one has run out.
    EXPECT_EQ(+b.idle_countdown, 2186);
}

TEST(SecondRunOnDos, RefusesAnotherLayoutAndChangesNothing) {
    QuorvelPc q;
    ASSERT_EQ(q.run_quorvel("RUN").type, pc::TerminationType::resident);
    const std::uint16_t segment = q.resident_segment().value();
    ResidentBlock& b = q.resident_block(segment);
    // The installed copy has layout 2; any other number makes the second run take it for a
    // different version.
    b.resident_directory.layout_version = 1;
    b.clock_hour = 3;
    q.pc.take_output();

    const pc::ExecResult r = q.run_quorvel("T2");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(q.pc.take_output(),
              "  There is a first copy of QUORVEL.EXE in memory, but that\r\n"
              "is not the same as this version.  Please run the same\r\n"
              "version to do any changes to it.\r\n");
    // Still 5 * 1093, the value from the first run; T2 would have made it 2186.
    EXPECT_EQ(+b.idle_reload, 5465);
    // The wrong hour stays as well: the refusal comes before the clock is refreshed.
    EXPECT_EQ(b.clock_hour, 3);
}

TEST(OldDos, SnapshotOnTheResidentStackInsideAnotherProgramsDosCalls) {
    pc::VirtualPcConfig config = quorvel_test::quorvel_pc_config();
    config.dos_major = 3;
    config.dos_minor = 30;
    QuorvelPc q(config);
    ASSERT_EQ(q.run_quorvel("RUN").type, pc::TerminationType::resident);
    const std::uint16_t segment = q.resident_segment().value();
    ResidentBlock& b = q.resident_block(segment);
    EXPECT_EQ(+b.key_read_function, 0x0000);
    EXPECT_EQ(b.dos_major, 3);
    // With both at 1 the count reaches zero on each counted call and is reloaded to 1, so no
    // counted call goes by without a snapshot.
    b.refresh_every = 1;
    b.refresh_countdown = 1;
    b.clock_hour = 3;

    // Every counted DOS call of this run takes a snapshot first, through
    // the resident copy's bracket on its own stack.
    const pc::ExecResult r = q.run_quorvel("T3");
    EXPECT_EQ(r.exit_code, 0) << q.pc.take_output();
    EXPECT_EQ(b.clock_hour, q.pc.dos.now().hour);
    EXPECT_EQ(+b.refresh_countdown, 1) << "reloaded after every counted call";
    // Each bracket opened for a snapshot has been closed again. A depth left above zero would make
    // the next entry look nested, and it would not save the program's stack.
    EXPECT_EQ(b.bracket_depth, 0);
    EXPECT_EQ(b.in_refresh, 0);
    EXPECT_EQ(+b.idle_reload, 3 * 1093);
}

}  // namespace
