#pragma once
// The error codes DOS returns in AX with the carry flag set.

#include <cstdint>

namespace pc {

enum class DosError : std::uint16_t {
    none = 0,
    invalid_function = 1,
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,
    invalid_handle = 6,
    arena_trashed = 7,
    not_enough_memory = 8,
    invalid_block = 9,
    bad_environment = 10,
    bad_format = 11,
    invalid_access = 12,
    invalid_drive = 15,
    remove_current_directory = 16,
    not_same_device = 17,
    no_more_files = 18,
    general_failure = 31,
    failed_on_critical_error = 83,  // the critical-error handler answered Fail
};

inline constexpr std::uint16_t code(DosError e) {
    return static_cast<std::uint16_t>(e);
}

}  // namespace pc
