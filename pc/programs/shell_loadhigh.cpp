// LOADHIGH (LH): runs a program with the upper memory blocks linked and the
// allocation strategy set to upper memory first, so that the program and its
// environment load into an upper block when one holds them; the strategy and
// the link come back as they were when it ends.

#include "pc/programs/command_shell.h"

namespace pc {

namespace {

constexpr std::uint16_t upper_first_fit = 0x80;

platform::Registers memory_setting(std::uint8_t subfunction, std::uint16_t value) {
    platform::Registers r;
    r.ax = platform::make_word(0x58, subfunction);
    r.bx = value;
    return r;
}

}  // namespace

void CommandShell::loadhigh(const std::string& arguments) {
    if (arguments.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    const CommandWord word = split_command_word(arguments, &ends_before_path);
    const std::uint16_t strategy = context_.dos(memory_setting(0x00, 0)).ax;
    const platform::Registers link = context_.dos(memory_setting(0x02, 0));
    // Without upper memory (before DOS 5, or none there) the program loads
    // low, as any other.
    const bool linked = !link.carry() && !context_.dos(memory_setting(0x03, 1)).carry();
    if (linked) {
        (void)context_.dos(memory_setting(0x01, upper_first_fit));
    }
    run_program(word.command, word.tail);
    if (linked) {
        (void)context_.dos(memory_setting(0x01, strategy));
        (void)context_.dos(memory_setting(0x03, link.al()));
    }
}

}  // namespace pc
