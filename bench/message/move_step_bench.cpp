// One move step of the message, beside the cost of writing the same cells
// through the seam without any of the message logic.

#include <benchmark/benchmark.h>

#include "message/move_message.h"
#include "platform/bios.h"
#include "tests/message/message_pc.h"

namespace {

using quorvel_test::MessagePc;

// The default message, "Quorvel ON!": 11 cells drawn, then erased.
void BM_MoveStepDrawDefault(benchmark::State& state) {
    MessagePc pc;
    pc.record_writes = false;
    for (auto _ : state) {
        quorvel::move_message();  // expand and draw
        quorvel::move_message();  // erase
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MoveStepDrawDefault);

// A template with the clock and both blank times, random place and colour.
void BM_MoveStepDrawBusyTemplate(benchmark::State& state) {
    MessagePc pc;
    pc.record_writes = false;
    pc.set_template("/t /i /I Quorvel ON!");
    pc.block().move_direction = quorvel::direction_none;
    pc.block().move_options =
        (quorvel::move_option::column_every_time | quorvel::move_option::row_every_time |
         quorvel::move_option::colour_every_time)
            .mask;
    pc.set_clock(14, 37);
    for (auto _ : state) {
        pc.block().expand_flags = 0;  // expand anew every time
        quorvel::move_message();
        quorvel::move_message();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MoveStepDrawBusyTemplate);

// The same 11 cells and the erase through the video service alone, as the
// text output writes them: cursor, character, cursor, character, ...
void BM_SameCellsThroughVideoService(benchmark::State& state) {
    MessagePc pc;
    pc.record_writes = false;
    for (auto _ : state) {
        for (std::uint8_t column = 0; column < 11; ++column) {
            platform::bios_set_cursor(0, 0, column);
            platform::bios_write_cell(0, 'Q', 0x70, 1);
        }
        platform::bios_set_cursor(0, 0, 0);
        platform::bios_write_cell(0, ' ', 0x00, 11);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SameCellsThroughVideoService);

// The same 22 cell writes straight into video memory through the seam.
void BM_SameCellsThroughFarWrites(benchmark::State& state) {
    MessagePc pc;
    for (auto _ : state) {
        for (std::uint16_t column = 0; column < 11; ++column) {
            platform::far_write16(
                platform::FarPointer::at(0xB800, static_cast<std::uint16_t>(column * 2)), 0x7051);
        }
        for (std::uint16_t column = 0; column < 11; ++column) {
            platform::far_write16(
                platform::FarPointer::at(0xB800, static_cast<std::uint16_t>(column * 2)), 0x0020);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SameCellsThroughFarWrites);

}  // namespace
