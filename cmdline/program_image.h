#pragma once
// The program image: the initial bytes of QUORVEL's own segment, from the
// entry jump at offset 0 through the resident block, the disk save area and
// the transient part.

#include <cstddef>
#include <cstdint>

#include "resident/resident_block.h"

namespace quorvel {

// The block as the program image holds it before any run has touched it.
ResidentBlock initial_block();

// Writes the whole image (program_image_size bytes) to `image`.
void build_program_image(std::uint8_t* image);

}  // namespace quorvel
