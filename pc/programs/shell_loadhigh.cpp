// LOADHIGH (LH): runs a program with the upper memory blocks linked and the
// allocation strategy set to upper memory first, so that the program and its
// environment load into an upper block when one holds them; the strategy and
// the link come back as they were when it ends.

#include "pc/programs/command_shell.h"

namespace pc {

namespace {

constexpr std::uint16_t upper_first_fit = 0x80;

}  // namespace

void CommandShell::loadhigh(const std::string& arguments) {
    if (arguments.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    const CommandWord word = split_command_word(arguments, &ends_before_path);
    const DosResult<std::uint16_t> strategy = dos_.memory_setting(0x00);
    const DosResult<std::uint16_t> link = dos_.memory_setting(0x02);
    // Without upper memory (before DOS 5, or none there) the program loads
    // low, as any other.
    const bool linked = strategy.ok() && link.ok() && dos_.memory_setting(0x03, 1).ok();
    if (linked) {
        (void)dos_.memory_setting(0x01, upper_first_fit);
    }
    run_program(word.command, word.tail);
    if (linked) {
        (void)dos_.memory_setting(0x01, strategy.value());
        (void)dos_.memory_setting(0x03, static_cast<std::uint16_t>(link.value() & 0xFFu));
    }
}

}  // namespace pc
