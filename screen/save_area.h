#pragma once
// The save area right after the resident code: save_buffer in memory mode.
// It lies beyond the block in the own segment and is reached through far
// addresses, so that an area of up to 65534 bytes fits.

#include <cstdint>

#include "platform/far_pointer.h"

namespace quorvel {

platform::FarPointer save_buffer_address();

// Cell moves between video memory and the save buffer, 16-bit cells in
// ascending order, as block moves.
void copy_video_to_buffer();
void copy_buffer_to_video();
void fill_video();

}  // namespace quorvel
