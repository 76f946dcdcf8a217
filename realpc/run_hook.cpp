// Between the entry stubs and the handlers' logic: the stub hands over the
// number of the handler, the record of the caller's registers and the place
// for the handler's way out.

#include "cmdline/program_description.h"
#include "platform/hooks.h"

extern "C" {

platform::Registers* realpc_current_registers = nullptr;

[[gnu::regparm(3)]] void realpc_run_hook(std::uint32_t hook, platform::Registers* caller,
                                         platform::HookExit* exit) {
    // In the order of the hook table, as the stubs number them.
    switch (hook) {
        case 0:
            *exit = quorvel::equipment_hook(*caller);
            break;
        case 1:
            *exit = quorvel::keyboard_hook(*caller);
            break;
        case 2:
            *exit = quorvel::timer_hook(*caller);
            break;
        default:
            *exit = quorvel::dos_call_hook(*caller);
            break;
    }
}
}
