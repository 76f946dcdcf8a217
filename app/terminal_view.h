#pragma once
// Which part of the PC's screen the terminal shows, and where the status
// line goes. A terminal with room for the whole screen and a row below it
// shows both. A smaller one shows the part around the PC's cursor, so that
// the line being typed on is always in view, and the status line gives way:
// it takes the last row only while the front end asks for it.

#include <optional>

#include "app/terminal_frame.h"

namespace app {

struct ViewPlace {
    int top = 0;  // the frame's first row and column shown
    int left = 0;
    int rows = 0;  // how many of them
    int columns = 0;
    int status_row = -1;  // the terminal row of the status line; -1: none

    bool operator==(const ViewPlace&) const = default;
};

// A cell the view keeps in sight instead of the cursor: the moving message
// on a blank screen, where no cursor is shown.
struct ViewFocus {
    int row = 0;
    int column = 0;
};

// Whether the terminal is smaller than the frame, rows or columns.
bool terminal_smaller_than(const TerminalFrame& frame, int terminal_columns, int terminal_rows);

class ViewFollower {
  public:
    // Where the view stands for this frame. `status_wanted` asks for the
    // status line where it does not fit below the screen. The view moves
    // only as far as the cursor (or the focus, when given) needs; without
    // either it stays.
    ViewPlace place(const TerminalFrame& frame, int terminal_columns, int terminal_rows,
                    bool status_wanted, std::optional<ViewFocus> focus = std::nullopt);

  private:
    int top_ = 0;
    int left_ = 0;
};

// The part of the frame the place shows, with the cursor where it falls in
// it (hidden when it falls outside).
TerminalFrame cut_view(TerminalFrame frame, const ViewPlace& place);

}  // namespace app
