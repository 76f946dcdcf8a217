// The BIOS calls that later hooks sit in front of; compare with the seam copy
// figures of machine_bench.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "pc/bios/bios.h"
#include "pc/machine.h"
#include "platform/cpu.h"

namespace {

struct BenchMachine {
    BenchMachine() {
        machine.cpu.ss = 0x0700;
        machine.cpu.sp = 0xFFFE;
        machine.cpu.cs = 0x0800;
        machine.cpu.ip = 0x0100;
        machine.cpu.flags = 0x0202;
        // A benchmark never waits for a key; it is not a runaway program.
        machine.set_cycle_budget(UINT64_MAX / 2);
    }
    pc::Machine machine;
    pc::Bios bios{machine, pc::Adapter::cga};
};

// Function 01h with a key waiting: no wait, the key stays in the buffer.
void BM_KeyboardStatusWithKey(benchmark::State& state) {
    BenchMachine pc;
    pc.bios.press_key(0x1E61);
    platform::Registers regs;
    for (auto _ : state) {
        regs.ax = 0x0100;
        platform::interrupt(0x16, regs);
        benchmark::DoNotOptimize(regs.ax);
    }
}
BENCHMARK(BM_KeyboardStatusWithKey);

// One timer tick: INT 08h counting, the default INT 1Ch, EOI and IRET.
void BM_TimerTick(benchmark::State& state) {
    BenchMachine pc;
    for (auto _ : state) {
        pc.machine.advance_to_next_tick();
    }
    benchmark::DoNotOptimize(pc.machine.memory.read16(0x046C));
}
BENCHMARK(BM_TimerTick);

// The teletype the system's messages and beeps go through.
void BM_TeletypeCharacter(benchmark::State& state) {
    BenchMachine pc;
    platform::Registers regs;
    for (auto _ : state) {
        regs.ax = 0x0E41;
        regs.bx = 0x0007;
        platform::interrupt(0x10, regs);
    }
}
BENCHMARK(BM_TeletypeCharacter);

}  // namespace
