// Installation notes a mouse driver only where one answers, and never calls
// through a vector that leads nowhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resident/resident_block.h"
#include "tests/support/block_machine.h"
#include "tests/support/case_name.h"

namespace {

using namespace quorvel;
using quorvel_test::BlockMachine;
using quorvel_test::ProgramEnd;

// A null vector and one leading to a lone IRET must not be called at all; unanswered leads to code
// that returns with the registers unchanged.
enum class Vector { null, bare_iret, unanswered, driver };

struct MouseCheckCase {
    const char* name;
    Vector vector;
    std::uint8_t driver;
    std::vector<std::uint16_t> calls;  // AX of each INT 33h call
};

class InstallationMouseCheck : public testing::TestWithParam<MouseCheckCase> {};

TEST_P(InstallationMouseCheck, NotesADriverThatAnswers) {
    const MouseCheckCase& c = GetParam();
    BlockMachine pc;
    pc.stand_handlers();
    const platform::FarPointer at = platform::FarPointer::at(0xC800, 0x0010);
    std::vector<std::uint16_t> calls;
    pc.machine.register_routine(
        at,
        [&] {
            platform::Registers& r = pc.machine.cpu;
            // Noted before the reply overwrites AX, so the list holds the functions asked for.
            calls.push_back(r.ax);
            if (c.vector == Vector::driver) {
                // The reset counts as answered when AX comes back as FFFFh. Without the driver
                // case AX stays 0021h, and no report may be asked for afterwards.
                if (r.ax == 0x0021) {
                    r.ax = 0xFFFF;
                    r.bx = 2;
                } else if (r.ax == 0x0003) {
                    r.bx = 1;
                    r.cx = 200;
                    r.dx = 96;
                }
            }
            pc.machine.return_from_interrupt();
        },
        "stand-in mouse driver");
    // Installation can tell the cases apart by the first byte at the vector: CFh is IRET, while
    // 55h begins ordinary code.
    pc.machine.memory.write8(at.linear(), c.vector == Vector::bare_iret ? 0xCF : 0x55);
    pc.machine.set_vector(0x33, c.vector == Vector::null ? platform::FarPointer{} : at);
    // Both the vector and the command tail must be set before run_start(), which does the check
    // while it installs.
    pc.set_tail(" T1");

    ASSERT_EQ(pc.run_start().kind, ProgramEnd::Kind::stay_resident);

    const ResidentBlock& b = pc.block();
    EXPECT_EQ(+b.mouse_driver, c.driver);
    EXPECT_EQ(calls, c.calls) << "the software reset, then the first report; never function 00h";
    if (c.driver != 0) {
        // The values of the first report are stored as the driver gave them, without scaling.
        EXPECT_EQ(+b.mouse_column, 200);
        EXPECT_EQ(+b.mouse_row, 96);
        EXPECT_EQ(+b.mouse_buttons, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, InstallationMouseCheck,
    testing::Values(MouseCheckCase{"NullVectorIsNotCalled", Vector::null, 0, {}},
                    MouseCheckCase{"BareIretIsNotCalled", Vector::bare_iret, 0, {}},
                    MouseCheckCase{"NoAnswerToTheResetIsNoDriver", Vector::unanswered, 0, {0x0021}},
                    MouseCheckCase{"DriverAnswers", Vector::driver, 1, {0x0021, 0x0003}}),
    quorvel_test::CaseName{});

}  // namespace
