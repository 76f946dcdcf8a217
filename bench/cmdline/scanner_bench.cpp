// The option scanner over the longest command line DOS hands over (126
// characters of options and the carriage return: 127 bytes), beside one plain
// pass over the same bytes through the seam. Both runs end the same way (a
// second run changing a resident copy, DOS function 4Ch), so the difference
// is the scanner's own work; the length series shows it grows linearly.

#include <benchmark/benchmark.h>

#include <string>

#include "cmdline/scanner.h"
#include "cmdline/tail.h"
#include "platform/dos.h"
#include "tests/cmdline/cmdline_machine.h"

namespace {

using quorvel_test::CmdlineMachine;

// Every option that takes a value, with valid values, padded to 126 bytes.
std::string longest_line() {
    std::string line =
        " T2 U300 P289 I9 C5 MC49,000 M12800 AA7 A15 ROW5 GUVS +K+V+T+B+E -B FC:\\TEMP "
        "Y1 5my birthday\tDQuorvel /t /d\t";
    while (line.size() < 126) {
        line += 'H';
    }
    return line.substr(0, 126);
}

std::string line_of_length(std::size_t length) {
    std::string line;
    while (line.size() + 3 <= length) {
        line += "T2 ";
    }
    while (line.size() < length) {
        line += 'H';
    }
    return line;
}

void scan_tail(benchmark::State& state, const std::string& tail) {
    CmdlineMachine pc;
    pc.make_resident_copy();
    pc.set_tail(tail);
    pc.printed.reserve(1 << 20);
    for (auto _ : state) {
        pc.transient().changed_a = 0;
        pc.transient().changed_b = 0;
        const quorvel_test::RunEnd end = pc.run([] { quorvel::scan_options(0x81); });
        benchmark::DoNotOptimize(end);
        pc.printed.clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(tail.size() + 1));
}

void BM_ScanLongestLine(benchmark::State& state) {
    scan_tail(state, longest_line());
}
BENCHMARK(BM_ScanLongestLine);

void BM_OnePassOverTheSameBytes(benchmark::State& state) {
    CmdlineMachine pc;
    const std::string tail = longest_line();
    pc.set_tail(tail);
    for (auto _ : state) {
        const quorvel_test::RunEnd end = pc.run([] {
            std::uint32_t sum = 0;
            for (std::uint16_t at = quorvel::tail_start; at < quorvel::prefix_size; ++at) {
                sum += quorvel::tail_byte(at);
            }
            benchmark::DoNotOptimize(sum);
            platform::dos_exit(0);
        });
        benchmark::DoNotOptimize(end);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 127);
}
BENCHMARK(BM_OnePassOverTheSameBytes);

void BM_ScanLineOfLength(benchmark::State& state) {
    scan_tail(state, line_of_length(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ScanLineOfLength)->Arg(15)->Arg(30)->Arg(60)->Arg(126);

}  // namespace
