/*
 * Turns the display on first so the message can be seen until a key comes.
 */
#include "screen/save_error.h"

#include "message/text_output.h"
#include "screen/key_read.h"

namespace quorvel {

bool report_save_error(const std::uint8_t* message) {
    display_on();
    put_text(message);
    chirp();
    read_key();
    return false;
}

}  // namespace quorvel
