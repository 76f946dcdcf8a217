#pragma once
// A small machine for the message code: the block laid at its segment with
// CS there, a timer that counts the BIOS tick words, and the recording video
// service, so a test sees each draw and erase exactly.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "resident/resident_block.h"
#include "tests/support/block_machine.h"
#include "tests/support/recording_video.h"

namespace quorvel_test {

class MessagePc : public MachineOwner, public BlockOnMachine, public RecordingVideo {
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

    // Called at every timer tick, after the tick count has moved on.
    std::function<void()> on_tick;
};

}  // namespace quorvel_test
