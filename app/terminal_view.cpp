/*
 * Fits a window onto a screen frame that may be larger than the terminal, then cuts the frame down
 * to it. ViewFollower::place() settles the window's size and the status row first, because
 * follow() needs that size to scroll; cut_view() then takes the resulting ViewPlace. The follower
 * remembers its corner from one call to the next, which is what keeps the view still while the
 * cursor stays inside it. A place belongs to the frame it was worked out from, since cut_view()
 * indexes the cells with it.
 */
#include "app/terminal_view.h"

#include <algorithm>
#include <utility>

namespace app {

namespace {

// The first of `shown` lines out of `total`, moved from `first` as little as
// keeps `cursor` among them.
int follow(int first, int shown, int total, int cursor, bool cursor_known) {
    if (cursor_known) {
        if (cursor < first) {
            first = cursor;
        } else if (cursor >= first + shown) {
            first = cursor - shown + 1;
        }
    }
    // Also pulls a remembered position back when the frame has shrunk or the terminal has grown.
    return std::clamp(first, 0, std::max(0, total - shown));
}

}  // namespace

bool terminal_smaller_than(const TerminalFrame& frame, int terminal_columns, int terminal_rows) {
    return frame.rows > terminal_rows || frame.columns > terminal_columns;
}

ViewPlace ViewFollower::place(const TerminalFrame& frame, int terminal_columns, int terminal_rows,
                              bool status_wanted, std::optional<ViewFocus> focus) {
    ViewPlace p;
    const bool status_below = frame.rows < terminal_rows;
    const bool status_shown = status_below || (status_wanted && terminal_rows > 0);
    // The status line costs a row of the screen when none is free below: 25 rows on a 25-row
    // terminal leave 24, and it goes on row 24, counted from 0.
    const int room = status_shown && !status_below ? terminal_rows - 1 : terminal_rows;
    p.rows = std::clamp(frame.rows, 0, std::max(0, room));
    p.columns = std::clamp(frame.columns, 0, std::max(0, terminal_columns));
    p.status_row = !status_shown ? -1 : (status_below ? frame.rows : terminal_rows - 1);
    const bool known = focus.has_value() || frame.cursor_visible;
    const int row = focus ? focus->row : frame.cursor_row;
    const int column = focus ? focus->column : frame.cursor_column;
    top_ = follow(top_, p.rows, frame.rows, row, known);
    left_ = follow(left_, p.columns, frame.columns, column, known);
    p.top = top_;
    p.left = left_;
    return p;
}

TerminalFrame cut_view(TerminalFrame frame, const ViewPlace& place) {
    if (place.top == 0 && place.left == 0 && place.rows == frame.rows &&
        place.columns == frame.columns) {
        return frame;
    }
    TerminalFrame view;
    view.rows = place.rows;
    view.columns = place.columns;
    view.cells.reserve(static_cast<std::size_t>(view.rows * view.columns));
    for (int row = 0; row < view.rows; ++row) {
        const auto begin =
            frame.cells.begin() +
            static_cast<std::ptrdiff_t>((place.top + row) * frame.columns + place.left);
        view.cells.insert(view.cells.end(), begin, begin + view.columns);
    }
    view.cursor_row = frame.cursor_row - place.top;
    view.cursor_column = frame.cursor_column - place.left;
    view.cursor_visible = frame.cursor_visible && view.cursor_row >= 0 &&
                          view.cursor_row < view.rows && view.cursor_column >= 0 &&
                          view.cursor_column < view.columns;
    return view;
}

}  // namespace app
