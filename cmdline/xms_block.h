#pragma once
// Option SX at installation: the extended memory block that will hold the
// screen area, taken from the driver before anything is installed.

namespace quorvel {

// Fills xms_entry and xms_handle and lays the extended memory save code into
// the save area, or ends the run with exit code 1 when there is no driver or
// no block of the area's size.
void take_xms_block();

}  // namespace quorvel
