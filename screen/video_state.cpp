#include "screen/video_state.h"

#include "platform/vbe.h"
#include "resident/flag_byte.h"
#include "resident/own_block.h"
#include "screen/vbe_keep.h"

namespace quorvel {
namespace {

// CX of the calls: the registers, the BIOS data's video fields and the DAC;
// with 4F04h the BIOS data, the DAC and the VESA BIOS's own state. A BIOS
// may restore the registers' latches through the last byte of each plane
// (FFFFh), outside any VGA mode's picture but inside a VESA mode's.
constexpr std::uint16_t vga_states = 0x07;
constexpr std::uint16_t vbe_states = 0x0E;
constexpr std::uint8_t vga_state_function = 0x1C;

// One step on the state at the start of the keep; BX as the BIOS leaves it,
// which the size step makes the size in blocks of 64 bytes. 1Ch gives no
// other answer: a BIOS without it leaves BX the keep's offset, as a refused
// 4F04h does, which no size in the room is.
std::uint16_t state_step(Step step) {
    const bool vbe_form = vbe_mode_blanked();
    return vbe(vbe_form ? platform::vbe_video_state : platform::make_word(vga_state_function, step),
               static_cast<std::uint16_t>(own_block().plane_keep_paragraph * 16u),
               vbe_form ? vbe_states : vga_states, step);
}

}  // namespace

// The size asked again at the wake is the size at the blank: the same BIOS
// in the same mode. A BIOS may count a part block up or down, so the room
// takes one block more than the size.
void video_state(Step step) {
    if (own_block().plane_keep_paragraph != 0 &&
        static_cast<std::uint16_t>(state_step(size_step) - 1u) < video_state_blocks - 1u) {
        state_step(step);
    }
}

}  // namespace quorvel
