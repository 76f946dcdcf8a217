#include "screen/password_entry.h"

#include "message/text_output.h"
#include "resident/own_block.h"
#include "screen/key_read.h"
#include "screen/menu.h"
#include "screen/password.h"

namespace quorvel {
namespace {

constexpr std::uint8_t entry_size = 20;
constexpr std::uint8_t enter = 0x0D;
constexpr std::uint8_t backspace = 0x08;

void clear_entry() {
    volatile std::uint8_t* entry = own_block().line_save;
    for (std::uint8_t i = 0; i < entry_size; ++i) {
        entry[i] = 0;
    }
}

}  // namespace

bool password_entry_matches() {
    ResidentBlock& b = own_block();
    std::uint8_t length = 0;
    bool starting = true;
    for (;;) {
        if (starting) {
            chirp();
            clear_entry();
            length = 0;
            starting = false;
        }
        // An entry left alone for a minute is given up, as a wrong one is.
        if (!wait_for_key(ticks_per_minute)) {
            clear_entry();
            return false;
        }
        const std::uint8_t character = platform::Registers::low(read_key());
        if (character == 0) {
            continue;
        }
        if (character == enter) {
            break;
        }
        // A password can hold neither: the command line's editor takes both
        // before W sees them. Backspace takes back the last character, Esc
        // starts the entry again, with its chirp.
        if (character == backspace) {
            if (length != 0) {
                b.line_save[--length] = 0;
            }
            continue;
        }
        if (character == escape_character) {
            starting = true;
            continue;
        }
        if (length == entry_size) {
            starting = true;  // this character is dropped with the rest
            continue;
        }
        b.line_save[length++] = character;
    }
    const bool matches = password_matches(b.password, b.line_save, length);
    clear_entry();
    return matches;
}

}  // namespace quorvel
