#pragma once
// The six disk messages stand at the end of the disk save area, behind the
// disk save routines, where they stay resident with them in disk mode.

#include <cstdint>

#include "resident/resident_block.h"

namespace quorvel {

inline constexpr std::uint16_t disk_message_full = 0;
inline constexpr std::uint16_t disk_message_file_not_found = 1;
inline constexpr std::uint16_t disk_message_path_not_found = 2;
inline constexpr std::uint16_t disk_message_no_handles = 3;
inline constexpr std::uint16_t disk_message_access_denied = 4;
inline constexpr std::uint16_t disk_message_unexpected = 5;
inline constexpr std::uint16_t disk_message_count = 6;

inline constexpr const char* disk_message_texts[disk_message_count] = {
    "Not enough space on disk to save screen.  Any key continues.",
    "File name cannot be found.  Any key to continue.",
    "Path name does not exist.  Any key to continue.",
    "Not enough handles.  Any key to continue.",
    "Access to file denied.  Any key to continue.",
    "  Unexpected error encountered.  Any key to continue.",
};

constexpr std::uint16_t disk_text_length(const char* text) {
    std::uint16_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// Offset of message `index` from the start of the messages, each with its zero.
constexpr std::uint16_t disk_message_offset(std::uint16_t index) {
    std::uint16_t offset = 0;
    for (std::uint16_t i = 0; i < index; ++i) {
        offset = static_cast<std::uint16_t>(offset + disk_text_length(disk_message_texts[i]) + 1);
    }
    return offset;
}

inline constexpr std::uint16_t disk_messages_size = disk_message_offset(disk_message_count);
inline constexpr std::uint16_t disk_messages_offset =
    save_area_offset + disk_save_area_size - disk_messages_size;
static_assert(disk_messages_size < disk_save_area_size / 4);

// Lays the messages into a program image (offset 0 = the own segment).
void lay_out_disk_messages(std::uint8_t* image);

}  // namespace quorvel
