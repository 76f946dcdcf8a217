// A virtual day of blank screen: QUORVEL installed at the shell prompt with
// a half-minute idle time, the default message moving every second, the PC
// fast-forwarded headless from tick to tick. The counters show the virtual
// time covered, that the screen was blank at the end, and that neither the
// machine's log nor the process grew. The day runs at the prompt, which
// polls through the keyboard hook, and inside KEYS, whose blocking read
// leaves the hook polling and sleeping between polls.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>

#include "pc/virtual_pc.h"
#include "resident/resident_block.h"
#include "tests/support/quorvel_pc.h"

namespace {

constexpr std::uint64_t ticks_per_day = 1093ull * 60 * 24;

long max_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Types the command lines once, then lets time pass until the day is over.
class DayAtThePrompt : public pc::InputSource {
  public:
    DayAtThePrompt(pc::VirtualPc& pc, std::uint64_t ticks, bool in_keys)
        : pc_(pc), ticks_(ticks), in_keys_(in_keys) {}

    void on_idle(pc::Machine& machine) override {
        if (!typed_) {
            typed_ = true;
            pc_.type_line("QUORVEL T.");
            if (in_keys_) {
                pc_.type_line("KEYS");
            }
            start_tick_ = machine.ticks_fallen_due();
            return;
        }
        if (machine.ticks_fallen_due() - start_tick_ >= ticks_) {
            throw pc::SessionEnded{"the day is over"};
        }
    }

  private:
    pc::VirtualPc& pc_;
    std::uint64_t ticks_;
    std::uint64_t start_tick_ = 0;
    bool in_keys_;
    bool typed_ = false;
};

void run_blank_day(benchmark::State& state, std::uint64_t ticks, bool in_keys = false) {
    for (auto _ : state) {
        state.PauseTiming();
        quorvel_test::QuorvelPc qpc;
        DayAtThePrompt input(qpc.pc, ticks, in_keys);
        const long kib_before = max_resident_kib();
        state.ResumeTiming();

        qpc.pc.run(input);

        state.PauseTiming();
        const auto segment = qpc.resident_segment();
        const quorvel::ResidentBlock* block = segment ? &qpc.resident_block(*segment) : nullptr;
        state.counters["virtual_hours"] =
            static_cast<double>(qpc.pc.machine.ticks_fallen_due()) / (1093.0 * 60);
        state.counters["blank_at_end"] =
            block != nullptr && (block->state_flags & quorvel::state_flag::blanked.mask) != 0 ? 1
                                                                                              : 0;
        state.counters["blank_hours"] = block != nullptr ? block->blank_hours : 0;
        state.counters["log_lines"] = static_cast<double>(qpc.pc.machine.log_lines().size());
        state.counters["max_rss_growth_kib"] = static_cast<double>(max_resident_kib() - kib_before);
        state.ResumeTiming();
    }
}

void BM_VirtualDayOfBlankScreen(benchmark::State& state) {
    run_blank_day(state, ticks_per_day);
}
BENCHMARK(BM_VirtualDayOfBlankScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

// An hour, to compare with the day: the cost grows with the time, nothing else.
void BM_VirtualHourOfBlankScreen(benchmark::State& state) {
    run_blank_day(state, ticks_per_day / 24);
}
BENCHMARK(BM_VirtualHourOfBlankScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VirtualDayOfBlankScreenInKeys(benchmark::State& state) {
    run_blank_day(state, ticks_per_day, true);
}
BENCHMARK(BM_VirtualDayOfBlankScreenInKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
