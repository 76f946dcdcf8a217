#pragma once
// INT 15h AH=87h, the AT BIOS's block move: CX words from the source to the
// target that the descriptor table at ES:SI names (its third and fourth
// descriptors, base address bytes 2-4 and 7). The virtual PC's physical
// memory is its first megabyte (and the 64 KiB past it) and, in a VBE mode
// with the linear frame buffer, the video memory at Vbe::linear_frame_buffer.
// A move that reaches anything else is refused with AH=02h and carry set.

#include <cstdint>

#include "pc/machine.h"

namespace pc {

class Video;

// The service, with its registers in the machine's CPU; the caller returns
// from the interrupt.
void block_move(Machine& machine, Video& video);

}  // namespace pc
