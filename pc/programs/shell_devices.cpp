// The devices as the shell's commands meet them: a name that DOS opens as a
// device (CON, NUL, PRN, AUX, also with a colon or in a directory), and the
// text a device gives, which ends at Ctrl-Z.

#include "pc/programs/command_shell.h"

namespace pc {

namespace {
constexpr std::uint8_t end_of_file = 0x1A;
}  // namespace

bool CommandShell::names_device(const std::string& name) {
    const DosResult<std::uint16_t> opened = dos_.open(name, access_mode::read);
    if (!opened.ok()) {
        return false;
    }
    const bool device = dos_.is_device(opened.value());
    (void)dos_.close(opened.value());
    return device;
}

std::uint16_t CommandShell::bytes_before_end_of_file(std::uint16_t count) {
    const Memory& m = context_.machine().memory;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (m.read8(platform::FarPointer::at(
                context_.own_segment(),
                static_cast<std::uint16_t>(ProgramContext::io_buffer + i))) == end_of_file) {
            return i;
        }
    }
    return count;
}

}  // namespace pc
