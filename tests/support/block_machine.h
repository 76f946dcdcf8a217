#pragma once
// A machine with QUORVEL's program image laid at a chosen segment (its prefix
// 10h paragraphs below), CS there, a stack, and stand-in BIOS and DOS
// services. Tests drive one routine or a whole start on it and look at the
// block's real bytes in machine memory.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "resident/multiplex.h"
#include "resident/resident_block.h"
#include "resident/transient_block.h"
#include "tests/support/stand_in_services.h"

namespace quorvel_test {

inline constexpr std::uint16_t default_block_segment = 0x1010;
inline constexpr std::uint16_t test_stack_segment = 0x9000;
inline constexpr std::uint16_t test_stack_top = 0xFFF0;
inline constexpr std::uint16_t test_environment_segment = 0x0F00;

// The machine comes first, so that everything built on it finds it made.
struct MachineOwner {
    pc::Machine machine;
};

// QUORVEL's image laid at a segment of a machine, with the helpers that
// drive its routines there.
class BlockOnMachine {
  public:
    BlockOnMachine(pc::Machine& machine, std::uint16_t block_segment);

    std::uint16_t segment() const { return segment_; }
    std::uint16_t prefix_segment() const { return static_cast<std::uint16_t>(segment_ - 0x10); }
    platform::FarPointer at(std::uint16_t offset) const {
        return platform::FarPointer::at(segment_, offset);
    }

    // Host views of the block and the transient part in machine memory.
    quorvel::ResidentBlock& block();
    quorvel::TransientBlock& transient();

    // Lays the program image (the block's initial values) at the segment again.
    void lay_image();
    // As the start does: the entry jump's three bytes become run_flags and
    // the reserved pair.
    void clear_entry_jump();
    // The command tail in the prefix: length at 80h, text from 81h, then CR,
    // the rest of the tail's 128 bytes zero.
    void set_tail(std::string_view text);
    std::string tail_bytes() const;  // 81h up to and without the CR

    // Stands the four handlers at their offsets in the segment.
    void stand_handlers();
    // Points `number` at the handler standing at `offset` and gives the
    // vector it replaced, for the hook table's slot.
    platform::FarPointer hook(std::uint8_t number, std::uint16_t offset);

    // Lays a fresh copy of the image at another segment (a second run of the
    // program) and makes it the fixture's segment, with CS there.
    void load_copy_at(std::uint16_t block_segment);

    // Runs `program` as the code at offset 0 of the segment, with CS there,
    // until it ends through DOS; the registers are put back afterwards.
    ProgramEnd run(const std::function<void()>& program);
    // Runs quorvel_start.
    ProgramEnd run_start();

    // A tick through the vector table as the hardware timer raises it.
    void tick();

  private:
    pc::Machine& machine_;
    std::uint16_t segment_;
};

// The block over stand-in BIOS and DOS services.
class BlockMachine : public MachineOwner, public BlockOnMachine {
  public:
    explicit BlockMachine(std::uint16_t block_segment = default_block_segment)
        : BlockOnMachine(machine, block_segment) {}

    StandInBios bios{machine};
    StandInDos dos{machine};
};

// Makes `previous` the handler to which the handler at `handler_offset`
// passes its calls on: the one its sharing header names.
inline void set_previous(quorvel::ResidentBlock& b, std::uint16_t handler_offset,
                         platform::FarPointer previous) {
    quorvel::sharing_header(b, handler_offset).previous = previous;
}

}  // namespace quorvel_test
