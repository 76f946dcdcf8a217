#pragma once
// Typed wrappers for the extended memory driver: found through the multiplex
// interrupt 2Fh (4300h, 4310h) and called at its far entry point with the
// function in AH. A function that fails gives AX = 0 and its error in BL.

#include <cstdint>

#include "platform/cpu.h"

namespace platform {

inline constexpr std::uint8_t multiplex_interrupt = 0x2F;
inline constexpr std::uint8_t xms_installed = 0x80;

// The source or target of a move: handle 0 names conventional memory, whose
// offset is then a far pointer (offset in the low word, segment in the high).
#pragma pack(push, 1)
struct XmsMove {
    std::uint32_t length;  // bytes, even
    std::uint16_t source_handle;
    std::uint32_t source_offset;
    std::uint16_t target_handle;
    std::uint32_t target_offset;
};
#pragma pack(pop)
static_assert(sizeof(XmsMove) == 16);

inline constexpr std::uint32_t conventional_offset(FarPointer at) {
    return static_cast<std::uint32_t>(at.segment) << 16 | at.offset;
}

struct XmsResult {
    bool ok;
    std::uint16_t value;  // DX on success (a handle), BL's error code on failure
};

// The driver's entry, or 0:0 when no driver answers.
inline FarPointer xms_driver_entry() {
    Registers r{call_out};
    r.ax = 0x4300;
    interrupt(multiplex_interrupt, r);
    if (r.al() != xms_installed) {
        return FarPointer{};
    }
    r.ax = 0x4310;
    interrupt(multiplex_interrupt, r);
    return FarPointer::at(r.es, r.bx);
}

inline XmsResult xms_call(FarPointer entry, Registers& r) {
    far_call(entry, r);
    return XmsResult{r.ax == 1, r.ax == 1 ? r.dx : std::uint16_t{r.bl()}};
}

inline XmsResult xms_allocate(FarPointer entry, std::uint16_t kib) {
    Registers r{call_out};
    r.ax = 0x0900;
    r.dx = kib;
    return xms_call(entry, r);
}

inline XmsResult xms_free(FarPointer entry, std::uint16_t handle) {
    Registers r{call_out};
    r.ax = 0x0A00;
    r.dx = handle;
    return xms_call(entry, r);
}

// The move described at DS:SI = segment:offset.
inline XmsResult xms_move(FarPointer entry, std::uint16_t segment, std::uint16_t offset) {
    Registers r{call_out};
    r.ax = 0x0B00;
    r.ds = segment;
    r.si = offset;
    return xms_call(entry, r);
}

}  // namespace platform
