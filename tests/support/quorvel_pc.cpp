#include "tests/support/quorvel_pc.h"

#include "app/quorvel_program.h"
#include "resident/install_check.h"

namespace quorvel_test {
namespace {

// The last paragraphs of conventional memory: a stack for the install check
// made from the host between two programs.
constexpr std::uint16_t probe_stack_segment = 0x9FE0;
constexpr std::uint16_t probe_stack_top = 0x0100;

}  // namespace

pc::VirtualPcConfig quorvel_pc_config() {
    pc::VirtualPcConfig config;
    config.start = pc::DosDateTime{1989, 1, 5, 8, 0, 0};
    // The copy stays in conventional memory, where the tests look for it;
    // the tests of loading high give the PC its upper block.
    config.upper_memory = false;
    return config;
}

QuorvelPc::QuorvelPc(pc::VirtualPcConfig config) : pc(std::move(config)) {
    pc.register_program(quorvel_program_definition());
}

pc::ExecResult QuorvelPc::run_quorvel(const std::string& tail, pc::InputSource* input) {
    return pc.run_program("QUORVEL", tail, input);
}

std::optional<std::uint16_t> QuorvelPc::resident_segment() {
    pc::Machine& m = pc.machine;
    m.make_active();
    const platform::Registers saved = m.cpu;
    m.cpu.ss = probe_stack_segment;
    m.cpu.sp = probe_stack_top;
    m.cpu.ax = quorvel::resident_request_ax;
    m.cpu.bx = quorvel::install_check_bx;
    m.cpu.cx = 0;
    m.cpu.dx = 0;
    m.software_interrupt(quorvel::equipment_interrupt);
    const std::uint16_t segment = m.cpu.cx;
    m.cpu = saved;
    if (segment == 0) {
        return std::nullopt;
    }
    return segment;
}

quorvel::ResidentBlock& QuorvelPc::resident_block(std::uint16_t segment) {
    return *reinterpret_cast<quorvel::ResidentBlock*>(
        pc.machine.memory.host(platform::FarPointer::at(segment, 0).linear()));
}

}  // namespace quorvel_test
