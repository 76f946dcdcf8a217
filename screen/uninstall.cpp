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
namespace {

// The interrupt vector table's slot of an interrupt.
platform::FarPointer vector_slot(std::uint8_t number) {
    return platform::FarPointer::at(0, static_cast<std::uint16_t>(number * 4u));
}

}  // namespace

std::uint8_t uninstall(platform::Registers& caller) {
    ResidentBlock& b = own_block();
    const std::uint8_t count = hooked_count(b);
    for (std::uint8_t i = 0; i < count; ++i) {
        const MultiplexHook& hook = b.multiplex_hooks[i];
        const platform::FarPointer slot = vector_slot(hook.number);
        if (platform::far_read16(slot) != hook.handler ||
            platform::far_read16(slot.plus(2)) != b.resident_segment) {
            caller.set_bl(hook.number);
            return multiplex_answer::unsuccessful;
        }
    }
    if (any_flag(b, state_flag::blanked) && !any_flag(b, state_flag::busy) && b.password[0] == 0) {
        unblank_dialogue();
    }
    // Behind a password, in the menu or a dialogue, or with a restore that
    // waits on disk (busy stays set then), the copy stays as it is.
    if (any_flag(b, state_flag::busy | state_flag::blanked)) {
        return multiplex_answer::not_now;
    }
    platform::disable_interrupts();
    for (std::uint8_t i = 0; i < count; ++i) {
        const MultiplexHook& hook = b.multiplex_hooks[i];
        const platform::FarPointer previous = sharing_header(b, hook.handler).previous;
        const platform::FarPointer slot = vector_slot(hook.number);
        platform::far_write16(slot, previous.offset);
        platform::far_write16(slot.plus(2), previous.segment);
    }
    platform::enable_interrupts();
    if (any_flag(b, state_flag::save_to_xms)) {
        platform::xms_free(b.xms_entry, b.xms_handle);
    }
    platform::dos_free_memory(prefix_segment());
    return multiplex_answer::removed;
}

}  // namespace quorvel
