// QUORVEL.EXE's hot paths counted in instructions on an emulated processor,
// against what each may cost. Prints the table and fails when a path is over
// its goal.
//
//   quorvel_instruction_counts QUORVEL.EXE QUORVEL.ELF

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/instructions/real_pc.h"
#include "resident/resident_block.h"

namespace {

using quorvel::ResidentBlock;
using quorvel_real::InterruptRun;
using quorvel_real::RealPc;

// Writes a field straight into the emulated memory, where the block is the start of the load
// module. Nothing compares T with the field's real width, so callers name the type; too wide a one
// would overwrite the next field.
template <typename T>
void put(RealPc& pc, std::size_t offset, T value) {
    std::memcpy(pc.block() + offset, &value, sizeof value);
}
template <typename T>
T get(RealPc& pc, std::size_t offset) {
    T value;
    std::memcpy(&value, pc.block() + offset, sizeof value);
    return value;
}

#define FIELD(name) offsetof(ResidentBlock, name)

// BX, CX and DX get values that differ from one another, and the flags have interrupts enabled, as
// in a running program. Stack and code registers are left out because the emulated call sets its
// own.
platform::Registers call_with(std::uint16_t ax) {
    platform::Registers r;
    r.ax = ax;
    r.bx = 0x1111;
    r.cx = 0x2222;
    r.dx = 0x3333;
    r.ds = 0x0700;
    r.es = 0x0700;
    r.flags = 0x0202;
    return r;
}

// One line of the table. What is held against `goal` is through_hook less bare, or through_hook
// itself where bare is negative.
struct Row {
    const char* path;
    double through_hook;
    double bare;  // < 0: none (a cost per cell)
    double goal;  // beyond the bare handler, or per cell
};

// The watching state: nothing pending, counters far from their ends.
void watching(RealPc& pc, std::uint8_t state) {
    // Only the request to blank is taken back; the other run flags stay as the installation and
    // earlier runs left them.
    put<std::uint8_t>(
        pc, FIELD(run_flags),
        get<std::uint8_t>(pc, FIELD(run_flags)) & ~quorvel::run_flag::blank_request.mask);
    put<std::uint8_t>(pc, FIELD(state_flags), state);
    put<std::uint16_t>(pc, FIELD(ticks_to_minute), 500);
    put<std::uint16_t>(pc, FIELD(idle_countdown), 1000);
    put<std::uint16_t>(pc, FIELD(move_countdown), 1000);
    put<std::uint16_t>(pc, FIELD(refresh_countdown), 1000);
}

Row passed_on(RealPc& pc, const char* path, std::uint8_t number, std::uint16_t ax,
              std::uint8_t state, double goal) {
    watching(pc, state);
    const InterruptRun hook = pc.interrupt(number, call_with(ax));
    const InterruptRun bare = pc.bare(number, call_with(ax));
    return Row{path, static_cast<double>(hook.instructions), static_cast<double>(bare.instructions),
               goal};
}

// The fourth tick, which asks for a mouse report where a driver was found.
Row mouse_report_tick(RealPc& pc) {
    watching(pc, 0);
    put<std::uint8_t>(pc, FIELD(mouse_driver), 1);
    // One more than watching() sets, which puts this call on the tick that asks; it has to follow
    // watching(), which would put 500 back.
    put<std::uint16_t>(pc, FIELD(ticks_to_minute), 501);
    const InterruptRun hook = pc.interrupt(0x1C, call_with(0));
    // Later measurements are to run without a mouse driver.
    put<std::uint8_t>(pc, FIELD(mouse_driver), 0);
    const InterruptRun bare = pc.bare(0x1C, call_with(0));
    return Row{"INT 1Ch tick, a mouse report asked for", static_cast<double>(hook.instructions),
               static_cast<double>(bare.instructions), 40};
}

// A keyboard call that blanks the screen (or one that gives it back): the
// cost of the whole call, for an area of `cells`.
std::uint64_t blanking(RealPc& pc, std::uint16_t cells, bool keep_text) {
    // State 0 also takes back the blanked mark of an earlier call, so blankings can follow one
    // another without a restore between them. The request is set afterwards because watching()
    // clears it.
    watching(pc, 0);
    std::uint8_t run = get<std::uint8_t>(pc, FIELD(run_flags));
    run = static_cast<std::uint8_t>(keep_text ? run | quorvel::run_flag::keep_text.mask
                                              : run & ~quorvel::run_flag::keep_text.mask);
    put<std::uint8_t>(pc, FIELD(run_flags), run | quorvel::run_flag::blank_request.mask);
    put<std::uint16_t>(pc, FIELD(save_words), cells);
    return pc.interrupt(0x16, call_with(0x0100)).instructions;
}

// Blanks first, uncounted in the result, then reads a key so that the screen comes back. The key
// is set only after the blanking and removed at the end, so that the next blanking finds none
// waiting.
std::uint64_t restoring(RealPc& pc, std::uint16_t cells) {
    blanking(pc, cells, false);
    pc.waiting_key = 0x1C0D;
    const std::uint64_t count = pc.interrupt(0x16, call_with(0x0000)).instructions;
    pc.waiting_key = 0;
    return count;
}

}  // namespace

