/*
 * Builds the definition from which the virtual PC runs QUORVEL: the image bytes, the memory
 * limits, the start function and the routines at their offsets.
 */
#include "app/quorvel_program.h"

#include <algorithm>

#include "cmdline/program_description.h"
#include "cmdline/program_image.h"
#include "cmdline/program_start.h"
#include "resident/kept_size.h"
#include "resident/transient_block.h"

pc::ProgramDefinition quorvel_program_definition() {
    pc::ProgramDefinition program;
    program.name = "QUORVEL";
    // Sized first, because build_program_image gets only a bare pointer to write through.
    program.image.resize(quorvel::program_image_size);
    quorvel::build_program_image(program.image.data());
    program.entry_offset = quorvel::program_entry_offset;
    // As QUORVEL.EXE asks: at least the image, the transient part and its
    // stack, at most the largest kept part.
    program.minimum_bytes = quorvel::program_image_size + quorvel::transient_stack_size;
    // The maximum never falls below the minimum, even if the largest kept part is smaller.
    program.maximum_bytes =
        std::max<std::uint32_t>(program.minimum_bytes, quorvel::largest_kept_from_segment);
    program.entry = [] { quorvel::quorvel_start(); };
    for (const quorvel::ProgramRoutine& routine : quorvel::program_routines) {
        program.hooks.push_back({routine.offset, routine.function});
    }
    return program;
}
