#pragma once
// DOS memory: a chain of memory control blocks in machine memory, one
// paragraph each, in front of every block from the first free paragraph up
// to the end of conventional memory. Each header is 'M' (or 'Z' for the
// last), the owner's prefix segment (0 = free) and the size in paragraphs.
// Freed memory is filled with a poison byte and loses the routines that
// stood in it, so that code or data left behind in it fails loudly.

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

class MemoryArena {
  public:
    static constexpr std::uint8_t poison = 0xF4;  // HLT: freed memory stops whoever runs into it
    static constexpr std::uint16_t owner_dos = 0x0008;

    MemoryArena(Machine& machine, std::uint16_t first_header, std::uint16_t end_segment);
    // One free block over all the memory, as at boot.
    void reset();

    // First fit. `paragraphs` = 0xFFFF asks for "as much as there is" and
    // fails with the largest size, as a program probing memory expects.
    AllocationResult allocate(std::uint16_t paragraphs, std::uint16_t owner);
    // The first free block large enough for `minimum`, given whole.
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
    void merge_free_blocks();
    void release_memory(std::uint16_t segment, std::uint32_t paragraphs);

    Machine& machine_;
    std::uint16_t first_header_;
    std::uint16_t end_segment_;
};

}  // namespace pc
