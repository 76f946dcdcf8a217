#include "tests/support/block_machine.h"

#include <vector>

#include "pc/hook_routine.h"
#include "resident/hooks.h"
#include "resident/program_image.h"
#include "resident/startup.h"
#include "screen/keyboard_hook.h"

namespace quorvel_test {

BlockMachine::BlockMachine(std::uint16_t block_segment) : segment_(block_segment) {
    machine.make_active();
    load_copy_at(block_segment);
    machine.cpu.ss = test_stack_segment;
    machine.cpu.sp = test_stack_top;
    machine.cpu.flags = 0x0202;
}

void BlockMachine::load_copy_at(std::uint16_t block_segment) {
    segment_ = block_segment;
    lay_image();
    machine.memory.write16(pc::RealAddress{prefix_segment(), 0x2C}, test_environment_segment);
    set_tail("");
    machine.cpu.cs = segment_;
    machine.cpu.ip = 0;
    machine.cpu.ds = prefix_segment();
    machine.cpu.es = prefix_segment();
}

quorvel::ResidentBlock& BlockMachine::block() {
    return *reinterpret_cast<quorvel::ResidentBlock*>(
        machine.memory.host(pc::RealAddress{segment_, 0}.linear()));
}

quorvel::TransientBlock& BlockMachine::transient() {
    return *reinterpret_cast<quorvel::TransientBlock*>(
        machine.memory.host(pc::RealAddress{segment_, quorvel::transient_offset}.linear()));
}

void BlockMachine::lay_image() {
    std::vector<std::uint8_t> image(quorvel::program_image_size);
    quorvel::build_program_image(image.data());
    machine.memory.copy_in(pc::RealAddress{segment_, 0}.linear(), image.data(),
                           static_cast<std::uint32_t>(image.size()));
}

void BlockMachine::set_tail(std::string_view text) {
    const std::uint16_t psp = prefix_segment();
    const std::size_t length = text.size() > 126 ? 126 : text.size();
    machine.memory.write8(pc::RealAddress{psp, 0x80}, static_cast<std::uint8_t>(length));
    for (std::size_t i = 0; i < length; ++i) {
        machine.memory.write8(pc::RealAddress{psp, static_cast<std::uint16_t>(0x81 + i)},
                              static_cast<std::uint8_t>(text[i]));
    }
    machine.memory.write8(pc::RealAddress{psp, static_cast<std::uint16_t>(0x81 + length)}, 0x0D);
}

std::string BlockMachine::tail_bytes() const {
    std::string bytes;
    for (std::uint16_t at = 0x81; at < 0x100; ++at) {
        const std::uint8_t c = machine.memory.read8(pc::RealAddress{prefix_segment(), at});
        if (c == 0x0D) {
            break;
        }
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

void BlockMachine::stand_handlers() {
    const struct {
        std::uint16_t offset;
        platform::HookFunction function;
        const char* name;
    } handlers[] = {
        {quorvel::equipment_hook_offset, &quorvel::equipment_hook, "equipment_hook"},
        {quorvel::keyboard_hook_offset, &quorvel::keyboard_hook, "keyboard_hook"},
        {quorvel::timer_hook_offset, &quorvel::timer_hook, "timer_hook"},
        {quorvel::dos_call_hook_offset, &quorvel::dos_call_hook, "dos_call_hook"},
    };
    for (const auto& h : handlers) {
        machine.register_routine(at(h.offset), pc::make_hook_routine(machine, h.function), h.name);
    }
}

void BlockMachine::hook(std::uint8_t number, std::uint16_t offset, platform::FarPointer& previous) {
    previous = machine.vector(number).far_pointer();
    machine.set_vector(number, at(offset));
}

ProgramEnd BlockMachine::run(const std::function<void()>& program) {
    machine.make_active();
    const platform::Registers before = machine.cpu;
    machine.register_routine(at(0), program, "program under test");
    ProgramEnd end{};
    try {
        machine.jump(at(0));
        machine.fault("the program came back without ending through DOS");
    } catch (const ProgramEnd& e) {
        end = e;
    }
    machine.cpu = before;
    return end;
}

ProgramEnd BlockMachine::run_start() {
    return run([] { quorvel::quorvel_start(); });
}

void BlockMachine::tick() {
    machine.hardware_interrupt(0x08);
}

}  // namespace quorvel_test
