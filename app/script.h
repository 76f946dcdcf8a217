#pragma once
// Scripts for headless runs: one command a line, checked whole before the PC
// starts so that a mistake on line 40 costs nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/pc_key.h"

namespace app {

enum class ScriptVerb : std::uint8_t {
    type,
    wait,
    screen,
    attrs,
    cursor,
    video,
    output,
    field,
    block,
    file,
    beeps,
    exitcode,
    scrolllock,
    vram,
    mouse,
    reboot,
};

struct ScriptCommand {
    ScriptVerb verb = ScriptVerb::screen;
    int line = 0;
    std::vector<PcKey> keys;    // type
    std::uint64_t ticks = 0;    // wait
    int row = 0;                // attrs, mouse
    int column = 0;             // mouse
    std::uint16_t buttons = 0;  // mouse: bit 0 left, bit 1 right, bit 2 middle
    std::string argument;       // field, file
    bool on = false;            // scrolllock; vram: true to save, false to compare
};

struct Script {
    std::vector<ScriptCommand> commands;
    std::vector<std::string> errors;  // "line N: problem"
};

// Whether the BIOS knows a key by this name (the part between < and >).
using KeyNameCheck = std::function<bool(std::string_view)>;
// Whether the resident block has a field by this name.
using FieldNameCheck = std::function<bool(std::string_view)>;

Script parse_script(std::string_view text, const KeyNameCheck& is_key_name,
                    const FieldNameCheck& is_field_name);

// The keys of a `type` text; the error, if any, goes to `error`.
std::vector<PcKey> parse_typed_text(std::string_view text, const KeyNameCheck& is_key_name,
                                    std::string& error);

// Time as the system counts it: 18 ticks a second, 1093 a minute.
inline constexpr std::uint64_t script_ticks_per_second = 18;
inline constexpr std::uint64_t script_ticks_per_minute = 1093;

// A run stays short whatever a script asks for: one wait lets at most a week
// pass, and all the waits of a script together at most 31 days.
inline constexpr std::uint64_t script_longest_wait_ticks = 7 * 1440 * script_ticks_per_minute;
inline constexpr std::uint64_t script_longest_total_wait_ticks =
    31 * 1440 * script_ticks_per_minute;
// A script larger than this is not read (standard input may never end).
inline constexpr std::size_t script_largest_bytes = 1024 * 1024;

}  // namespace app
