// Writes and reads a table in machine memory field after field, little-endian,
// as the BIOS lays out its answers in a caller's buffer or in its own segment.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/memory.h"
#include "platform/far_pointer.h"

namespace pc {

class MemoryWriter {
  public:
    MemoryWriter(Memory& memory, platform::FarPointer at) : memory_(memory), at_(at) {}
    void byte(std::uint8_t value) {
        memory_.write8(at_, value);
        at_ = at_.plus(1);
    }
    void word(std::uint16_t value) {
        byte(static_cast<std::uint8_t>(value));
        byte(static_cast<std::uint8_t>(value >> 8));
    }
    void pointer(platform::FarPointer p) {
        word(p.offset);
        word(p.segment);
    }
    // The text and its terminating zero.
    void text(std::string_view s) {
        for (const char c : s) {
            byte(static_cast<std::uint8_t>(c));
        }
        byte(0);
    }
    void zeros(std::uint16_t count) {
        for (std::uint16_t i = 0; i < count; ++i) {
            byte(0);
        }
    }

  private:
    Memory& memory_;
    platform::FarPointer at_;
};

class MemoryReader {
  public:
    MemoryReader(const Memory& memory, platform::FarPointer at) : memory_(memory), at_(at) {}
    std::uint8_t byte() {
        const std::uint8_t b = memory_.read8(at_);
        at_ = at_.plus(1);
        return b;
    }
    std::uint16_t word() {
        const std::uint8_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }

  private:
    const Memory& memory_;
    platform::FarPointer at_;
};

}  // namespace pc
