// Option X. The resident copy is read only through far memory at its own
// segment, and the memory it owns is freed through its own prefix, which
// lies 10h paragraphs below its resident_segment wherever it was loaded.
#include "cmdline/remove_resident.h"

#include <cstddef>

#include "cmdline/exits.h"
#include "cmdline/messages.h"
#include "cmdline/scanner_parts.h"
#include "cmdline/tail.h"
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/xms.h"
#include "resident/own_block.h"

namespace quorvel {

namespace {

constexpr std::uint16_t hook_count = 4;
constexpr std::uint16_t block_owner_offset = 1;  // in a memory control block

bool is_separator(std::uint8_t byte) {
    return static_cast<std::int8_t>(byte) <= blank;
}

// X stands alone: only separators before it and after it. Otherwise the
// run ends with the echo up to the first other byte.
void check_alone(std::uint16_t position) {
    for (std::uint16_t at = tail_start; at + 1 < position; ++at) {
        if (!is_separator(tail_byte(at))) {
            option_error(remove_alone_message, position);
        }
    }
    for (std::uint16_t at = position;; ++at) {
        const std::uint8_t byte = tail_byte(at);
        if (byte == carriage_return) {
            return;
        }
        if (!is_separator(byte)) {
            option_error(remove_alone_message, static_cast<std::uint16_t>(at + 1));
        }
    }
}

class ResidentCopyView {
  public:
    explicit ResidentCopyView(std::uint16_t segment) : segment_(segment) {}

    std::uint16_t word(std::size_t offset) const { return platform::far_read16(at(offset)); }
    std::uint8_t byte(std::size_t offset) const { return platform::far_read8(at(offset)); }
    platform::FarPointer far_pointer(std::size_t offset) const {
        return platform::FarPointer::at(word(offset + 2), word(offset));
    }
    std::uint8_t hook_number(std::uint16_t index) const {
        return byte(offsetof(ResidentBlock, hook_table) + offsetof(HookTable, numbers) + index);
    }
    platform::FarPointer handler(std::uint16_t index) const {
        return platform::FarPointer::at(segment_,
                                        word(offsetof(ResidentBlock, hook_table) +
                                             offsetof(HookTable, equipment_hook) + 2u * index));
    }
    platform::FarPointer previous(std::uint16_t index) const {
        return far_pointer(offsetof(ResidentBlock, hook_table) + offsetof(HookTable, prev_int11) +
                           4u * index);
    }
    std::uint16_t segment() const { return segment_; }

  private:
    platform::FarPointer at(std::size_t offset) const {
        return platform::FarPointer::at(segment_, static_cast<std::uint16_t>(offset));
    }
    std::uint16_t segment_;
};

char hex_digit(std::uint8_t value) {
    return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
}

[[noreturn]] void refuse_hooked(std::uint8_t number) {
    char text[sizeof hooked_since_message];
    for (std::size_t i = 0; i < sizeof text; ++i) {
        text[i] = hooked_since_message[i];
    }
    text[hooked_since_digits] = hex_digit(static_cast<std::uint8_t>(number >> 4));
    text[hooked_since_digits + 1] = hex_digit(static_cast<std::uint8_t>(number & 0x0F));
    error_exit(text, Echo::none, 0);
}

// One call for both bytes keeps the program small.
[[gnu::noinline]] void set_bits(std::uint16_t segment, std::uint16_t offset, std::uint8_t mask) {
    const platform::FarPointer at = platform::FarPointer::at(segment, offset);
    platform::far_write8(at, static_cast<std::uint8_t>(platform::far_read8(at) | mask));
}

// The copy gives the screen back as a moved mouse does: the unblank
// dialogue, which without a password restores at once, and no key for any
// program. A keyboard status call lets the copy's hook do it; the timer
// changes other bits of state_flags, so the bits are set with interrupts off.
void give_screen_back(std::uint16_t segment) {
    platform::disable_interrupts();
    set_bits(segment, offsetof(ResidentBlock, deferred_work), deferred::mouse_wake.mask);
    set_bits(segment, offsetof(ResidentBlock, state_flags), state_flag::mouse_due.mask);
    platform::enable_interrupts();
    platform::Registers r;
    r.ax = 0x0100;
    platform::interrupt(0x16, r);
}

// While blank the screen comes back before anything else; with a password,
// or with the menu or a dialogue open, nothing changes.
void check_screen_state(const ResidentCopyView& copy) {
    const std::uint8_t state = copy.byte(offsetof(ResidentBlock, state_flags));
    if (state_flag::blanked.in(state) && !state_flag::busy.in(state) &&
        copy.byte(offsetof(ResidentBlock, password)) == 0) {
        give_screen_back(copy.segment());
    }
    // A restore that waits on disk keeps busy set: the copy stays then too.
    if ((copy.byte(offsetof(ResidentBlock, state_flags)) &
         (state_flag::busy | state_flag::blanked).mask) != 0) {
        error_exit(remove_waiting_message, Echo::none, 0);
    }
}

// The environment is freed only while the kept copy owns it: one given back
// already may belong to another program by now.
void free_environment(std::uint16_t block, std::uint16_t owner) {
    if (block == 0) {
        return;
    }
    const platform::FarPointer header =
        platform::FarPointer::at(static_cast<std::uint16_t>(block - 1), block_owner_offset);
    if (platform::far_read16(header) == owner) {
        platform::dos_free_memory(block);
    }
}

}  // namespace

void option_remove(std::uint16_t position) {
    check_alone(position);
    const std::uint16_t first_copy = transient().first_copy_segment;
    if (first_copy == 0) {
        error_exit(nothing_to_remove_message, Echo::none, 0);
    }
    const ResidentCopyView copy(first_copy);
    // Nothing changes unless every vector still leads to the copy.
    for (std::uint16_t i = 0; i < hook_count; ++i) {
        if (!(platform::dos_get_vector(copy.hook_number(i)) == copy.handler(i))) {
            refuse_hooked(copy.hook_number(i));
        }
    }
    check_screen_state(copy);
    for (std::uint16_t i = 0; i < hook_count; ++i) {
        platform::dos_set_vector(copy.hook_number(i), copy.previous(i));
    }
    const std::uint8_t state = copy.byte(offsetof(ResidentBlock, state_flags));
    const std::uint8_t run = copy.byte(offsetof(ResidentBlock, run_flags));
    if (state_flag::save_to_xms.in(state)) {
        platform::xms_free(copy.far_pointer(offsetof(ResidentBlock, xms_entry)),
                           copy.word(offsetof(ResidentBlock, xms_handle)));
    }
    if (run_flag::save_to_disk.in(run)) {
        // Normally gone already: the restore deletes it.
        platform::dos_delete(copy.segment(), offsetof(ResidentBlock, save_file_path));
    }
    const std::uint16_t prefix = static_cast<std::uint16_t>(
        copy.word(offsetof(ResidentBlock, resident_segment)) - (prefix_size >> 4));
    free_environment(
        platform::far_read16(platform::FarPointer::at(prefix, platform::psp_field::environment)),
        prefix);
    platform::dos_free_memory(prefix);
    message_exit(removed_message);
}

}  // namespace quorvel
