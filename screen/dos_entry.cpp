#include "screen/dos_entry.h"

#include "resident/own_block.h"

namespace quorvel {

bool dos_may_be_entered() {
    const ResidentBlock& b = own_block();
    if (b.indos_flag.segment == 0 && b.indos_flag.offset == 0) {
        return true;
    }
    // While DOS handles a critical error, its handler may call only DOS's
    // console functions.
    if (platform::far_read8(b.critical_error_flag) != 0) {
        return false;
    }
    // DOS lowers InDOS while a critical error is handled, so 0 means idle only after the test
    // above.
    const std::uint8_t indos = platform::far_read8(b.indos_flag);
    if (indos == 0) {
        return true;
    }
    constexpr std::uint8_t first_console_function = 0x01;
    constexpr std::uint8_t last_console_function = 0x0C;
    // With InDOS 1, function 0Ah passes and 40h does not; a deeper nesting of 2 fails for both.
    return indos == 1 && b.dos_function_entered >= first_console_function &&
           b.dos_function_entered <= last_console_function;
}

}  // namespace quorvel
