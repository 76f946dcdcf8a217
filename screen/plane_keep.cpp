#include "screen/plane_keep.h"

#include "platform/cpu.h"
#include "resident/flag_byte.h"
#include "resident/own_block.h"
#include "screen/frame_buffer_keep.h"
#include "screen/vbe_keep.h"
#include "screen/xms_save.h"

namespace quorvel {
namespace {

constexpr std::uint16_t sequencer_port = 0x3C4;
constexpr std::uint16_t graphics_controller_port = 0x3CE;
constexpr std::uint8_t map_mask_index = 0x02;
constexpr std::uint8_t memory_mode_index = 0x04;
constexpr std::uint8_t read_map_index = 0x04;

constexpr std::uint8_t font_plane = 2;
constexpr std::uint8_t font_plane_bit = 1u << font_plane;
constexpr std::uint8_t all_planes = 0x0F;
// Mode 13h chains the planes; unchained, an address reaches the same offset
// of each plane, as in the 16-colour modes.
constexpr std::uint8_t chained_256_colour_mode = 0x13;
constexpr std::uint8_t memory_mode_chained = 0x0E;
constexpr std::uint8_t memory_mode_unchained = 0x06;
// Modes below 0Dh keep their pixels in planes 0 and 1 alone.
constexpr std::uint8_t first_mode_with_font_plane = 0x0D;

void set_register(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
    platform::port_out(port, index);
    platform::port_out(static_cast<std::uint16_t>(port + 1), value);
}

void set_chained(bool chained) {
    if (own_block().video_mode == chained_256_colour_mode) {
        set_register(sequencer_port, memory_mode_index,
                     chained ? memory_mode_chained : memory_mode_unchained);
    }
}

enum class Towards { keep, video };

// The first bytes of each of the font's slots, one byte at a time: a VESA
// mode shows plane 2's byte O as the frame buffer's byte 4 x O + 2, through
// bank 0 of the window or through the linear frame buffer. With SX the
// extended memory block takes the font's whole block in one move.
void move_font_plane(Towards towards) {
    const ResidentBlock& b = own_block();
    const bool in_xms = any_flag(b, state_flag::save_to_xms);
    if ((b.plane_keep_paragraph == 0 && !in_xms) || !mode_has_font_plane()) {
        return;
    }
    const bool to_keep = towards == Towards::keep;
    const bool vbe = vbe_packed_pixels();
    select_font_plane(to_keep ? FontPlaneAccess::read : FontPlaneAccess::write);
    const bool linear = b.vbe_frame_buffer != 0;
    if (in_xms) {
        move_font_plane_xms(to_keep);
    } else {
        // Behind the video state.
        platform::FarPointer keep = platform::FarPointer::at(
            static_cast<std::uint16_t>(platform::code_segment() + b.plane_keep_paragraph +
                                       video_state_paragraphs),
            0);
        for (std::uint16_t at = 0; at < font_slots * font_slot_bytes; ++at) {
            if ((at & (font_slot_bytes - 1)) >= font_bytes_kept_per_slot) {
                continue;
            }
            platform::FarPointer video = platform::FarPointer::at(
                graphics_segment, vbe ? static_cast<std::uint16_t>(4u * at + 2u) : at);
            if (linear) {
                video = frame_buffer_byte(at, to_keep);
            }
            if (to_keep) {
                platform::far_write8(keep, platform::far_read8(video));
            } else {
                platform::far_write8(video, platform::far_read8(keep));
            }
            ++keep.offset;
        }
        if (linear && !to_keep) {
            frame_buffer_byte(font_slots * font_slot_bytes, false);
        }
    }
    if (!to_keep) {
        select_all_planes();
    }
}

}  // namespace

bool mode_has_font_plane() {
    return vbe_mode_blanked() || own_block().video_mode >= first_mode_with_font_plane;
}

std::uint16_t font_block_size() {
    return vbe_packed_pixels() ? vbe_font_window_bytes : font_block_bytes;
}

// Unchained, with the font plane the one read or the only one written. A
// VESA mode's registers stay as they are: bank 0 shows the font's bytes.
void select_font_plane(FontPlaneAccess access) {
    if (vbe_packed_pixels()) {
        return;
    }
    set_chained(false);
    if (access == FontPlaneAccess::read) {
        set_register(graphics_controller_port, read_map_index, font_plane);
    } else {
        set_register(sequencer_port, map_mask_index, font_plane_bit);
    }
}

// The registers as the mode set leaves them.
void select_all_planes() {
    if (vbe_packed_pixels()) {
        return;
    }
    set_register(graphics_controller_port, read_map_index, 0);
    set_register(sequencer_port, map_mask_index, all_planes);
    set_chained(true);
}

// The text mode set that follows programs every register anew.
void keep_font_plane() {
    move_font_plane(Towards::keep);
}

// After the graphics mode set, whose registers are the mode's own.
void put_back_font_plane() {
    move_font_plane(Towards::video);
}

}  // namespace quorvel
