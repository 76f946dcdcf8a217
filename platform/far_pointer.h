#pragma once
// A far pointer as it lies in memory: 16-bit offset, then 16-bit segment.
// Written as segment:offset, so at() takes them in that order.

#include <cstdint>

namespace platform {

struct FarPointer {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;

    static constexpr FarPointer at(std::uint16_t segment, std::uint16_t offset) {
        FarPointer p;
        p.offset = offset;
        p.segment = segment;
        return p;
    }

    // The 20-bit address it names; a caller masks it to the memory it has.
    constexpr std::uint32_t linear() const {
        return (static_cast<std::uint32_t>(segment) << 4) + offset;
    }
    // `bytes` further on within the same segment: the offset wraps at 64 KiB.
    constexpr FarPointer plus(std::uint16_t bytes) const {
        return at(segment, static_cast<std::uint16_t>(offset + bytes));
    }

    friend constexpr bool operator==(FarPointer, FarPointer) = default;
};
static_assert(sizeof(FarPointer) == 4);

}  // namespace platform
