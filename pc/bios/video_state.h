#pragma once
// The video state that INT 10h keeps in a caller's buffer: the VGA BIOS's
// function 1Ch (AL = 00h its size in blocks of 64 bytes, 01h save, 02h
// restore, at ES:BX) over the first three parts, and the VBE's 4F04h (the
// same steps in DL) over all four, as CX selects them.

#include <cstdint>

#include "pc/machine.h"
#include "platform/far_pointer.h"

namespace pc {

class Video;

namespace video_state {
inline constexpr std::uint16_t hardware = 0x01;  // the VGA's registers
inline constexpr std::uint16_t bios_data = 0x02;
inline constexpr std::uint16_t dac = 0x04;
inline constexpr std::uint16_t extended = 0x08;  // the VBE mode and its bank
inline constexpr std::uint16_t vga = 0x07;       // what function 1Ch keeps
inline constexpr std::uint16_t all = 0x0F;
}  // namespace video_state

// For parts that name at least one part, and no other bits.
std::uint16_t video_state_blocks(std::uint16_t parts);
void save_video_state(Machine& machine, const Video& video, std::uint16_t parts,
                      platform::FarPointer buffer);
// False when the extended part names no mode: then nothing is restored.
bool restore_video_state(Machine& machine, Video& video, std::uint16_t parts,
                         platform::FarPointer buffer);

}  // namespace pc
