// The video state over a blank of mode 12h on the virtual PC, with a
// neighbour on INT 10h that makes the VGA BIOS ask for more room than it
// needs: a state the keep's room takes is saved and restored, and the
// program's colours come back; one larger is never saved, and the picture
// still comes back, with the mode's default colours and registers.
#include <gtest/gtest.h>

#include <string>

#include "pc/hook_routine.h"
#include "tests/screen/script_on_pc.h"
#include "tests/support/case_name.h"
#include "tests/support/quorvel_pc.h"

namespace {

const platform::FarPointer neighbour = platform::FarPointer::at(0xF000, 0x7000);
platform::FarPointer bios_video;
std::uint16_t asked_blocks = 0;
int saves = 0;
int restores = 0;

// The size call answers `asked_blocks`; the rest goes on to the BIOS.
platform::HookExit video_neighbour(platform::Registers& caller) {
    if (caller.ax == 0x1C00) {
        caller.bx = asked_blocks;
        return platform::return_to_caller();
    }
    saves += caller.ax == 0x1C01 ? 1 : 0;
    restores += caller.ax == 0x1C02 ? 1 : 0;
    return platform::pass_on_to(bios_video);
}

struct RoomCase {
    const char* name;
    std::uint16_t blocks;
    bool kept;
};

class VideoStateRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(VideoStateRoom, KeepsTheStateOnlyWhereItFits) {
    const RoomCase& c = GetParam();
    asked_blocks = c.blocks;
    saves = 0;
    restores = 0;
    quorvel_test::QuorvelPc q;
    pc::Machine& m = q.pc.machine;
    bios_video = m.vector(0x10);
    m.register_routine(neighbour, pc::make_hook_routine(m, video_neighbour), "INT 10h neighbour");
    m.set_vector(0x10, neighbour);
    const std::string out = quorvel_test::run_script(
        q,
        "type QUORVEL T1<Enter>\ntype GRAPHICS 12 /C<Enter>\nwait 10 s\nvram save\nwait 60 s\n"
        "type x\nwait 2 ticks\nvram compare\n");

    EXPECT_EQ(saves, c.kept ? 1 : 0);
    EXPECT_EQ(restores, c.kept ? 1 : 0);
    EXPECT_EQ(out, c.kept ? std::string("vram same\n")
                          : std::string("vram same\n"
                                        "colours: 256 of 256 differ, the first 00h\n"
                                        "map mask 05h, now 0Fh\n"
                                        "read map 03h, now 00h\n"
                                        "graphics mode 02h, now 00h\n"));
}

// The room is 17 blocks: a size of 16 leaves one for a BIOS that counts a
// part block down. A size of no blocks is no state either.
const RoomCase room_cases[] = {
    {"AsTheBiosAsks", 13, true},
    {"LargestTaken", 16, true},
    {"OneTooMany", 17, false},
    {"NoSize", 0, false},
};

INSTANTIATE_TEST_SUITE_P(Sizes, VideoStateRoom, ::testing::ValuesIn(room_cases),
                         quorvel_test::CaseName());

}  // namespace
