// A blank of VBE mode 101h run with the linear frame buffer, on the virtual
// PC, with a neighbour on INT 15h that refuses the BIOS's block move out of
// the frame buffer, as a BIOS or a memory manager may: the font plane's
// bytes cannot be kept, so the screen is blanked dark with the mode and the
// picture untouched. Where the move is carried out, the blank keeps the
// picture and switches to text mode.
#include <gtest/gtest.h>

#include <string>

#include "pc/hook_routine.h"
#include "platform/cpu.h"
#include "tests/screen/script_on_pc.h"
#include "tests/support/case_name.h"
#include "tests/support/quorvel_pc.h"

namespace {

const platform::FarPointer neighbour = platform::FarPointer::at(0xF000, 0x7000);
platform::FarPointer bios_services;
bool refusing = false;
int refused = 0;

// The move's table at ES:SI: the source's descriptor at 16, its base's top
// byte at 16 + 7. The frame buffer lies at E0000000h.
constexpr std::uint16_t source_base_top = 16 + 7;
constexpr std::uint8_t frame_buffer_top = 0xE0;

platform::HookExit services_neighbour(platform::Registers& caller) {
    const bool from_frame_buffer =
        platform::far_read8(platform::FarPointer::at(
            caller.es, static_cast<std::uint16_t>(caller.si + source_base_top))) ==
        frame_buffer_top;
    if (refusing && caller.ah() == 0x87 && from_frame_buffer) {
        ++refused;
        caller.set_ah(0x02);
        // The carry goes back in the flags of the interrupt's frame.
        const platform::FarPointer frame_flags =
            platform::FarPointer::at(caller.ss, static_cast<std::uint16_t>(caller.sp + 4));
        platform::far_write16(
            frame_flags,
            static_cast<std::uint16_t>(platform::far_read16(frame_flags) | platform::carry_flag));
        return platform::return_to_caller();
    }
    return platform::pass_on_to(bios_services);
}

struct RefusalCase {
    const char* name;
    bool refusing;
    const char* video_while_blank;
};

class FrameBufferRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FrameBufferRefused, BlanksDarkWhereTheMoveIsRefused) {
    const RefusalCase& c = GetParam();
    refusing = c.refusing;
    refused = 0;
    quorvel_test::QuorvelPc q;
    pc::Machine& m = q.pc.machine;
    bios_services = m.vector(0x15);
    m.register_routine(neighbour, pc::make_hook_routine(m, services_neighbour),
                       "INT 15h neighbour");
    m.set_vector(0x15, neighbour);
    const std::string out = quorvel_test::run_script(
        q,
        "type QUORVEL T1<Enter>\ntype GRAPHICS 4101<Enter>\nwait 2 ticks\nvram save\n"
        "wait 70 s\nvideo\ntype x\nwait 2 ticks\nvideo\nvram compare\n");

    EXPECT_EQ(refused != 0, c.refusing);
    EXPECT_EQ(out, std::string(c.video_while_blank) +
                       "\nmode FFh page 0 columns 80 vbe 0101h linear\nvram same\n");
}

const RefusalCase refusal_cases[] = {
    {"MoveCarriedOut", false, "mode 03h page 0 columns 80"},
    {"MoveRefused", true, "mode FFh page 0 columns 80 vbe 0101h linear screen off"},
};

INSTANTIATE_TEST_SUITE_P(Moves, FrameBufferRefused, ::testing::ValuesIn(refusal_cases),
                         quorvel_test::CaseName());

}  // namespace
