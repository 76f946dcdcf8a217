#pragma once
// The running routine's own block: the record at offset 0 of its code segment.

#include "platform/cpu.h"
#include "resident/resident_block.h"
#include "resident/transient_block.h"

namespace quorvel {

inline ResidentBlock& own_block() {
    return *static_cast<ResidentBlock*>(platform::code_segment_base());
}

inline TransientBlock& transient() {
    return *reinterpret_cast<TransientBlock*>(
        static_cast<std::uint8_t*>(platform::code_segment_base()) + transient_offset);
}

// Near offset of a field of the own block, for DOS calls that take DS:DX.
template <typename Field>
inline std::uint16_t near_offset(const Field& field) {
    return static_cast<std::uint16_t>(
        reinterpret_cast<const std::uint8_t*>(&field) -
        static_cast<const std::uint8_t*>(platform::code_segment_base()));
}

}  // namespace quorvel
