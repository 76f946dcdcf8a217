#pragma once
// Variables of the transient part: they live in the program image after the
// save area and the 16 kept bytes, so they are gone (freed and poisoned) once
// the program stays resident.

#include <cstddef>
#include <cstdint>

#include "resident/resident_block.h"

namespace quorvel {

inline constexpr std::uint16_t print_buffer_size = 4096;

#pragma pack(push, 1)
struct TransientBlock {
    std::uint16_t first_copy_segment;
    std::uint16_t changed_a;
    std::uint16_t changed_b;
    std::uint8_t finder_mode;
    std::uint8_t picker_saved_mode;
    // Where the F option's path ends on the line, for the echo of an error
    // found after the scan.
    std::uint16_t file_path_end;
    std::uint8_t keep_low;  // option L: the kept part stays in conventional memory
    // Set once the installation starts to release the environment and set
    // the hooks: from then on a Ctrl-Break cannot stop it.
    std::uint8_t hooks_going_in;
    std::uint8_t reserved[4];
    // Texts printed through DOS function 09h are laid out here first.
    std::uint8_t print_buffer[print_buffer_size];
};
#pragma pack(pop)

inline constexpr std::uint16_t transient_offset =
    save_area_offset + disk_save_area_size + bytes_kept_beyond_save_area;

inline constexpr std::size_t program_image_size = transient_offset + sizeof(TransientBlock);
static_assert(program_image_size < 0x10000);

// The handler of Ctrl-Break during the installation (cmdline/break_handler.h)
// stands right behind the image.
inline constexpr std::uint16_t break_handler_offset = program_image_size;

// The transient part's stack, right above its code and variables: what DOS
// must give beyond them for the program to start. The deepest command-line
// path uses under 300 bytes of it (tests/realpc/transient_stack_test.cpp);
// the rest is room for the resident copy's own work (its handlers run on the
// stack they find when SS is their segment) and the BIOS's interrupts.
inline constexpr std::uint16_t transient_stack_size = 768;

}  // namespace quorvel
