#pragma once
// The extended memory driver of the virtual PC. It answers the multiplex
// interrupt 2Fh (4300h: installed, 4310h: its entry in ES:BX) and passes
// every other multiplex call on; its entry point serves the driver functions
// 00h (version), 08h (free memory), 09h (allocate), 0Ah (free), 0Bh (move),
// 0Ch (lock) and 0Dh (unlock) with the driver's own error codes in BL.
//
// Extended memory is the PC's own, beyond the 1 MiB, from 1 MiB + 64 KiB up:
// each block holds its bytes on the host and lies at a place of its own in
// that range, which a lock reports.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "pc/machine.h"

namespace pc {

// The driver's error codes, as it reports them in BL.
namespace xms_error {
inline constexpr std::uint8_t not_implemented = 0x80;
inline constexpr std::uint8_t all_memory_allocated = 0xA0;
inline constexpr std::uint8_t all_handles_used = 0xA1;
inline constexpr std::uint8_t invalid_handle = 0xA2;
inline constexpr std::uint8_t invalid_source_handle = 0xA3;
inline constexpr std::uint8_t invalid_source_offset = 0xA4;
inline constexpr std::uint8_t invalid_target_handle = 0xA5;
inline constexpr std::uint8_t invalid_target_offset = 0xA6;
inline constexpr std::uint8_t invalid_length = 0xA7;
inline constexpr std::uint8_t block_not_locked = 0xAA;
inline constexpr std::uint8_t block_locked = 0xAB;
}  // namespace xms_error

class XmsDriver {
  public:
    // Where the driver's two routines stand: its multiplex hook and its entry.
    static constexpr std::uint16_t segment = 0x0060;
    static constexpr std::uint16_t multiplex_offset = 0x0000;
    static constexpr std::uint16_t entry_offset = 0x0010;
    static constexpr std::uint32_t extended_base = 0x110000;
    static constexpr std::uint16_t max_handles = 32;
    static constexpr std::uint16_t default_kib = 15360;

    // Stands the routines and hooks 2Fh in front of the handler there now.
    XmsDriver(Machine& machine, std::uint16_t extended_kib);
    XmsDriver(const XmsDriver&) = delete;
    // Hooks interrupt 2Fh and stands at the driver's entry again, as after
    // a restart, which clears the routines in low memory.
    void install();
    // A restart: every block is freed, as the driver loaded again at boot
    // knows none, and the driver stands again.
    void restart();
    XmsDriver& operator=(const XmsDriver&) = delete;

    platform::FarPointer entry() const { return platform::FarPointer::at(segment, entry_offset); }
    std::uint16_t free_kib() const;
    std::uint16_t largest_free_kib() const;
    std::size_t blocks_allocated() const { return blocks_.size(); }
    // The bytes of a block, for tests; null for no such handle.
    const std::vector<std::uint8_t>* block_bytes(std::uint16_t handle) const;

  private:
    struct Block {
        std::uint16_t start_kib;  // from extended_base
        std::vector<std::uint8_t> bytes;
        std::uint8_t locks = 0;
    };
    // One end of a move: the bytes it names, checked against their memory.
    struct MoveEnd {
        Block* block;  // null: conventional memory
        std::uint32_t offset;
    };

    void multiplex();
    void dispatch();
    // The block of `handle`, or null with the invalid handle's error set.
    Block* block_or_fail(std::uint16_t handle);
    void allocate(std::uint16_t kib);
    void free_block(std::uint16_t handle);
    void move(platform::FarPointer description);
    void lock(std::uint16_t handle);
    void unlock(std::uint16_t handle);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps() const;
    std::optional<std::uint16_t> place_for(std::uint16_t kib) const;
    void succeed();
    void fail(std::uint8_t error);

    Machine& machine_;
    std::uint16_t total_kib_;
    platform::FarPointer previous_multiplex_;
    std::map<std::uint16_t, Block> blocks_;
};

}  // namespace pc
