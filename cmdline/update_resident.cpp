#include "cmdline/update_resident.h"

#include "cmdline/exits.h"

namespace quorvel {

void update_resident_copy() {
    error_exit(
        "There is already a first copy in memory and this second\r\n"
        "copy has no parameter to change anything there.\r\n$",
        Echo::none, 0);
}

}  // namespace quorvel
