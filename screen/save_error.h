#pragma once
// A failed save or restore of the screen area, said on the top row: the
// message, a beep and a key wait. The disk save code and the extended memory
// save code report their failures through it. The two never stand in the
// save area together, so each keeps a copy of its own (internal linkage),
// and the resident code keeps none.

#include <cstdint>

#include "message/text_output.h"
#include "screen/key_read.h"

namespace quorvel {
namespace {

// Always false, the result of the save or restore that failed.
inline bool report_save_error(const std::uint8_t* message) {
    display_on();
    put_text(message);
    chirp();
    read_key();
    return false;
}

}  // namespace
}  // namespace quorvel
