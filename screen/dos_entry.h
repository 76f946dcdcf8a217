#pragma once
// Whether the keyboard call in progress may call DOS. A keyboard call can
// come from inside DOS (a program reading standard input, the console read
// itself); DOS may then be entered again only from one of its console
// functions, which run on a stack of their own.

#include <cstdint>

#include "resident/own_block.h"

namespace quorvel {

// True when InDOS is 0, or 1 with a console function (01h to 0Ch) as the
// DOS call in progress, and DOS is not handling a critical error. Without a known InDOS address (no
// DOS seen yet) nothing is in progress. Only disk mode asks, so the real
// PC's build keeps it with the disk save code, in disk mode's save area.
bool dos_may_be_entered();

// Whether the work on hand needs DOS: only the disk save and restore do.
inline bool disk_work_allowed() {
    return !any_flag(own_block(), run_flag::save_to_disk) || dos_may_be_entered();
}

}  // namespace quorvel
