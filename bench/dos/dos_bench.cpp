// Host cost of DOS work in the virtual PC: a clock call, console output,
// the file cycle of a disk screen save, and loading a program.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "pc/programs/program_context.h"
#include "pc/virtual_pc.h"

namespace {

// Runs `body` inside a program of a fresh virtual PC on a temporary drive.
void inside_program(const std::function<void(pc::ProgramContext&)>& body) {
    // The timed loop sits inside `body`, so building the PC and loading the program stay out of
    // the figures.
    pc::VirtualPcConfig config;
    config.start = pc::DosDateTime{1993, 6, 15, 12, 0, 0};
    pc::VirtualPc vpc(config);
    // The largest value there is, because the benchmark library decides how many iterations run
    // inside this one program.
    vpc.machine.set_cycle_budget(~0ull);
    pc::ProgramDefinition program;
    program.name = "BENCH";
    program.minimum_bytes = pc::ProgramContext::memory_bytes;
    pc::Machine& machine = vpc.machine;
    program.entry = [&machine, &body] {
        pc::ProgramContext context(machine);
        body(context);
        context.exit(0);
    };
    vpc.register_program(program);
    vpc.run_program("BENCH", "");
}

void BM_DosGetTime(benchmark::State& state) {
    inside_program([&](pc::ProgramContext& c) {
        platform::Registers r;
        // AH=2Ch, get time; DOS answers with the seconds and hundredths in DX.
        r.ax = 0x2C00;
        for (auto _ : state) {
            benchmark::DoNotOptimize(c.dos(r).dx);
        }
    });
}
BENCHMARK(BM_DosGetTime);

void BM_DosDisplayString80(benchmark::State& state) {
    inside_program([&](pc::ProgramContext& c) {
        // 78 characters, a carriage return and a line feed make the 80 bytes counted below; the
        // dollar sign ends the string for function 09h and is not printed.
        c.put_string(pc::ProgramContext::text_buffer, std::string(78, 'x') + "\r\n$");
        platform::Registers r;
        r.ax = 0x0900;
        r.ds = c.own_segment();
        r.dx = pc::ProgramContext::text_buffer;
        for (auto _ : state) {
            c.dos(r);
        }
        state.SetBytesProcessed(state.iterations() * 80);
    });
}
BENCHMARK(BM_DosDisplayString80);

// Create, write 4000 bytes, close, open, read, close, delete: one blanking
// and restore with the screen saved to disk.
void BM_DosScreenSaveFileCycle(benchmark::State& state) {
    inside_program([&](pc::ProgramContext& c) {
        c.put_string(pc::ProgramContext::path_a, "QUORVEL");
        // Each call starts from fresh registers, so nothing carries over from the one before but
        // the handle passed in.
        auto call = [&c](std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
            platform::Registers r;
            r.ax = ax;
            r.bx = bx;
            r.cx = cx;
            r.dx = dx;
            r.ds = c.own_segment();
            return c.dos(r);
        };
        for (auto _ : state) {
            // Create and open return the file handle in AX; write, read and close take it in BX.
            const std::uint16_t out = call(0x3C00, 0, 0, pc::ProgramContext::path_a).ax;
            // 4000 bytes are 80 x 25 cells of two bytes. The read below fills the same buffer, and
            // the delete at the end lets the next round create the file anew.
            call(0x4000, out, 4000, 0x2000);
            call(0x3E00, out, 0, 0);
            const std::uint16_t in = call(0x3D00, 0, 0, pc::ProgramContext::path_a).ax;
            call(0x3F00, in, 4000, 0x2000);
            call(0x3E00, in, 0, 0);
            call(0x4100, 0, 0, pc::ProgramContext::path_a);
        }
    });
}
BENCHMARK(BM_DosScreenSaveFileCycle);

void BM_LoadAndEndAProgram(benchmark::State& state) {
    pc::VirtualPc vpc;
    vpc.machine.set_cycle_budget(~0ull);
    pc::ProgramDefinition program;
    program.name = "EMPTY";
    // The image gives the loader 8 KB to load, while the entry does nothing but exit, so the loop
    // times loading and ending. One PC serves all the iterations.
    program.image.assign(8192, 0x90);
    pc::Machine& machine = vpc.machine;
    program.entry = [&machine] { pc::ProgramContext(machine).exit(0); };
    vpc.register_program(program);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vpc.run_program("EMPTY", " T2").exit_code);
    }
}
BENCHMARK(BM_LoadAndEndAProgram);

}  // namespace
