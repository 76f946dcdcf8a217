// InDOS: a DOS file function entered while a non-console DOS function is in
// progress is a machine fault; inside a console function it is allowed, as
// a resident program saving the screen during a prompt does.

#include <gtest/gtest.h>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// A routine standing in for a resident hook: it makes a DOS file call, then
// passes the interrupt on to the handler it replaced.
struct FileCallingHook {
    Machine& machine;
    platform::FarPointer previous;
    std::uint8_t indos_seen = 0;
    bool created = false;

    void operator()() {
        const platform::FarPointer indos = platform::FarPointer::at(machine.memory.read16(0), 0);
        (void)indos;
        ProgramContext context(machine);
        created = !path_call(context, 0x3C00, "SAVE.BIN").carry();
        machine.jump(previous);
    }
};

constexpr platform::FarPointer hook_at = platform::FarPointer::at(0x9000, 0x0000);

TEST(InDos, FileCallInsideAClockCallIsAFault) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    Machine& m = pc.machine;
    // DOS's 2Ah reads the BIOS clock (1Ah): a hook there that creates a file
    // enters DOS while 2Ah is in progress.
    auto hook = std::make_shared<FileCallingHook>(FileCallingHook{m, m.vector(0x1A)});
    m.register_routine(
        hook_at, [hook] { (*hook)(); }, "test hook");
    m.set_vector(0x1A, hook_at);
    EXPECT_THROW(run_in_program(pc,
                                [](ProgramContext& context) {
                                    platform::Registers r;
                                    r.ax = 0x2A00;
                                    context.dos(r);
                                }),
                 MachineFault);
}

TEST(InDos, FileCallInsideAConsoleReadIsAllowed) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    Machine& m = pc.machine;
    std::uint8_t indos_in_hook = 0;
    bool created = false;
    const platform::FarPointer previous = m.vector(0x16);
    m.register_routine(
        hook_at,
        [&] {
            const platform::Registers entry = m.cpu;
            if (!created) {
                indos_in_hook = pc.dos.indos();
                ProgramContext context(m);
                created = !path_call(context, 0x3C00, "SAVE.BIN").carry();
                m.cpu = entry;
            }
            m.jump(previous);
        },
        "test hook");
    m.set_vector(0x16, hook_at);
    pc.type_text("x");
    std::uint8_t key = 0;
    std::uint8_t indos_after = 0xFF;
    run_in_program(pc, [&](ProgramContext& context) {
        key = context.read_character();
        indos_after = pc.dos.indos();
    });
    EXPECT_TRUE(created);
    EXPECT_EQ(indos_in_hook, 1);
    EXPECT_EQ(indos_after, 0);
    EXPECT_EQ(key, 'x');
    EXPECT_TRUE(c.exists("SAVE.BIN"));
}

TEST(InDos, AddressFromFunction34hCountsCallsInProgress) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    platform::Registers r;
    r.ax = 0x3400;
    const platform::Registers where = dos_in_program(pc, r);
    EXPECT_EQ((platform::FarPointer::at(where.es, where.bx)), pc.dos.indos_address());
    EXPECT_EQ(pc.dos.indos(), 0);
}

TEST(InDos, UnknownFunctionAnswersWithZeroInAl) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    platform::Registers call;
    call.ax = 0x7712;
    call.bx = 0x1234;
    const platform::Registers r = dos_in_program(pc, call);
    EXPECT_EQ(r.ax, 0x7700);
    EXPECT_EQ(r.bx, 0x1234);
    ASSERT_FALSE(pc.machine.log_lines().empty());
    EXPECT_NE(pc.machine.log_lines().back().find("77h"), std::string::npos);
}

}  // namespace
}  // namespace quorvel_test
