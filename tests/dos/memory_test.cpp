// Where a program loads, what its prefix holds, and the memory that
// terminate-and-stay-resident keeps, frees and poisons.

#include <gtest/gtest.h>

#include "pc/dos/memory_arena.h"
#include "pc/programs/dos_client.h"
#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// The hooks in these tests are never meant to run; what counts is whether their routines are still
// registered at their addresses.
platform::HookExit do_nothing(platform::Registers&) {
    return platform::return_to_caller();
}

// Copies taken while the program runs, because its memory is freed and poisoned once it ends.
struct Entry {
    platform::Registers registers;
    std::string environment;
    std::string tail;
};

// A program is run from its file: the path must name a file that is there,
// and the file's name picks the program; a file of another name is no
// program DOS can load.
TEST(Loader, RunsOnlyAFileThatIsThereAndNamesAProgram) {
    TemporaryFolder c;
    // The file is there, but no program called NOTES is registered, which makes it a bad format
    // and not a missing file.
    c.write("NOTES.COM", "just text");
    c.write("SUB/PROBE.COM", "");
    VirtualPc pc(config_on(c));
    ProgramDefinition probe;
    probe.name = "PROBE";
    probe.minimum_bytes = ProgramContext::memory_bytes;
    Machine& m = pc.machine;
    // Exit code 5 is the mark by which the parent knows that the child really ran.
    probe.entry = [&m] { ProgramContext(m).exit(5); };
    pc.register_program(probe);
    const struct {
        const char* path;
        DosError error;
    } cases[] = {
        {"SUB\\PROBE.COM", DosError::none},      {"Z:\\PROBE.COM", DosError::none},
        {"PROBE.COM", DosError::file_not_found}, {"C:\\NOPE\\PROBE.COM", DosError::path_not_found},
        {"NOTES.COM", DosError::bad_format},     {"SUB", DosError::file_not_found},
        {"NUL", DosError::file_not_found},
    };
    run_in_program(pc, [&](ProgramContext& context) {
        context.keep_only_own_memory();  // room for the child
        const platform::FarPointer block =
            platform::FarPointer::at(context.own_segment(), ProgramContext::exec_block);
        // The block starts with the environment segment, where 0 hands the child a copy of the
        // parent's. The far pointer to the command tail follows, offset at 2 and segment at 4.
        m.memory.write16(block, 0);
        m.memory.write16(block.plus(2), ProgramContext::exec_tail);
        m.memory.write16(block.plus(4), context.own_segment());
        // The tail begins with its length, so a zero byte stands for no arguments.
        m.memory.write8(platform::FarPointer::at(context.own_segment(), ProgramContext::exec_tail),
                        0);
        DosClient dos(context);
        for (const auto& each : cases) {
            const DosResult<> result = dos.execute(each.path, ProgramContext::exec_block);
            // error() is read only when the call failed; success is turned into `none` so one
            // comparison covers both kinds of case.
            EXPECT_EQ(result.ok() ? DosError::none : result.error(), each.error) << each.path;
            if (result.ok()) {
                EXPECT_EQ(dos.return_code(), 5) << each.path;
            }
        }
    });
}

