#include "cmdline/save_folder.h"

#include <cstddef>

#include "cmdline/exits.h"
#include "cmdline/messages.h"
#include "cmdline/options.h"
#include "platform/dos.h"
#include "resident/own_block.h"
#include "resident/transient_block.h"

namespace quorvel {
namespace {

constexpr std::uint16_t directory_attribute = 0x10;

bool save_to_disk_applies() {
    const TransientBlock& t = transient();
    if (t.first_copy_segment == 0) {
        return any_flag(own_block(), run_flag::save_to_disk);
    }
    // A second run changes the path of the copy in memory, whose mode stays.
    return run_flag::save_to_disk.in(platform::far_read8(
        platform::FarPointer::at(t.first_copy_segment, offsetof(ResidentBlock, run_flags))));
}

}  // namespace

void check_save_folder() {
    TransientBlock& t = transient();
    if ((t.changed_a & changed::file_path) == 0 || !save_to_disk_applies()) {
        return;
    }
    // The path is the folder, a "\" and the file name; the folder is asked
    // for alone, in the print buffer, which is free until the run ends.
    const std::uint8_t* path = own_block().save_file_path;
    std::uint16_t folder_end = 0;
    for (std::uint16_t i = 0; path[i] != 0; ++i) {
        if (path[i] == '\\') {
            folder_end = i;
        }
    }
    // A path made of a drive or the root ("FC:", "FC:\", "F\") names a folder
    // that is always there.
    if (folder_end == 0 || path[folder_end - 1] == ':') {
        return;
    }
    std::uint8_t* folder = t.print_buffer;
    for (std::uint16_t i = 0; i < folder_end; ++i) {
        folder[i] = path[i];
    }
    folder[folder_end] = 0;
    const platform::DosResult attributes =
        platform::dos_get_attributes(platform::code_segment(), near_offset(folder[0]));
    if (!attributes.ok || (attributes.value & directory_attribute) == 0) {
        error_exit(save_folder_message, Echo::command_line, t.file_path_end);
    }
}

}  // namespace quorvel
