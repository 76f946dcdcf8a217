#pragma once
// DOS memory: a chain of memory control blocks in machine memory, one
// paragraph each, in front of every block from the first free paragraph up
// to the end of conventional memory. Each header is 'M' (or 'Z' for the
// last), the owner's prefix segment (0 = free), the size in paragraphs and,
// from offset 8, the owner's name. Freed memory is filled with a poison byte
// and loses the routines that stood in it, so that code or data left behind
// in it fails loudly.
//
// With upper memory, conventional memory ends one paragraph early, at the
// header of a system block (owner 0008h, "SC") that spans the adapters'
// memory up to the upper block's header. The upper blocks are part of the
// chain while they are linked: the last conventional header is then 'M'
// instead of 'Z'. The allocation strategy decides where a block comes from.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/dos_error.h"
#include "pc/machine.h"

namespace pc {

struct MemoryBlock {
    std::uint16_t segment;  // first paragraph of the block (its header is one below)
    std::uint16_t owner;    // prefix segment of the owner, 0 when free
    std::uint16_t paragraphs;
};

struct AllocationResult {
    DosError error = DosError::none;
    std::uint16_t segment = 0;
    std::uint16_t largest_available = 0;  // paragraphs, on failure
};

// Upper memory: one block from the paragraph after `header` up to `end`.
struct UpperMemory {
    std::uint16_t header;
    std::uint16_t end;
};

// The allocation strategy of DOS function 58h: the fit in the low bits, and
// where to look in the high bits (upper memory only, or first).
namespace strategy {
inline constexpr std::uint16_t first_fit = 0x00;
inline constexpr std::uint16_t best_fit = 0x01;
inline constexpr std::uint16_t last_fit = 0x02;
inline constexpr std::uint16_t upper_only = 0x40;
inline constexpr std::uint16_t upper_first = 0x80;
}  // namespace strategy

class MemoryArena {
  public:
    static constexpr std::uint8_t poison = 0xF4;  // HLT: freed memory stops whoever runs into it
    static constexpr std::uint16_t owner_dos = 0x0008;
    // The header that ends conventional memory when there is upper memory.
    static constexpr std::uint16_t upper_link_header = 0x9FFF;

    MemoryArena(Machine& machine, std::uint16_t first_header, std::uint16_t end_segment,
                std::optional<UpperMemory> upper = std::nullopt);

    // Function 58h: the strategy and the link of the upper blocks.
    std::uint16_t allocation_strategy() const { return strategy_; }
    bool set_allocation_strategy(std::uint16_t value);
    bool has_upper_memory() const { return upper_.has_value(); }
    bool upper_memory_linked() const;
    void link_upper_memory(bool linked);

    // As the strategy says. `paragraphs` = 0xFFFF asks for "as much as there
    // is" and fails with the largest size, as a program probing memory expects.
    AllocationResult allocate(std::uint16_t paragraphs, std::uint16_t owner);
    // The first free block large enough for `minimum`, given whole, where
    // the strategy says to look.
    AllocationResult allocate_whole_block(std::uint16_t minimum, std::uint16_t owner);
    DosError free(std::uint16_t segment);
    // Shrinks or grows a block in place; on failure `largest_available` is
    // the most it could have.
    AllocationResult resize(std::uint16_t segment, std::uint16_t paragraphs);
    void set_owner(std::uint16_t segment, std::uint16_t owner);
    void set_name(std::uint16_t segment, const std::string& name);
    // Frees every block that the prefix owns.
    void free_all_owned_by(std::uint16_t owner);

    std::optional<MemoryBlock> block_at(std::uint16_t segment) const;
    std::vector<MemoryBlock> blocks() const;
    std::uint16_t first_free_segment() const;
    std::uint16_t first_header() const { return first_header_; }
    std::uint16_t end_segment() const { return end_segment_; }

  private:
    struct Header {
        std::uint16_t at;  // segment of the header
        std::uint8_t kind;
        std::uint16_t owner;
        std::uint16_t paragraphs;
    };
    Header read_header(std::uint16_t at) const;
    void write_header(const Header& h);
    std::vector<Header> chain() const;
    // The free blocks where the strategy looks, in the order it looks at them.
    std::vector<std::vector<Header>> free_blocks_by_place() const;
    Header last_conventional_header() const;
    void merge_free_blocks();
    void release_memory(std::uint16_t segment, std::uint32_t paragraphs);

    Machine& machine_;
    std::uint16_t first_header_;
    std::uint16_t end_segment_;
    std::optional<UpperMemory> upper_;
    std::uint16_t strategy_ = strategy::first_fit;
};

}  // namespace pc
