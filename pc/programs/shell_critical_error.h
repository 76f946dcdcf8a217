#pragma once
// The shell's critical-error handler, which the shell installs for itself
// and the programs it runs: DOS's prompt on the console ("Write protect error
// writing drive A", then "Abort, Retry, Fail?"), and the answer read there.

#include <cstdint>
#include <optional>
#include <string>

#include "pc/programs/program_context.h"

namespace pc {

// The prompt for interrupt 24h's registers: AH the access and the answers
// allowed, AL the drive, the low byte of DI the device's error code.
std::string critical_error_prompt(std::uint8_t ah, std::uint8_t drive, std::uint8_t error_code);
// The answer (AL) for a key, if the prompt takes it: A, R, I or F.
std::optional<std::uint8_t> critical_error_answer(std::uint8_t ah, char key);

// Stands the handler in the shell's segment and points interrupt 24h at it.
void install_critical_error_handler(ProgramContext& context);

}  // namespace pc
