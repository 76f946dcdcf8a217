#pragma once
// The font plane's bytes of a VESA mode run with its linear frame buffer,
// which has no window to read them through: the BIOS's block move carries
// each font slot's 64 bytes of the picture (plane 2's byte O is the frame
// buffer's byte 4 x O + 2) between the frame buffer and line_save, free
// while the blank switches and at the wake, which also holds the move's
// descriptor table. The keep reads every fourth byte there; putting back
// writes them there, and each slot's bytes go back to the picture once the
// next slot is reached, the last one at the end.

#include <cstdint>

#include "platform/far_pointer.h"

namespace quorvel {

// The table's descriptors, before the first slot.
void prepare_frame_buffer_moves();
// Whether the block move reads the frame buffer: the first slot, read.
bool frame_buffer_reachable();
// Where plane 2's byte AT of the font's block is read or written: in
// line_save, filled from the picture at the start of each slot.
platform::FarPointer frame_buffer_byte(std::uint16_t at, bool to_keep);
// After putting back: the last slot's bytes to the picture.
void put_back_last_frame_buffer_slot();

}  // namespace quorvel
