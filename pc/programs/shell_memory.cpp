// MEM: the memory programs have.

#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"

namespace pc {

// The conventional memory the BIOS reports and the largest block a program
// can be loaded into (less with a resident program in memory).
void CommandShell::mem(const std::string&) {
    platform::Registers size;
    const std::uint32_t total = static_cast<std::uint32_t>(context_.call(0x12, size).ax) * 1024;
    platform::Registers largest;
    largest.ax = 0x4800;
    largest.bx = 0xFFFF;
    const std::uint32_t free = static_cast<std::uint32_t>(context_.dos(largest).bx) * 16;
    context_.print("\r\n" + pad_left(std::to_string(total), 10) +
                   " bytes total conventional memory\r\n" + pad_left(std::to_string(free), 10) +
                   " largest executable program size\r\n");
}

}  // namespace pc
