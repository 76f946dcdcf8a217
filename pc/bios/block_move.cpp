/*
 * Copies a block between physical addresses for a program in real mode. block_move() takes both
 * base addresses from the caller's descriptor table, asks Physical whether the two ranges can be
 * reached, and only then copies byte by byte through it. Physical hides whether an address lies in
 * main memory or in the linear frame buffer. The checks must come first, since its read and write
 * do not test the range.
 */
#include "pc/bios/block_move.h"

#include <optional>

#include "pc/bios/vbe.h"
#include "pc/bios/video.h"
#include "pc/hex.h"

namespace pc {
namespace {

constexpr std::uint16_t source_descriptor = 0x10;
constexpr std::uint16_t target_descriptor = 0x18;
constexpr std::uint8_t moved = 0x00;
constexpr std::uint8_t address_refused = 0x02;

// Gathers a 32-bit base from its scattered bytes: the low word at 2, then bytes 4 and 7. Bytes 00h
// 80h 0Bh at 2 to 4 with 00h at 7 give 000B8000h. The descriptor's limit and access bytes are not
// looked at.
std::uint32_t descriptor_base(const Memory& m, platform::FarPointer table, std::uint16_t at) {
    const platform::FarPointer d = table.plus(at);
    return static_cast<std::uint32_t>(m.read16(d.plus(2))) |
           (static_cast<std::uint32_t>(m.read8(d.plus(4))) << 16) |
           (static_cast<std::uint32_t>(m.read8(d.plus(7))) << 24);
}

// A byte of physical memory, as a reference into the machine or the video
// memory; none where nothing answers.
class Physical {
  public:
    Physical(Machine& machine, Video& video) : machine_(machine), video_(video) {}

    // The whole range must lie in one of the two regions; one that starts in main memory and runs
    // past its end is refused. An empty range passes at any address, so a move with CX=0 succeeds.
    bool reaches(std::uint32_t first, std::uint32_t bytes) const {
        if (bytes == 0) {
            return true;
        }
        // Summed in 64 bits, because a start near 4 GiB would wrap in 32 bits and look like a low
        // address.
        const std::uint64_t end = static_cast<std::uint64_t>(first) + bytes;
        if (end <= Memory::size + 0x10000) {
            return true;
        }
        return linear_frame_buffer() && first >= Vbe::linear_frame_buffer &&
               end <= static_cast<std::uint64_t>(Vbe::linear_frame_buffer) +
                          video_.planes().memory_bytes();
    }
    std::uint8_t read(std::uint32_t address) const {
        // One comparison is enough to pick the region, as reaches() has already refused the gap
        // between them.
        if (address >= Vbe::linear_frame_buffer) {
            return video_.planes().byte(address - Vbe::linear_frame_buffer);
        }
        return machine_.memory.read8(address);
    }
    void write(std::uint32_t address, std::uint8_t value) {
        if (address >= Vbe::linear_frame_buffer) {
            video_.planes().byte(address - Vbe::linear_frame_buffer) = value;
        } else {
            machine_.memory.write8(address, value);
        }
    }

  private:
    bool linear_frame_buffer() const { return video_.vbe_mode() != 0 && video_.vbe_linear(); }

    Machine& machine_;
    Video& video_;
};

}  // namespace

void block_move(Machine& machine, Video& video) {
    platform::Registers& r = machine.cpu;
    const platform::FarPointer table = platform::FarPointer::at(r.es, r.si);
    const std::uint32_t source = descriptor_base(machine.memory, table, source_descriptor);
    const std::uint32_t target = descriptor_base(machine.memory, table, target_descriptor);
    // CX counts words, so the largest move, CX=FFFFh, is 131070 bytes and needs more than 16 bits.
    const std::uint32_t bytes = 2u * r.cx;
    Physical physical(machine, video);
    // Both ranges are tested before the first byte is written, so a refused move leaves memory
    // unchanged.
    if (!physical.reaches(source, bytes) || !physical.reaches(target, bytes)) {
        machine.log("INT 15h AH=87h: a move of " + std::to_string(bytes) + " bytes from " +
                    hex4(static_cast<std::uint16_t>(source >> 16)) +
                    hex4(static_cast<std::uint16_t>(source)) + "h to " +
                    hex4(static_cast<std::uint16_t>(target >> 16)) +
                    hex4(static_cast<std::uint16_t>(target)) + "h reaches no memory");
        r.set_ah(address_refused);
        r.set_flag(platform::carry_flag, true);
        machine.return_from_interrupt_with_flags(platform::carry_flag);
        return;
    }
    // Copies upwards. If the target overlaps the source from above, bytes already written are read
    // again: with the target one byte higher, the first byte fills the block.
    for (std::uint32_t i = 0; i < bytes; ++i) {
        physical.write(target + i, physical.read(source + i));
    }
    machine.spend(cost::memory_word * r.cx);
    r.set_ah(moved);
    // Carry is cleared and handed back explicitly, so success shows even if the caller had it set.
    r.set_flag(platform::carry_flag, false);
    machine.return_from_interrupt_with_flags(platform::carry_flag);
}

}  // namespace pc
