#pragma once
// The extended memory save code (SX) runs in the save area, where the other
// modes keep the disk save code or the saved cells. A real build carries it
// behind its transient part and lays it in place at installation; the
// virtual PC runs it natively and has nothing to lay.

namespace platform {

void lay_out_xms_save_code();

}  // namespace platform
