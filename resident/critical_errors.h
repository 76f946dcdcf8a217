#pragma once
// The resident copy's own DOS calls run under its own critical-error handler
// (interrupt 24h), which notes the device's error code and answers with the
// first that DOS allows of Fail and Ignore: DOS never stops the program that
// is running to prompt the user because of them, nor, where it allows either,
// turns the answer into Abort, which would end that program. The previous
// handler is back as soon as the calls are done.

#include <cstdint>

#include "platform/hooks.h"

namespace quorvel {

inline constexpr std::uint16_t no_critical_error = 0xFFFF;
// The device's error codes the disk messages tell apart (DI's low byte).
inline constexpr std::uint8_t critical_write_protect = 0x00;
inline constexpr std::uint8_t critical_not_ready = 0x02;
// What the handler answers: Fail fails the call (DOS 3.0 on); DOS 2 knows
// only Ignore, Retry and Abort, and Ignore is the one that neither prompts
// nor ends the program.
inline constexpr std::uint8_t critical_answer_fail = 3;
inline constexpr std::uint8_t critical_answer_ignore = 0;
inline constexpr std::uint8_t critical_answer_retry = 1;
// From DOS 3.10 on, AH marks the answers DOS takes beside Abort; a DOS that
// marks none takes the answer noted for its version at installation.
inline constexpr std::uint8_t critical_allows_fail = 0x08;
inline constexpr std::uint8_t critical_allows_retry = 0x10;
inline constexpr std::uint8_t critical_allows_ignore = 0x20;
// Where DOS allows Retry alone, every other answer becomes Abort: the handler
// retries this many times in a group of calls (the error may pass, as a
// drive's door closed does) and then answers Fail, so that a lasting error
// ends the program rather than holding the machine in a loop for good.
inline constexpr std::uint8_t critical_retries = 3;

// Puts the handler in interrupt 24h for the DOS calls that follow, with no
// critical error noted. A group opened inside another (the clock snapshot of
// a DOS call that the disk save makes) leaves the vector to the outer one.
void take_critical_errors();
// Gives the vector back when the outermost group ends.
void give_back_critical_errors();

// The handler's logic, for the virtual PC; the real build's entry does the
// same in a few instructions.
platform::HookExit critical_error_hook(platform::Registers& caller);

}  // namespace quorvel
