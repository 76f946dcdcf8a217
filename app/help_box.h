#pragma once
// The front end's help drawn over the PC's screen in a framed box of its
// own, so that no cell of the screen beneath reads as part of the help.

#include <string>
#include <vector>

#include "app/terminal_frame.h"

namespace app {

// Draws the lines (UTF-8) centred on the frame in a box with a line frame
// and a blank column inside it on either side. A frame too small for the box
// gets the box cut to its size, the frame's border still whole.
void draw_help_box(TerminalFrame& frame, const std::vector<std::string>& lines);

}  // namespace app
