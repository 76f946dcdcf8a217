// The copy's removal, for function 02h of 2Dh and for option X, which asks
// for it the same way: nothing changes unless every vector the copy hooked
// still leads to it and no password, menu or dialogue waits; a blank screen
// comes back first, as a moved mouse brings it back (no key for a program).
// Then the vectors get back the handlers the headers name, the extended
// memory block is freed, and the memory the copy owns, through its prefix.
#include "platform/dos.h"
#include "platform/xms.h"
#include "resident/multiplex.h"
#include "resident/own_block.h"
#include "resident/prefix.h"
#include "screen/multiplex_hook.h"
#include "screen/unblank.h"

namespace quorvel {

std::uint8_t uninstall(platform::Registers& caller) {
    ResidentBlock& b = own_block();
    const MultiplexHook* const hooks_end = b.multiplex_hooks + hooked_count(b);
    for (const MultiplexHook* hook = b.multiplex_hooks; hook != hooks_end; ++hook) {
        const platform::FarPointer vector = platform::dos_get_vector(hook->number);
        if (vector.offset != hook->handler || vector.segment != b.resident_segment) {
            caller.set_bl(hook->number);
            return multiplex_answer::unsuccessful;
        }
    }
    if (any_flag(b, state_flag::blanked) && !any_flag(b, state_flag::busy) && !password_is_set(b)) {
        unblank_dialogue();
    }
    // Behind a password, in the menu or a dialogue, or with a restore that
    // waits on disk (busy stays set then), the copy stays as it is.
    if (any_flag(b, state_flag::busy | state_flag::blanked)) {
        return multiplex_answer::not_now;
    }
    for (const MultiplexHook* hook = b.multiplex_hooks; hook != hooks_end; ++hook) {
        platform::dos_set_vector(hook->number, sharing_header(b, hook->handler).previous);
    }
    if (any_flag(b, state_flag::save_to_xms)) {
        platform::xms_free(b.xms_entry, b.xms_handle);
    }
    platform::dos_free_memory(prefix_segment());
    return multiplex_answer::removed;
}

}  // namespace quorvel
