#include "screen/key_read.h"

#include "resident/own_block.h"

namespace quorvel {

std::uint16_t read_key() {
    ResidentBlock& b = own_block();
    platform::Registers r;
    r.ax = b.key_read_function;
    platform::call_as_interrupt(b.hook_table.prev_int16, r);
    b.last_key = r.ax;
    return r.ax;
}

void display_off() {}
void display_on() {}

}  // namespace quorvel
