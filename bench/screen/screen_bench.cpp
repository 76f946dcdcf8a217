// What the keyboard hook costs a program, in host time and in machine cycles:
// a status call passed on beside the bare BIOS call, and blanking plus
// restoring in memory mode beside the same number of cell moves done by a
// plain loop through the seam.
#include <benchmark/benchmark.h>

#include "platform/bios.h"
#include "resident/own_block.h"
#include "screen/blank.h"
#include "tests/screen/screen_machine.h"

namespace {

using quorvel_test::ScreenMachine;

// Cycles spent per iteration, as the 4.77 MHz machine counts them.
void report_cycles(benchmark::State& state, const ScreenMachine& sm, std::uint64_t start) {
    state.counters["machine_cycles"] = benchmark::Counter(
        static_cast<double>(sm.machine.cycles() - start), benchmark::Counter::kAvgIterations);
}

void status_call(benchmark::State& state, bool through_hook) {
    ScreenMachine sm;
    sm.set_mode(3);
    // A key waiting in the buffer: the status call finds it and leaves it,
    // so no call waits for input.
    sm.bios.press_key(0x1E61);
    if (!through_hook) {
        sm.machine.set_vector(0x16,
                              quorvel::previous_handler(sm.block(), quorvel::keyboard_hook_offset));
    }
    const std::uint64_t start = sm.machine.cycles();
    for (auto _ : state) {
        platform::Registers r;
        r.ax = 0x0100;
        platform::interrupt(0x16, r);
        benchmark::DoNotOptimize(r.flags);
    }
    report_cycles(state, sm, start);
}

void BM_StatusCallBareBios(benchmark::State& state) {
    status_call(state, false);
}
void BM_StatusCallThroughHook(benchmark::State& state) {
    status_call(state, true);
}
BENCHMARK(BM_StatusCallBareBios);
BENCHMARK(BM_StatusCallThroughHook);

// One blanking and one restore of save_words cells in memory mode (EGA/VGA
// text, so that the display switch does not wait for retrace below 16001).
void BM_BlankAndRestore(benchmark::State& state) {
    ScreenMachine sm(pc::Adapter::vga);
    sm.machine.set_input_source(nullptr);
    sm.set_mode(3);
    quorvel::ResidentBlock& b = sm.block();
    b.adapter_kind = 2;
    b.video_segment = 0xB000;
    b.save_words = static_cast<std::uint16_t>(state.range(0));
    const std::uint64_t start = sm.machine.cycles();
    for (auto _ : state) {
        quorvel::blank_screen();
        quorvel::restore_video_mode();
        quorvel::restore_screen();
        quorvel::clear_flag(b, quorvel::state_flag::blanked);
    }
    report_cycles(state, sm, start);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BlankAndRestore)->Arg(2000)->Arg(8000)->Arg(16000)->Arg(24500)->Arg(32767);

// The same work as a plain loop: copy the area out, fill it, copy it back.
void BM_PlainCellMoves(benchmark::State& state) {
    ScreenMachine sm(pc::Adapter::vga);
    const auto cells = static_cast<std::uint16_t>(state.range(0));
    const std::uint16_t buffer_segment =
        static_cast<std::uint16_t>(quorvel_test::block_segment + quorvel::save_area_offset / 16);
    const std::uint64_t start = sm.machine.cycles();
    for (auto _ : state) {
        for (std::uint16_t i = 0; i < cells; ++i) {
            const auto at = static_cast<std::uint16_t>(2 * i);
            platform::far_write16(platform::FarPointer::at(buffer_segment, at),
                                  platform::far_read16(platform::FarPointer::at(0xB000, at)));
        }
        for (std::uint16_t i = 0; i < cells; ++i) {
            platform::far_write16(
                platform::FarPointer::at(0xB000, static_cast<std::uint16_t>(2 * i)), 0x0720);
        }
        for (std::uint16_t i = 0; i < cells; ++i) {
            const auto at = static_cast<std::uint16_t>(2 * i);
            platform::far_write16(
                platform::FarPointer::at(0xB000, at),
                platform::far_read16(platform::FarPointer::at(buffer_segment, at)));
        }
    }
    report_cycles(state, sm, start);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainCellMoves)->Arg(2000)->Arg(8000)->Arg(16000)->Arg(24500)->Arg(32767);

}  // namespace