// Returns 0 when all paths are within their goals, 1 when one is over or the emulator fails, and 2
// for wrong arguments.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvel_instruction_counts QUORVEL.EXE QUORVEL.ELF\n");
        return 2;
    }
    try {
        RealPc pc(argv[1], argv[2]);
        const std::uint64_t install = pc.install("T5");

        // A braced list is evaluated from left to right, so these runs on the one PC keep their
        // order. The three empty rows, 7 to 9, are filled below.
        Row rows[] = {
            passed_on(pc, "INT 1Ch tick, idle counting", 0x1C, 0, 0, 40),
            passed_on(pc, "INT 1Ch tick, blank and counting", 0x1C, 0,
                      quorvel::state_flag::blanked.mask, 40),
            passed_on(pc, "INT 1Ch tick, blank with a move due", 0x1C, 0,
                      (quorvel::state_flag::blanked | quorvel::state_flag::move_due).mask, 40),
            mouse_report_tick(pc),
            passed_on(pc, "INT 16h AH=01h, nothing pending, passed on", 0x16, 0x0100, 0, 12),
            passed_on(pc, "INT 21h AH=0Bh (console), passed on", 0x21, 0x0B00, 0, 8),
            passed_on(pc, "INT 21h AH=19h (counted), passed on", 0x21, 0x1900, 0, 10),
            {},
            {},
            {},
        };
        // Two areas are measured so that the fixed cost of a call cancels out: calls of 2500 and
        // 6500 instructions would give 4000 / 2000 = 2 a cell.
        constexpr std::uint16_t few = 1000, more = 3000;
        const double cells = more - few;
        // The two calls may be evaluated in either order, which does no harm because each sets up
        // its own state. The counts are unsigned, so the larger area has to cost at least as much
        // as the smaller.
        const double save =
            static_cast<double>(blanking(pc, more, true) - blanking(pc, few, true)) / cells;
        const double save_and_fill =
            static_cast<double>(blanking(pc, more, false) - blanking(pc, few, false)) / cells;
        const double restore =
            static_cast<double>(restoring(pc, more) - restoring(pc, few)) / cells;
        rows[7] = Row{"save, per cell", save, -1, 2};
        // Blanking without keep_text saves and fills, so taking the save's cost away leaves the
        // fill's.
        rows[8] = Row{"fill, per cell", save_and_fill - save, -1, 2};
        rows[9] = Row{"restore, per cell", restore, -1, 2};

        std::printf("QUORVEL.EXE installs in %llu instructions.\n\n",
                    static_cast<unsigned long long>(install));
        std::printf("| Path | Through the hook | Bare handler | Beyond the bare | Goal |\n");
        std::printf("|---|---|---|---|---|\n");
        bool over = false;
        for (const Row& row : rows) {
            const double beyond = row.bare < 0 ? row.through_hook : row.through_hook - row.bare;
            // A cost equal to the goal passes. The loop goes on after a failure, so the table is
            // complete before the exit code is chosen.
            const bool within = beyond <= row.goal;
            over = over || !within;
            if (row.bare < 0) {
                std::printf("| %s | %.2f | - | %.2f | at most %.0f%s |\n", row.path,
                            row.through_hook, beyond, row.goal, within ? "" : " (OVER)");
            } else {
                std::printf("| %s | %.0f | %.0f | %.0f | at most %.0f%s |\n", row.path,
                            row.through_hook, row.bare, beyond, row.goal, within ? "" : " (OVER)");
            }
        }
        if (over) {
            std::fprintf(stderr, "a hot path is over its goal\n");
            return 1;
        }
        return 0;
    } catch (const quorvel_real::EmulatorError& error) {
        std::fprintf(stderr, "quorvel_instruction_counts: %s\n", error.what());
        return 1;
    }
}
