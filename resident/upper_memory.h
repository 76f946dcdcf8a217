#pragma once
// Upper memory: where the kept part goes when it loads itself high. A block
// is taken through DOS 5's allocation strategy and link state, which come
// back as they were found.

#include <cstdint>

namespace quorvel {

// Conventional memory ends here; a block at or above it is upper memory.
inline constexpr std::uint16_t upper_memory_start = 0xA000;

// A new block of `paragraphs` in upper memory, owned by the running program
// for now; 0 when DOS has no upper memory or no block fits. The allocation
// strategy and the link state are put back whatever happens.
std::uint16_t take_upper_block(std::uint16_t paragraphs);

// Puts DOS's allocation strategy and link state back as take_upper_block
// found them, if it has changed them and not yet put them back: also when a
// Ctrl-Break ends the run in the middle of the probe.
void give_back_memory_settings();

// Copies the kept part (`bytes` from the start of the prefix) to `upper`, a
// block from take_upper_block, at the same offsets, and makes the block its
// own: its owner becomes its first paragraph, where the copied prefix lies,
// and its name QUORVEL, so that the program's end (function 4Ch, which frees
// what the program owns) leaves it. The resident segment there is upper +
// 10h, as in conventional memory, where the block is the program's own and
// its owner the same prefix segment. Either way a removal finds the kept
// block through the install check, at resident segment - 10h, and frees it
// whole with function 49h; the environment is freed at installation and the
// kept prefix's environment word is 0.
void move_kept_part(std::uint16_t upper, std::uint16_t bytes);

}  // namespace quorvel
