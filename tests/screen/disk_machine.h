#pragma once
// The virtual PC's BIOS and DOS with drive C: on a fresh host folder, and a
// test program that carries QUORVEL's image: its entry lays the block out as
// an installed copy has it (keyboard and DOS-call hooks in the vector table,
// the InDOS address known), runs the test's steps as the running program,
// puts the vectors back and exits. The hook's DOS calls then happen in that
// program's context, with its handle table and current directory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "resident/resident_block.h"
#include "tests/screen/screen_machine.h"

namespace quorvel_test {

class DiskMachine {
  public:
    explicit DiskMachine(pc::Adapter adapter = pc::Adapter::vga);
    ~DiskMachine();

    pc::Machine machine;
    pc::Bios bios;
    pc::Dos dos{machine};
    KeyQueue input{bios};
    std::filesystem::path folder;

    // Runs `steps` inside the test program, with the block set up for disk mode.
    pc::ExecResult run(const std::function<void(quorvel::ResidentBlock&)>& steps);

    void type(std::initializer_list<std::uint16_t> keys);
    std::string row_text(std::uint8_t row, std::uint8_t from = 0, std::uint8_t count = 80) const;
    std::uint16_t video_word(std::uint16_t cell) const;
    void fill_video(std::uint16_t cells, std::uint16_t seed);

    // A keyboard call of the running program, AX given; the registers back.
    platform::Registers keyboard_call(std::uint16_t ax);
    // A DOS call of the running program.
    platform::Registers dos_call(platform::Registers r);
    // Writes a zero-terminated text into the program's segment at `offset`.
    void put_string(std::uint16_t offset, const std::string& text);
    std::uint16_t program_segment() const { return program_segment_; }

  private:
    std::uint16_t program_segment_ = 0;
};

}  // namespace quorvel_test
