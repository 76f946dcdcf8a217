#pragma once
// A machine with a BIOS and a program stack, and a way to raise an interrupt
// with chosen registers the way a program does.

#include <gtest/gtest.h>

#include <memory>

#include "pc/bios/bios.h"
#include "pc/machine.h"
#include "platform/bios_data_area.h"

namespace quorvel_test {

struct BiosMachine {
    explicit BiosMachine(pc::Adapter adapter = pc::Adapter::cga) {
        machine.cpu.ss = 0x0700;
        machine.cpu.sp = 0xFFFE;
        machine.cpu.cs = 0x0800;
        machine.cpu.ip = 0x0100;
        machine.cpu.flags = 0x0202;
        bios = std::make_unique<pc::Bios>(machine, adapter);
    }

    // Raises INT n with AX..DX loaded; returns the registers afterwards.
    platform::Registers call(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0,
                             std::uint16_t cx = 0, std::uint16_t dx = 0) {
        machine.cpu.ax = ax;
        machine.cpu.bx = bx;
        machine.cpu.cx = cx;
        machine.cpu.dx = dx;
        machine.software_interrupt(number);
        return machine.cpu;
    }

    std::uint8_t bda8(std::uint16_t offset) const {
        return machine.memory.read8(platform::bda::base + offset);
    }
    std::uint16_t bda16(std::uint16_t offset) const {
        return machine.memory.read16(platform::bda::base + offset);
    }

    pc::Machine machine;
    std::unique_ptr<pc::Bios> bios;
};

}  // namespace quorvel_test
