#pragma once
// The font plane's bytes of a VESA mode without a window, run with its
// linear frame buffer: the BIOS's block move carries each font slot's 64
// bytes of the picture (plane 2's byte O is the frame buffer's byte
// 4 x O + 2) between the frame buffer and line_save, free while the blank
// switches and at the wake, which also holds the move's descriptor table.
// The keep reads every fourth byte there; putting back writes them there,
// and each slot's bytes go back to the picture once the next slot is
// reached.

#include <cstdint>

#include "platform/far_pointer.h"

namespace quorvel {

// Where plane 2's byte AT of the font's block is read or written: in
// line_save, filled from the picture at the start of each slot. Putting
// back ends with AT one slot past the block, which writes the last (and
// reads the picture's next 64 bytes, which stay as they are).
platform::FarPointer frame_buffer_byte(std::uint16_t at, bool to_keep);

// Forgets the frame buffer that vbe_frame_buffer names unless the BIOS
// carries out a block move from it: a BIOS or a memory manager may refuse
// the move, and the font's bytes would then come back wrong, so such a
// picture gets the dark blank instead. The move is the keep's first, a read.
void check_frame_buffer();

}  // namespace quorvel
