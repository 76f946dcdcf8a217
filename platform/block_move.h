#pragma once
// The AT BIOS's block move (interrupt 15h, AH = 87h): CX words between two
// places of physical memory, which real mode reaches only below 1 MiB, such
// as a VESA mode's linear frame buffer. The caller lays the table of six
// descriptors the BIOS switches to protected mode with; it fills in its own
// (the table's, the code's and the stack's), and this side gives the source
// and the target. A memory manager in V86 mode carries the call out for it.

#include <cstdint>

#include "platform/cpu.h"

namespace platform {

// A descriptor as two double words: the limit and base bits 0-15, then
// base bits 16-23, the access byte, the limit's high bits and base bits
// 24-31. Packed, as the table lies at any offset.
#pragma pack(push, 1)
struct MoveDescriptor {
    std::uint32_t low;
    std::uint32_t high;
};

struct BlockMoveTable {
    MoveDescriptor unused[2];  // the null descriptor and the table's own, which the BIOS lays
    MoveDescriptor source;
    MoveDescriptor target;
    MoveDescriptor bios[2];  // the BIOS's code and stack
};
#pragma pack(pop)
static_assert(sizeof(BlockMoveTable) == 48);

// A 64 KiB data segment at `base`, readable and writable.
inline constexpr MoveDescriptor move_descriptor(std::uint32_t base) {
    return MoveDescriptor{0xFFFFu | base << 16,
                          ((base >> 16) & 0xFFu) | 0x9300u | (base & 0xFF000000u)};
}

// The table at segment:offset; true when the BIOS moved the words: every AT
// BIOS has the call, and sets the carry flag when it refuses a move.
inline bool bios_block_move(std::uint16_t segment, std::uint16_t offset, std::uint16_t words) {
    Registers r{call_out};
    r.ax = 0x8700;
    r.cx = words;
    r.es = segment;
    r.si = offset;
    interrupt(0x15, r);
    return !r.carry();
}

}  // namespace platform
