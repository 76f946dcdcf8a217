#pragma once
// A virtual PC with its BIOS and QUORVEL's block laid at a segment as an
// installed copy has it: the keyboard hook (and, when asked, the timer hook)
// standing at their offsets and hooked into the vector table. Keys come from
// a queue that the machine's waits take from, one key per wait. CS stays at
// the block, so the routines under test find their own block there.

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "pc/bios/bios.h"
#include "pc/machine.h"
#include "resident/resident_block.h"
#include "tests/support/block_machine.h"

namespace quorvel_test {

inline constexpr std::uint16_t block_segment = quorvel_test::default_block_segment;
inline constexpr std::uint16_t program_segment = 0x3000;
inline constexpr std::uint16_t stack_segment = quorvel_test::test_stack_segment;
inline constexpr std::uint16_t stack_top = quorvel_test::test_stack_top;

// Thrown when the machine waits for a key that the test did not give.
struct OutOfKeys : std::runtime_error {
    OutOfKeys() : std::runtime_error("the machine waited for a key the test did not give") {}
};

class KeyQueue : public pc::InputSource {
  public:
    explicit KeyQueue(pc::Bios& bios) : bios_(bios) {}
    void on_idle(pc::Machine& machine) override;
    std::deque<std::uint16_t> keys;
    int waits = 0;
    // A status poll waits once on an empty buffer; a read waits until a key
    // comes, so a few empty waits in a row mean the test gave too few keys.
    int empty_waits = 0;
    // Called at every wait before a key is taken, e.g. to look at the screen.
    std::function<void(pc::Machine&)> at_wait;

  private:
    pc::Bios& bios_;
};

class ScreenMachine : public quorvel_test::MachineOwner, public quorvel_test::BlockOnMachine {
  public:
    explicit ScreenMachine(pc::Adapter adapter = pc::Adapter::vga, bool with_timer = false);

    pc::Bios bios;
    KeyQueue input{bios};

    void type(std::initializer_list<std::uint16_t> keys);
    void type_text(const std::string& text);

    // A keyboard call of the running program, AX given; the registers back.
    platform::Registers keyboard_call(std::uint16_t ax);

    // The text of a screen row of the visible page (characters only).
    std::string row_text(std::uint8_t row, std::uint8_t from = 0, std::uint8_t count = 80) const;
    std::uint16_t video_word(std::uint16_t segment, std::uint16_t cell) const;
    void fill_video(std::uint16_t segment, std::uint16_t cells, std::uint16_t seed);
    void set_mode(std::uint8_t mode);
};

}  // namespace quorvel_test