TEST(Loader, ProgramLoadsAtTheFirstFreeParagraphWithItsPrefix) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    // Taken before the run to check two things: the environment must start here, and the same
    // segment must be free again afterwards.
    const std::uint16_t first_free = pc.dos.memory().first_free_segment();
    Entry seen;
    std::uint16_t env = 0;
    std::uint16_t env_paragraphs = 0;
    ProgramDefinition probe;
    probe.name = "PROBE";
    probe.minimum_bytes = 0x1000;
    probe.image = {0xAA, 0xBB};
    Machine& m = pc.machine;
    probe.entry = [&] {
        // The registers are copied before anything else, so they show the state the loader set up.
        seen.registers = m.cpu;
        env = m.memory.read16(platform::FarPointer::at(m.cpu.ds, 0x2C));
        // The result is used without a check, so the word at 2Ch must be the exact start of an
        // allocated block.
        env_paragraphs = pc.dos.memory().block_at(env)->paragraphs;
        for (std::uint16_t i = 0; i < 200; ++i) {
            // Each zero byte becomes '|', so the searches below can tell that a string ends where
            // it should, as in "PATH=Z:\|".
            const std::uint8_t b = m.memory.read8(platform::FarPointer::at(env, i));
            seen.environment += b == 0 ? '|' : static_cast<char>(b);
        }
        const std::uint8_t n = m.memory.read8(platform::FarPointer::at(m.cpu.ds, 0x80));
        // The length byte at 80h leaves out the closing CR, and `<=` reads one byte more to
        // include it: " T2 BM" counts 6 and seven bytes are taken.
        for (std::uint16_t i = 0; i <= n; ++i) {
            seen.tail += static_cast<char>(m.memory.read8(
                platform::FarPointer::at(m.cpu.ds, static_cast<std::uint16_t>(0x81 + i))));
        }
        ProgramContext(m).exit(3);
    };
    pc.register_program(probe);
    const ExecResult r = pc.run_program("PROBE", " T2 BM");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(pc.last_exit_code(), 3);
    const platform::Registers& e = seen.registers;
    // The environment block comes first, then the prefix.
    EXPECT_EQ(env, first_free);
    // The extra paragraph is the memory control block in front of the prefix. An environment of 16
    // paragraphs at segment E puts the prefix at E + 17.
    EXPECT_EQ(e.ds, env + env_paragraphs + 1);
    EXPECT_EQ(e.es, e.ds);
    // The prefix is 256 bytes, or 10h paragraphs, and the code starts right behind it, so the
    // entry point has IP 0.
    EXPECT_EQ(e.cs, e.ds + 0x10);
    EXPECT_EQ(e.ip, 0);
    EXPECT_EQ(e.ss, e.ds);
    EXPECT_NE(e.flags & platform::interrupt_flag, 0);
    EXPECT_EQ(seen.tail, " T2 BM\r");
    EXPECT_NE(seen.environment.find("COMSPEC=Z:\\COMMAND.COM|"), std::string::npos)
        << seen.environment;
    EXPECT_NE(seen.environment.find("PATH=Z:\\|"), std::string::npos);
    EXPECT_NE(seen.environment.find("Z:\\PROBE.COM|"), std::string::npos);
    // The program's memory is free again, and poisoned.
    EXPECT_EQ(pc.dos.memory().first_free_segment(), first_free);
    EXPECT_EQ(pc.machine.memory.read8(platform::FarPointer::at(e.cs, 0)), MemoryArena::poison);
}

struct ResidentCase {
    const char* name;
    bool by_interrupt_27;
    std::uint16_t dx;               // paragraphs (31h) or bytes (27h)
    std::uint16_t kept_paragraphs;  // the prefix block afterwards
};

void PrintTo(const ResidentCase& c, std::ostream* os) {
    *os << c.name;
}

// Interrupt 27h counts bytes and DOS keeps whole paragraphs: 301h bytes are 769, one more than 48
// paragraphs, so 49 (31h) are kept. 300h bytes fill 30h paragraphs exactly.
const ResidentCase resident_cases[] = {
    {"Function31Paragraphs", false, 0x0030, 0x0030},
    {"Interrupt27BytesRoundedUp", true, 0x0301, 0x0031},
    {"Interrupt27ExactParagraphs", true, 0x0300, 0x0030},
};

class TerminateStayResident : public ::testing::TestWithParam<ResidentCase> {};

