#pragma once
// A bare machine for the command line: QUORVEL's image at a segment (prefix
// 10h paragraphs below), optionally a resident copy at another segment, and
// small stand-in BIOS and DOS services that keep apart what goes to the
// screen through the BIOS (teletype) and what goes to standard output
// (DOS 09h). The screen is a grid of cells kept by the stand-in video.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "resident/resident_block.h"
#include "resident/transient_block.h"
#include "tests/support/block_machine.h"

namespace quorvel_test {

inline constexpr std::uint16_t own_segment = quorvel_test::default_block_segment;
inline constexpr std::uint16_t resident_segment = 0x3010;

struct RunEnd {
    // `returned`: the program came back, which no end of QUORVEL does.
    enum class Kind { exit, installed, returned } kind = Kind::exit;
    int exit_code = -1;
};

// Thrown when the program asks for a key the test did not give.
struct KeysRanOut {};

class CmdlineMachine : public quorvel_test::MachineOwner, public quorvel_test::BlockOnMachine {
  public:
    CmdlineMachine();

    // What the stand-ins saw.
    std::string teletype;                      // every character through video function 0Eh
    std::vector<std::uint16_t> teletype_bx;    // page (high) and colour (low) of each
    std::string printed;                       // standard output
    std::vector<std::uint16_t> key_functions;  // AX of every keyboard read
    std::vector<std::uint8_t> modes_set;

    // What the stand-ins answer.
    std::deque<std::uint16_t> keys;
    std::uint8_t video_mode = 3;
    std::uint8_t columns = 80;
    std::uint8_t page = 0;
    void set_scroll_lock(bool on);

    // The stand-in screen: 64 rows of 80 cells.
    static constexpr int rows = 64;
    std::uint16_t cell(int row, int column) const { return screen_[row][column]; }
    std::string row_text(int row, int column, int count) const;
    int cursor_row = 0, cursor_column = 0;

    // A resident copy laid from the same image, found by this run.
    void make_resident_copy();
    quorvel::ResidentBlock& resident();
    std::vector<std::uint8_t> resident_bytes() const;

    RunEnd run(const std::function<void()>& program);
    // Sets the tail and scans it from its first byte above 20h.
    RunEnd scan(std::string_view tail);

  private:
    void video();
    void keyboard();
    void dos();
    void time_of_day();
    void equipment();
    void stay_resident();

    std::uint16_t screen_[rows][80] = {};
};

}  // namespace quorvel_test
