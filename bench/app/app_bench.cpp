// The front end's costs: how fast a headless run lets virtual time pass, and
// what an interactive session spends while the PC sits idle.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/interactive_session.h"
#include "app/quorvel_program.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "pc/virtual_pc.h"

namespace {

pc::VirtualPcConfig bench_config() {
    pc::VirtualPcConfig config;
    config.start = pc::DosDateTime{2026, 1, 5, 9, 0, 0};
    return config;  // drive C: a temporary folder of the PC's own
}

app::Script script_of(const std::string& text) {
    return app::parse_script(
        text, [](std::string_view) { return true; }, [](std::string_view) { return true; });
}

// Runs the script headless and returns the virtual seconds it took.
double run_headless(pc::VirtualPc& pc, const std::string& text) {
    std::ostringstream out;
    app::ScriptRunner runner(script_of(text).commands, pc.bios, pc.dos, out);
    const std::uint64_t before = pc.machine.cycles();
    pc.run(runner);
    return static_cast<double>(pc.machine.cycles() - before) /
           static_cast<double>(pc::Machine::cpu_hz);
}

// The shell waiting at its prompt for an hour of virtual time.
void BM_HeadlessIdleAtPrompt(benchmark::State& state) {
    double virtual_seconds = 0;
    for (auto _ : state) {
        pc::VirtualPc pc(bench_config());
        virtual_seconds += run_headless(pc, "wait 60 min\n");
    }
    state.counters["virtual_s_per_s"] =
        benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessIdleAtPrompt)->Unit(benchmark::kMillisecond);

// QUORVEL resident with a one-minute idle time: an hour at the prompt, the
// screen blank and the message moving for most of it.
void BM_HeadlessIdleWithQuorvelBlanking(benchmark::State& state) {
    double virtual_seconds = 0;
    for (auto _ : state) {
        pc::VirtualPc pc(bench_config());
        pc.register_program(quorvel_program_definition());
        virtual_seconds += run_headless(pc, "type QUORVEL T1<Enter>\nwait 60 min\n");
    }
    state.counters["virtual_s_per_s"] =
        benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessIdleWithQuorvelBlanking)->Unit(benchmark::kMillisecond);

// A terminal that takes the output and has no keys.
class NullTerminal : public app::TerminalIo {
  public:
    void write(std::string_view bytes) override { written += bytes.size(); }
    std::string read(std::chrono::milliseconds) override { return {}; }
    bool input_closed() const override { return false; }
    app::TerminalSize size() const override { return {80, 26}; }
    bool take_redraw_needed() override { return false; }
    std::size_t written = 0;
};

// Redraws the PC's screen as an idle interactive session does at every tick,
// with nothing changed since the last redraw; `core_percent` is the share of
// one core that takes at 18.2 ticks a second.
void measure_idle_redraw(benchmark::State& state, pc::VirtualPc& pc) {
    NullTerminal terminal;
    app::SessionInfo info;
    info.start = {2026, 1, 5, 9, 0, 0};
    app::InteractiveSession session(terminal, pc.bios, info, app::ColourDepth::true_colour);
    session.refresh(pc.machine, app::InteractiveSession::Frame::now);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.refresh(pc.machine, app::InteractiveSession::Frame::now));
    }
    const double seconds_each =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    const double ticks_per_second = static_cast<double>(pc::Machine::cpu_hz) /
                                    static_cast<double>(pc::Machine::cycles_per_tick);
    state.counters["core_percent"] = seconds_each * ticks_per_second * 100.0;
}

// The PC idle at the prompt: read the screen, build the frame, find that
// nothing changed. This is the idle session's work besides sleeping.
void BM_InteractiveIdleRedraw(benchmark::State& state) {
    pc::VirtualPc pc(bench_config());
    for (int row = 0; row < 25; ++row) {
        for (char c : std::string("C:\\>dir   Volume in drive C has no label")) {
            pc.bios.video().teletype(0, static_cast<std::uint8_t>(c), 0x07);
        }
    }
    measure_idle_redraw(state, pc);
}
BENCHMARK(BM_InteractiveIdleRedraw)->Unit(benchmark::kMicrosecond);

// The same in the largest graphics mode, 640x480 in 16 colours, where a
// redraw compares the video memory and reads all the pixels now and then.
void BM_InteractiveIdleRedrawGraphics(benchmark::State& state) {
    pc::VirtualPc pc(bench_config());
    pc.bios.video().set_mode(0x12);
    for (std::uint16_t x = 0; x < 640; ++x) {
        pc.bios.video().write_pixel(0, x, static_cast<std::uint16_t>(x * 479 / 639), 15);
    }
    measure_idle_redraw(state, pc);
}
BENCHMARK(BM_InteractiveIdleRedrawGraphics)->Unit(benchmark::kMicrosecond);

}  // namespace
