#pragma once
// A program the virtual PC can load by name: its image, its entry, and the
// routines that stand in its code. DOS lays the image at the program's own
// segment (the prefix segment + 10h), registers the routines at their offsets
// there while the memory is allocated (and while it is kept resident), and
// starts the entry with CS = own segment, DS = ES = the prefix segment.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "platform/hooks.h"

namespace pc {

struct ProgramDefinition {
    std::string name;                           // the file name it is run by, e.g. "QUORVEL"
    std::vector<std::uint8_t> image;            // initial bytes from offset 0 of the own segment
    std::uint16_t entry_offset = 0;             // where the entry routine stands
    std::function<void()> entry;                // the program's code; it ends through DOS
    std::vector<platform::RoutineEntry> hooks;  // interrupt handlers at offsets of its segment
    std::uint32_t minimum_bytes = 0x10000;      // memory it needs beyond the prefix
    // The most it asks for beyond the prefix (an EXE's maximum allocation); 0:
    // the whole block it loads into, as a COM program gets.
    std::uint32_t maximum_bytes = 0;
};

}  // namespace pc
