/*
 * Gets a block of upper memory from DOS and moves the resident part of the program into it. Taking
 * a block records DOS's allocation strategy and link state in the transient block, changes both
 * for one allocation and restores them before returning. The move is a separate, later step that
 * needs the nonzero segment the first one returned.
 */
#include "resident/upper_memory.h"

#include "platform/dos.h"
#include "resident/own_block.h"
#include "resident/prefix.h"

namespace quorvel {
namespace {

constexpr std::uint8_t get_strategy = 0x00;
constexpr std::uint8_t set_strategy = 0x01;
constexpr std::uint8_t get_link = 0x02;
constexpr std::uint8_t set_link = 0x03;
constexpr std::uint16_t linked = 1;
// Upper memory only, the smallest block that fits, so that the larger ones
// stay for others.
constexpr std::uint16_t upper_only_best_fit = 0x41;

// A memory control block: the paragraph below its block, with the owner's
// prefix segment at 1 and an eight-byte name at 8.
constexpr std::uint16_t owner_field = 1;
constexpr std::uint16_t name_field = 8;
constexpr char block_name[8] = {'Q', 'U', 'O', 'R', 'V', 'E', 'L', 0};

}  // namespace

std::uint16_t take_upper_block(std::uint16_t paragraphs) {
    const platform::DosResult strategy = platform::dos_memory_setting(get_strategy, 0);
    const platform::DosResult link = platform::dos_memory_setting(get_link, 0);
    if (!strategy.ok || !link.ok) {
        return 0;
    }
    TransientBlock& t = transient();
    t.saved_strategy = strategy.value;
    t.saved_link = static_cast<std::uint8_t>(link.value);
    // Set before the first change, so that an interruption between the two settings still finds
    // something to put back.
    t.memory_settings_changed = 1;
    std::uint16_t upper = 0;
    if (platform::dos_memory_setting(set_link, linked).ok &&
        platform::dos_memory_setting(set_strategy, upper_only_best_fit).ok) {
        const platform::DosResult block = platform::dos_allocate_memory(paragraphs);
        if (block.ok && block.value >= upper_memory_start) {
            upper = block.value;
        } else if (block.ok) {
            // Low memory after all: the copy stays where it is.
            platform::dos_free_memory(block.value);
        }
    }
    // Reached on failure too: the link may have been changed even when the strategy was refused.
    give_back_memory_settings();
    return upper;
}

void give_back_memory_settings() {
    TransientBlock& t = transient();
    if (t.memory_settings_changed == 0) {
        return;
    }
    platform::dos_memory_setting(set_strategy, t.saved_strategy);
    platform::dos_memory_setting(set_link, t.saved_link);
    // Cleared last, so a run cut short above repeats both restores with the same values.
    t.memory_settings_changed = 0;
}

// An upper of 0 must not get here: the copy would overwrite the interrupt vectors at segment 0.
void move_kept_part(std::uint16_t upper, std::uint16_t bytes) {
    platform::far_copy16(platform::FarPointer::at(upper, 0),
                         platform::FarPointer::at(prefix_segment(), 0),
                         static_cast<std::uint16_t>((std::uint32_t{bytes} + 1u) / 2u));
    const auto header = static_cast<std::uint16_t>(upper - 1);
    platform::far_write16(platform::FarPointer::at(header, owner_field), upper);
    for (std::uint16_t i = 0; i < sizeof block_name; ++i) {
        platform::far_write8(
            platform::FarPointer::at(header, static_cast<std::uint16_t>(name_field + i)),
            static_cast<std::uint8_t>(block_name[i]));
    }
}

}  // namespace quorvel
