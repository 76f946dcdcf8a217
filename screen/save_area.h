#pragma once
// The save area right after the resident code: save_buffer in memory mode.
// It is reached as a far address with the offset kept below 16, so that a
// whole area of 65534 bytes fits behind one segment value.

#include <cstdint>

#include "platform/far_pointer.h"

namespace quorvel {

platform::FarPointer save_buffer_address();

// Cell moves between video memory and the save buffer, one 16-bit cell at a
// time in ascending order.
void copy_video_to_buffer();
void copy_buffer_to_video();
void fill_video();

}  // namespace quorvel
