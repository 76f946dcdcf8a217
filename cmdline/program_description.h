#pragma once
// QUORVEL as a program: where it starts and where its five interrupt handlers
// stand in its segment. The virtual PC stands the handlers' logic at these
// offsets; the real build places its entry stubs there. The initial bytes of
// the segment come from build_program_image.

#include <cstdint>

#include "cmdline/break_handler.h"
#include "platform/hooks.h"
#include "resident/critical_errors.h"
#include "resident/hooks.h"
#include "resident/resident_block.h"
#include "resident/transient_block.h"
#include "screen/keyboard_hook.h"
#include "screen/multiplex_hook.h"

namespace quorvel {

inline constexpr std::uint16_t program_entry_offset = 0;

struct ProgramRoutine {
    std::uint16_t offset;
    platform::HookFunction function;
    const char* name;
};

// In the order of the hook table, then 2Dh's and the critical-error
// handler, which are in none, then the transient part's Ctrl-Break handler.
inline constexpr ProgramRoutine program_routines[] = {
    {equipment_hook_offset, &equipment_hook, "equipment_hook"},
    {keyboard_hook_offset, &keyboard_hook, "keyboard_hook"},
    {timer_hook_offset, &timer_hook, "timer_hook"},
    {dos_call_hook_offset, &dos_call_hook, "dos_call_hook"},
    {multiplex_hook_offset, &multiplex_hook, "multiplex_hook"},
    {critical_error_hook_offset, &critical_error_hook, "critical_error_hook"},
    {break_handler_offset, &break_hook, "break_hook"},
};

}  // namespace quorvel
