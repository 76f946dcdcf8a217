#pragma once
// A failed save or restore of the screen area, said on the top row: the
// message, a beep and a key wait. The disk save and the extended memory
// save report their failures through it.

#include <cstdint>

namespace quorvel {

// Always false, the result of the save or restore that failed.
bool report_save_error(const std::uint8_t* message);

}  // namespace quorvel
