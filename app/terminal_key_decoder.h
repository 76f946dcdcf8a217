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

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/pc_key.h"

namespace app {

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

  private:
    std::string pending_;
};

}  // namespace app
