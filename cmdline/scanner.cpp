#include "cmdline/scanner.h"

#include "cmdline/exits.h"
#include "platform/cpu.h"
#include "resident/startup.h"

namespace quorvel {

void scan_options(std::uint16_t position) {
    const std::uint16_t psp = static_cast<std::uint16_t>(platform::code_segment() - 0x10);
    for (;;) {
        const std::uint8_t byte = position < 0x100 ? platform::far_read8(psp, position) : 0x0D;
        ++position;
        if (byte == 0x0D) {
            end_of_options();
        }
        if ((byte | 0x20) == 'r' && position < 0x100 &&
            (platform::far_read8(psp, position) | 0x20) == 'u') {
            end_of_options();
        }
    }
}

}  // namespace quorvel
