#pragma once
// A video service for a machine without a BIOS: it keeps the cursor of each
// page and records every cell function 09h writes, so a test sees each draw
// and erase exactly; teletype output (0Eh) is only counted.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace quorvel_test {

struct CellWrite {
    std::uint8_t row;
    std::uint8_t column;
    std::uint8_t character;
    std::uint8_t attribute;
};

class RecordingVideo {
  public:
    // Stands the service at `at` and points interrupt 10h there.
    RecordingVideo(pc::Machine& machine, platform::FarPointer at);
    RecordingVideo(const RecordingVideo&) = delete;
    RecordingVideo& operator=(const RecordingVideo&) = delete;

    // Cells written by function 09h since the last take_writes(), one per cell.
    std::vector<CellWrite> take_writes();
    // The characters of take_writes() as a string.
    std::string take_written_text();
    int teletype_calls = 0;
    bool record_writes = true;  // benchmarks turn the record off

  private:
    void serve();

    pc::Machine& machine_;
    std::uint16_t cursor_[8] = {};
    std::vector<CellWrite> writes_;
};

}  // namespace quorvel_test
