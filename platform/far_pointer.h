#pragma once
// A far pointer as it lies in memory: 16-bit offset, then 16-bit segment.

#include <cstdint>

namespace platform {

struct FarPointer {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;

    friend constexpr bool operator==(FarPointer, FarPointer) = default;
};
static_assert(sizeof(FarPointer) == 4);

}  // namespace platform
