#include "app/quorvel_program.h"

#include "cmdline/program_description.h"
#include "cmdline/program_image.h"
#include "cmdline/program_start.h"
#include "resident/transient_block.h"

pc::ProgramDefinition quorvel_program_definition() {
    pc::ProgramDefinition program;
    program.name = "QUORVEL";
    program.image.resize(quorvel::program_image_size);
    quorvel::build_program_image(program.image.data());
    program.entry_offset = quorvel::program_entry_offset;
    // As QUORVEL.EXE asks: the image, the transient part and its stack.
    program.minimum_bytes = quorvel::program_image_size + quorvel::transient_stack_size;
    program.entry = [] { quorvel::quorvel_start(); };
    for (const quorvel::ProgramRoutine& routine : quorvel::program_routines) {
        program.hooks.push_back({routine.offset, routine.function});
    }
    return program;
}
