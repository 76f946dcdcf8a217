#include "resident/transient_text.h"

#include "platform/dos.h"
#include "resident/own_block.h"

namespace quorvel {

void print_text(const char* text) {
    TransientBlock& t = transient();
    std::uint16_t i = 0;
    // The buffer always ends with "$", however long the text.
    while (i + 1 < print_buffer_size && text[i] != '$' && text[i] != '\0') {
        t.print_buffer[i] = static_cast<std::uint8_t>(text[i]);
        ++i;
    }
    t.print_buffer[i] = '$';
    platform::dos_print(platform::code_segment(), near_offset(t.print_buffer[0]));
}

}  // namespace quorvel
