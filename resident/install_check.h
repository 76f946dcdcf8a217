#pragma once
// The register values of the install check and of the series claim on the
// equipment-list interrupt (11h). No ordinary equipment-list call sets them.

#include <cstdint>

#include "resident/resident_block.h"

namespace quorvel {

inline constexpr std::uint8_t equipment_interrupt = 0x11;

inline constexpr std::uint16_t resident_request_ax = 0xFFFD;
inline constexpr std::uint16_t install_check_bx = 0x5175;  // BH "Q", BL "u"
inline constexpr std::uint16_t series_claim_bx = 0xFFFD;
inline constexpr std::uint16_t series_claim_cx = 0x505A;   // CH "P", CL "Z"
inline constexpr std::uint16_t claim_granted_ax = 0x4F4B;  // AH "O", AL "K"

// BX of both replies: where resident_directory starts in the resident segment.
inline constexpr std::uint16_t directory_offset =
    static_cast<std::uint16_t>(offsetof(ResidentBlock, resident_directory));
static_assert(directory_offset == 4);

}  // namespace quorvel
