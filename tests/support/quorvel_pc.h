#pragma once
// A whole virtual PC with QUORVEL registered as a program, its clock started
// at a fixed date and time so that runs repeat exactly. Tests run QUORVEL
// (and the other programs) by name and look at the resident copy's block.

#include <cstdint>
#include <optional>
#include <string>

#include "pc/virtual_pc.h"
#include "resident/resident_block.h"

namespace quorvel_test {

// 08:00:00 on 5 January 1989, no upper memory.
pc::VirtualPcConfig quorvel_pc_config();

class QuorvelPc {
  public:
    explicit QuorvelPc(pc::VirtualPcConfig config = quorvel_pc_config());

    pc::VirtualPc pc;

    // Runs QUORVEL as the first program of the machine.
    pc::ExecResult run_quorvel(const std::string& tail, pc::InputSource* input = nullptr);

    // The resident copy's segment, as the install check answers it; empty
    // when no copy is resident.
    std::optional<std::uint16_t> resident_segment();
    // The resident copy's block in machine memory. Only after resident_segment().
    quorvel::ResidentBlock& resident_block(std::uint16_t segment);
};

}  // namespace quorvel_test
