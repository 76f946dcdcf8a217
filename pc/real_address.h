/*
 * Turns a real-mode address into its linear form, converts it to and from the platform's far
 * pointer, and steps it within its segment.
 */
#pragma once
// A real-mode address: segment and offset.

#include <cstdint>

#include "platform/far_pointer.h"

namespace pc {

struct RealAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;

    constexpr std::uint32_t linear() const {
        return (static_cast<std::uint32_t>(segment) << 4) + offset;
    }
    // The offset wraps at 64 KiB and the segment stays: 1234:FFFF plus 2 gives 1234:0001.
    constexpr RealAddress plus(std::uint16_t bytes) const {
        return RealAddress{segment, static_cast<std::uint16_t>(offset + bytes)};
    }
    constexpr platform::FarPointer far_pointer() const { return {offset, segment}; }
    static constexpr RealAddress from(platform::FarPointer p) { return {p.segment, p.offset}; }

    friend constexpr bool operator==(RealAddress, RealAddress) = default;
};

}  // namespace pc
