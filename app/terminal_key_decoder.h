#pragma once
// Turns the bytes a terminal sends into keys for the virtual PC, without a
// terminal: a state machine fed with whatever read() returned.
//
// The terminal's cursor and edit keys are the PC keyboard's separate grey
// block ("GreyLeft", "GreyDel"), as on the keyboards people type on, with
// or without Shift, Ctrl and Alt.
//
// An Esc byte may start a sequence (arrows, function keys) or stand for Alt
// with the next key, or be the Esc key itself. The decoder holds it back
// until the rest arrives; when nothing follows within `escape_wait` the front
// end calls `timeout()` and the lone Esc comes out as the Esc key.
//
// The terminal's mouse reports (xterm's SGR form, ESC [ < B ; X ; Y M or m)
// are no keys: they come out apart, as where the mouse is and which of its
// buttons are held, which the decoder keeps track of from press to release.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/pc_key.h"

namespace app {

struct MouseReport {
    int column = 0;  // the terminal's cell, from 0
    int row = 0;
    std::uint16_t buttons = 0;  // as a PC mouse driver has them: 1 left, 2 right, 4 middle

    bool operator==(const MouseReport&) const = default;
};

class TerminalKeyDecoder {
  public:
    static constexpr std::chrono::milliseconds escape_wait{40};

    // Decodes as many keys as the bytes complete; holds back an unfinished
    // sequence.
    std::vector<PcKey> feed(std::string_view bytes);

    // True while bytes are held back waiting for the rest of a sequence.
    bool waiting() const { return !pending_.empty(); }

    // Nothing came within the wait: what is held back is taken as typed.
    std::vector<PcKey> timeout();

    // The mouse reports decoded since the last call, oldest first.
    std::vector<MouseReport> take_mouse_reports();

  private:
    void note_mouse_report(std::string_view params, bool released);

    std::string pending_;
    std::vector<MouseReport> mouse_reports_;
    std::uint16_t mouse_buttons_ = 0;
};

}  // namespace app
