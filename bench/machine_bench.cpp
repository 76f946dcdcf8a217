#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "platform/cpu.h"

namespace {

// A copy of 32767 cells through the seam, beside a plain memcpy of the same bytes.
void BM_SeamCopy32767Cells(benchmark::State& state) {
    pc::Machine machine;
    machine.cpu.flags = 0x0002;  // no ticks: this measures the seam alone
    for (auto _ : state) {
        for (std::uint16_t i = 0; i < 32767; ++i) {
            const auto offset = static_cast<std::uint16_t>(i * 2);
            platform::far_write16(platform::FarPointer::at(0x2000, offset),
                                  platform::far_read16(platform::FarPointer::at(0xB800, offset)));
        }
    }
    state.SetItemsProcessed(state.iterations() * 32767);
}
BENCHMARK(BM_SeamCopy32767Cells);

void BM_Memcpy32767Cells(benchmark::State& state) {
    std::vector<std::uint8_t> from(65534, 7), to(65534);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations() * 32767);
}
BENCHMARK(BM_Memcpy32767Cells);

}  // namespace
