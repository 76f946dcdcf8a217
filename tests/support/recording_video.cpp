/*
 * Serves interrupt 10h from host code, keeping a cursor for each page and a list of written cells
 * that a test takes and thereby empties.
 */
#include "tests/support/recording_video.h"

namespace quorvel_test {

RecordingVideo::RecordingVideo(pc::Machine& machine, platform::FarPointer at) : machine_(machine) {
    machine_.register_routine(
        at, [this] { serve(); }, "recording INT 10h");
    machine_.set_vector(0x10, at);
}

std::vector<CellWrite> RecordingVideo::take_writes() {
    std::vector<CellWrite> out;
    out.swap(writes_);
    return out;
}

std::string RecordingVideo::take_written_text() {
    std::string text;
    for (const CellWrite& w : take_writes()) {
        text.push_back(static_cast<char>(w.character));
    }
    return text;
}

void RecordingVideo::serve() {
    platform::Registers& r = machine_.cpu;
    // The mask keeps the page within the eight cursors.
    const std::uint8_t page = r.bh() & 7;
    switch (r.ah()) {
        case 0x02:
            cursor_[page] = r.dx;
            break;
        case 0x03:
            r.dx = cursor_[page];
            break;
        case 0x09: {
            const std::uint8_t row = platform::Registers::high(cursor_[page]);
            const std::uint8_t column = platform::Registers::low(cursor_[page]);
            // CX cells are recorded from the cursor, which does not move. There is no wrap: from
            // column 250 a count of 10 gives six cells, up to column 255.
            for (std::uint16_t i = 0; record_writes && i < r.cx && column + i < 256; ++i) {
                writes_.push_back(
                    CellWrite{row, static_cast<std::uint8_t>(column + i), r.al(), r.bl()});
            }
            break;
        }
        case 0x0E:
            ++teletype_calls;
            break;
        default:
            break;
    }
    machine_.return_from_interrupt();
}

}  // namespace quorvel_test
