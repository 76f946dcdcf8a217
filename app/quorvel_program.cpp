#include "app/quorvel_program.h"

#include "resident/hooks.h"
#include "resident/program_image.h"
#include "resident/resident_block.h"
#include "resident/startup.h"
#include "resident/transient_block.h"
#include "screen/keyboard_hook.h"

pc::ProgramDefinition quorvel_program_definition() {
    pc::ProgramDefinition program;
    program.name = "QUORVEL";
    program.image.resize(quorvel::program_image_size);
    quorvel::build_program_image(program.image.data());
    program.entry_offset = 0;
    program.entry = [] { quorvel::quorvel_start(); };
    program.hooks = {
        {quorvel::equipment_hook_offset, &quorvel::equipment_hook},
        {quorvel::keyboard_hook_offset, &quorvel::keyboard_hook},
        {quorvel::timer_hook_offset, &quorvel::timer_hook},
        {quorvel::dos_call_hook_offset, &quorvel::dos_call_hook},
    };
    return program;
}
