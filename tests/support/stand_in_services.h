#pragma once
// Small stand-ins for the BIOS and DOS services the resident core calls, for
// unit tests that must not depend on the whole virtual PC: each answers a few
// functions with values the test sets and records what it was asked. The
// real BIOS and DOS of the virtual PC are tested on their own; scenario
// tests run QUORVEL on them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "platform/registers.h"

namespace quorvel_test {

// Where the stand-ins' routines stand.
inline constexpr std::uint16_t stand_in_segment = 0xF000;

// A program end through DOS: function 4Ch or interrupt 27h. Thrown out of
// the machine like the real DOS's unwinding, caught by run_program().
struct ProgramEnd {
    enum class Kind { exit, stay_resident } kind;
    std::uint8_t exit_code = 0;
    std::uint16_t kept_bytes = 0;      // DX of INT 27h
    std::uint16_t prefix_segment = 0;  // CS of INT 27h
};

class StandInBios {
  public:
    explicit StandInBios(pc::Machine& machine);

    std::uint8_t video_mode = 3;
    std::uint8_t columns = 80;
    std::uint8_t ega_information_bl = 0x10;  // 10h: no EGA
    std::uint16_t equipment_word = 0x0021;
    std::uint32_t ticks_counted = 0;
    int user_ticks_seen = 0;                   // calls that reached the default INT 1Ch
    std::vector<std::uint16_t> video_call_ss;  // SS of each video call, to see which stack
    std::vector<std::uint16_t> video_call_sp;
    std::vector<std::uint8_t> video_call_functions;  // AH of each video call
    std::vector<std::uint16_t> video_call_flags;     // the flags each video call found

    static constexpr platform::FarPointer timer_interrupt =
        platform::FarPointer::at(stand_in_segment, 0x0008);
    static constexpr platform::FarPointer user_tick_return =
        platform::FarPointer::at(stand_in_segment, 0x001C);
    static constexpr platform::FarPointer video =
        platform::FarPointer::at(stand_in_segment, 0x0010);
    static constexpr platform::FarPointer equipment =
        platform::FarPointer::at(stand_in_segment, 0x0011);
    static constexpr platform::FarPointer keyboard =
        platform::FarPointer::at(stand_in_segment, 0x0016);

  private:
    pc::Machine& machine_;
};

class StandInDos {
  public:
    explicit StandInDos(pc::Machine& machine);

    std::uint8_t version_major = 5;
    std::uint8_t version_minor = 0;
    std::uint8_t hour = 12, minute = 0, second = 0, hundredths = 0;
    std::uint16_t year = 1989;
    std::uint8_t month = 1, day = 5;
    platform::FarPointer indos_address = platform::FarPointer::at(0x0070, 0x0123);

    std::string printed;                    // everything written through 09h
    std::vector<std::uint8_t> functions;    // AH of every call, in order
    std::vector<std::uint16_t> freed;       // ES of every 49h
    std::vector<std::uint8_t> vectors_set;  // AL of every 25h, in order
    platform::Registers last_call;          // the registers of the last call, as DOS got them

    static constexpr platform::FarPointer dispatcher =
        platform::FarPointer::at(stand_in_segment, 0x0021);
    static constexpr platform::FarPointer stay_resident =
        platform::FarPointer::at(stand_in_segment, 0x0027);

  private:
    void dispatch();
    pc::Machine& machine_;
};

}  // namespace quorvel_test
