#pragma once
// QUORVEL's block laid at a segment of a machine that runs the virtual PC's
// own BIOS (video memory, keyboard buffer, timer tick, equipment list), with
// the stand-in DOS for the few DOS calls a routine makes. For tests of
// resident routines that draw, read keys or count ticks.

#include <cstdint>

#include "pc/bios/bios.h"
#include "tests/support/block_machine.h"

namespace quorvel_test {

class BiosBlockMachine : public MachineOwner, public BlockOnMachine {
  public:
    explicit BiosBlockMachine(pc::Adapter adapter = pc::Adapter::vga,
                              std::uint16_t block_segment = default_block_segment)
        : BlockOnMachine(machine, block_segment), bios(machine, adapter) {}

    pc::Bios bios;
    StandInDos dos{machine};
};

}  // namespace quorvel_test
