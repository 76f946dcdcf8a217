// The two hooks every program pays for while QUORVEL is resident, each beside
// the same call on a machine without it: a timer tick, and a console DOS call.
#include <benchmark/benchmark.h>

#include "tests/support/bios_block_machine.h"

namespace {

using namespace quorvel;
using quorvel_test::BiosBlockMachine;

// A resident block at its segment; with `hooked` its handlers take the vectors.
struct Bench {
    explicit Bench(bool hooked) {
        pc.stand_handlers();
        ResidentBlock& b = pc.block();
        b.resident_segment = pc.segment();
        b.dos_major = 5;
        b.idle_countdown = 60000;
        b.ticks_to_minute = 60000;
        if (hooked) {
            quorvel_test::set_previous(b, timer_hook_offset, pc.hook(0x1C, timer_hook_offset));
            quorvel_test::set_previous(b, dos_call_hook_offset,
                                       pc.hook(0x21, dos_call_hook_offset));
        }
    }
    BiosBlockMachine pc;
};

// The virtual PC's own cost of one call, in its 4.77 MHz cycles.
void report_machine_cycles(benchmark::State& state, std::uint64_t cycles) {
    state.counters["machine_cycles"] =
        benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kAvgIterations);
}

void tick(benchmark::State& state, bool hooked) {
    Bench bench(hooked);
    pc::Machine& m = bench.pc.machine;
    const std::uint64_t cycles_before = m.cycles();
    for (auto _ : state) {
        m.hardware_interrupt(0x08);
        // Keeps the countdowns from firing over a long run.
        bench.pc.block().idle_countdown = 60000;
        bench.pc.block().ticks_to_minute = 60000;
    }
    report_machine_cycles(state, m.cycles() - cycles_before);
}

void console_call(benchmark::State& state, bool hooked) {
    Bench bench(hooked);
    pc::Machine& m = bench.pc.machine;
    const std::uint64_t cycles_before = m.cycles();
    for (auto _ : state) {
        m.cpu.ax = 0x0B00;  // console status
        m.software_interrupt(0x21);
        benchmark::DoNotOptimize(m.cpu.ax);
    }
    report_machine_cycles(state, m.cycles() - cycles_before);
}

void BM_TickBare(benchmark::State& state) {
    tick(state, false);
}
void BM_TickThroughTimerHook(benchmark::State& state) {
    tick(state, true);
}
void BM_ConsoleCallBare(benchmark::State& state) {
    console_call(state, false);
}
void BM_ConsoleCallThroughDosCallHook(benchmark::State& state) {
    console_call(state, true);
}

BENCHMARK(BM_TickBare);
BENCHMARK(BM_TickThroughTimerHook);
BENCHMARK(BM_ConsoleCallBare);
BENCHMARK(BM_ConsoleCallThroughDosCallHook);

}  // namespace
