#pragma once
// The programs that stand in for what a DOS user has: the command shell and
// a few small tools to try a keyboard hook with.

#include "pc/dos/program_registry.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace pc {

ProgramDefinition make_command_shell(Machine& machine);
ProgramDefinition make_keys_program(Machine& machine);
ProgramDefinition make_poll_program(Machine& machine);
ProgramDefinition make_graphics_program(Machine& machine);
ProgramDefinition make_mouse_program(Machine& machine);
ProgramDefinition make_info_program(Machine& machine);
ProgramDefinition make_claim_program(Machine& machine);
ProgramDefinition make_idle_program(Machine& machine);
ProgramDefinition make_jump_program(Machine& machine);
ProgramDefinition make_hook16_program(Machine& machine);
ProgramDefinition make_amis_program(Machine& machine);
ProgramDefinition make_amis_neighbour_program(Machine& machine);

// COMMAND, KEYS, POLL, GRAPHICS, MOUSE, INFO, CLAIM, IDLE, JUMP, HOOK16, AMIS
// and AMISTSR.
void register_standard_programs(ProgramRegistry& registry, Machine& machine);

}  // namespace pc
