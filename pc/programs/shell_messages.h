#pragma once
// Messages that several of the shell's commands give alike.

#include <string>

#include "pc/dos/dos_error.h"

namespace pc {

inline std::string message_of_missing(DosError error) {
    return error == DosError::path_not_found ? "Path not found\r\n" : "File not found\r\n";
}

}  // namespace pc