TEST_P(TerminateStayResident, KeepsExactlyTheAskedMemory) {
    const ResidentCase& rc = GetParam();
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    Machine& m = pc.machine;
    std::uint16_t psp = 0;
    std::uint16_t env = 0;
    ProgramDefinition tsr;
    tsr.name = "TSR";
    tsr.minimum_bytes = 0x4000;
    // Offsets count from the segment behind the prefix, so the hooks lie 200h and 2900h bytes
    // after its start. The cases keep 300h or 310h bytes, which leaves the first inside and the
    // second outside.
    tsr.hooks = {{0x0100, do_nothing}, {0x2800, do_nothing}};
    tsr.entry = [&] {
        psp = m.cpu.ds;
        env = m.memory.read16(platform::FarPointer::at(psp, 0x2C));
        platform::Registers r;
        if (!rc.by_interrupt_27) {
            // AH = 31h ends the program and keeps it resident; AL = 5 is the exit code expected
            // below.
            r.ax = 0x3105;
            r.dx = rc.dx;
            ProgramContext(m).dos(r);
            return;
        }
        // As the installer does: INT 27h stored in its memory and reached
        // through a far return with CS = the prefix.
        m.memory.write8(platform::FarPointer::at(m.cpu.cs, 0x0200), 0xCD);
        m.memory.write8(platform::FarPointer::at(m.cpu.cs, 0x0201), 0x27);
        m.cpu.dx = rc.dx;
        m.jump(platform::FarPointer::at(psp, 0x0300));
    };
    pc.register_program(tsr);
    const ExecResult r = pc.run_program("TSR", "");
    EXPECT_EQ(r.type, TerminationType::resident);
    // Interrupt 27h has no register for an exit code, so it reports 0.
    EXPECT_EQ(r.exit_code, rc.by_interrupt_27 ? 0 : 5);
    const auto block = pc.dos.memory().block_at(psp);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->paragraphs, rc.kept_paragraphs);
    EXPECT_EQ(block->owner, psp);
    const auto own = static_cast<std::uint16_t>(psp + 0x10);
    EXPECT_TRUE(m.has_routine(platform::FarPointer::at(own, 0x0100)));
    // A routine in memory that was given back must go with it, or a later program at that address
    // could run into it.
    EXPECT_FALSE(m.has_routine(platform::FarPointer::at(own, 0x2800)));
    // The rest is free and poisoned; the next program loads right behind.
    const std::uint32_t end = (static_cast<std::uint32_t>(psp) + rc.kept_paragraphs) * 16u;
    // The 16 bytes at `end` belong to the control block of the free memory behind, so poison is
    // looked for only after them.
    EXPECT_EQ(m.memory.read8(end + 16), MemoryArena::poison);
    EXPECT_EQ(m.memory.read8(end + 0x1000), MemoryArena::poison);
    EXPECT_TRUE(pc.dos.memory().block_at(env).has_value());  // not released by DOS itself
    // The next block begins one paragraph after the kept memory, with its control block in
    // between.
    EXPECT_EQ(pc.dos.memory().first_free_segment(), psp + rc.kept_paragraphs + 1);
}

INSTANTIATE_TEST_SUITE_P(Dos, TerminateStayResident, ::testing::ValuesIn(resident_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Memory, FreeingTheEnvironmentPoisonsItAndTheNextProgramReusesIt) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    Machine& m = pc.machine;
    std::uint16_t env = 0;
    bool carry = true;
    ProgramDefinition tsr;
    tsr.name = "TSR";
    tsr.minimum_bytes = 0x1000;
    tsr.entry = [&] {
        ProgramContext context(m);
        env = m.memory.read16(platform::FarPointer::at(context.psp(), 0x2C));
        platform::Registers r;
        r.ax = 0x4900;
        // The environment is a block of its own, so the program can free it while it is still
        // running.
        r.es = env;
        carry = context.dos(r).carry();
        r.ax = 0x3100;
        // 200h paragraphs are 8 KiB, enough for the prefix and the 1000h bytes the program asked
        // for.
        r.dx = 0x0200;
        context.dos(r);
    };
    pc.register_program(tsr);
    pc.run_program("TSR", "");
    EXPECT_FALSE(carry);
    EXPECT_EQ(m.memory.read8(platform::FarPointer::at(env, 0)), MemoryArena::poison);
    std::uint16_t next_env = 0;
    run_in_program(pc, [&](ProgramContext& context) {
        next_env = m.memory.read16(platform::FarPointer::at(context.psp(), 0x2C));
    });
    // The freed environment lies below the resident program, and the next program's environment
    // has to fill that gap instead of going behind the resident part.
    EXPECT_EQ(next_env, env);
}

TEST(Memory, FreeingNoBlockFailsWithNine) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    platform::Registers f;
    f.ax = 0x4900;
    // An arbitrary segment at which no block starts; DOS answers 9 for an invalid block.
    f.es = 0x1234;
    const platform::Registers r = dos_in_program(pc, f);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 9);
}

TEST(Memory, AllocationReportsTheLargestBlockWhenItFails) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    platform::Registers too_much, shrink, ok;
    run_in_program(pc, [&](ProgramContext& context) {
        platform::Registers r;
        r.ax = 0x4800;
        // Counted in paragraphs, so this asks for 64 KiB.
        r.bx = 0x1000;
        too_much = context.dos(r);  // the program holds all memory
        platform::Registers s;
        s.ax = 0x4A00;
        // Function 4Ah resizes the block named in ES, here the program's own, which starts at its
        // prefix.
        s.es = context.psp();
        s.bx = 0x1000;  // still holding its stack at the top of 64 KiB
        shrink = context.dos(s);
        // The same request as the first one, so only the shrinking in between can account for the
        // different answer.
        ok = context.dos(r);
    });
    EXPECT_TRUE(too_much.carry());
    EXPECT_EQ(too_much.ax, 8);
    EXPECT_FALSE(shrink.carry());
    EXPECT_FALSE(ok.carry());
}

}  // namespace
}  // namespace quorvel_test
