#pragma once
// A small machine for the message code: the block laid at its segment with
// CS there, a timer that counts the BIOS tick words, and a video service that
// records every cell written, so a test sees each draw and erase exactly.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "resident/resident_block.h"
#include "tests/support/block_machine.h"

namespace quorvel_test {

struct CellWrite {
    std::uint8_t row;
    std::uint8_t column;
    std::uint8_t character;
    std::uint8_t attribute;
};

class MessagePc : public MachineOwner, public BlockOnMachine {
  public:
    static constexpr std::uint16_t block_segment = 0x2000;
    static constexpr std::uint16_t bios_segment = 0xF000;

    MessagePc();
    MessagePc(const MessagePc&) = delete;
    MessagePc& operator=(const MessagePc&) = delete;

    void set_template(const char* text);
    void set_clock(std::uint8_t hour, std::uint8_t minute);
    void set_ticks(std::uint32_t count);
    std::uint32_t ticks() const;

    // Cells written by function 09h since the last take_writes(), one per cell.
    std::vector<CellWrite> take_writes();
    // The characters of take_writes() as a string.
    std::string take_written_text();
    int teletype_calls = 0;
    bool record_writes = true;  // benchmarks turn the record off
    // Called at every timer tick, after the tick count has moved on.
    std::function<void()> on_tick;

  private:
    void video_service();
    std::uint16_t cursor_[8] = {};
    std::vector<CellWrite> writes_;
};

}  // namespace quorvel_test
