// The devices as the shell's commands meet them: a name that DOS opens as a
// device (CON, NUL, PRN, AUX, also with a colon or in a directory), and the
// text a device gives, which ends at Ctrl-Z.

#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"

namespace pc {

namespace {
constexpr std::uint8_t end_of_file = 0x1A;
}  // namespace

namespace {

// Whether the last part of a path, without its extension or a colon behind
// it, is one of the device names, which DOS finds in any directory.
bool has_device_name(const std::string& name) {
    std::string base = name;
    if (!base.empty() && base.back() == ':') {
        base.pop_back();
    }
    const std::size_t slash = base.find_last_of("\\:");
    if (slash != std::string::npos) {
        base = base.substr(slash + 1);
    }
    base = upper(base.substr(0, base.find('.')));
    static const char* const devices[] = {"CON",  "NUL",  "PRN",  "AUX",  "COM1", "COM2",
                                          "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    for (const char* device : devices) {
        if (base == device) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Only a name a device may have is opened to ask: any other needs no disk,
// which an empty drive would answer with a critical error.
bool CommandShell::names_device(const std::string& name) {
    if (!has_device_name(name)) {
        return false;
    }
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
