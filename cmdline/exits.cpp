#include "cmdline/exits.h"

#include "platform/bios.h"
#include "platform/dos.h"
#include "resident/own_block.h"

namespace quorvel {

namespace {

constexpr std::uint16_t tail_start = 0x81;
constexpr std::uint8_t exit_ok = 0;
constexpr std::uint8_t exit_error = 1;

}  // namespace

void print_message(const char* text) {
    TransientBlock& t = transient();
    std::uint16_t i = 0;
    // The buffer always ends with "$", whatever the text.
    while (i + 1 < print_buffer_size && text[i] != '$' && text[i] != '\0') {
        t.print_buffer[i] = static_cast<std::uint8_t>(text[i]);
        ++i;
    }
    t.print_buffer[i] = '$';
    platform::dos_print(platform::code_segment(), near_offset(t.print_buffer[0]));
}

void message_exit(const char* text) {
    print_message(text);
    platform::dos_exit(exit_ok);
}

void silent_exit() {
    platform::dos_exit(exit_ok);
}

void error_exit(const char* text, Echo echo, std::uint16_t error_point) {
    if (echo == Echo::command_line) {
        const std::uint16_t psp = static_cast<std::uint16_t>(platform::code_segment() - 0x10);
        for (std::uint16_t at = tail_start; at < error_point && at < 0x100; ++at) {
            platform::bios_teletype(platform::far_read8(psp, at), 0, 0);
        }
        platform::bios_teletype('\r', 0, 0);
        platform::bios_teletype('\n', 0, 0);
    }
    print_message(text);
    platform::dos_exit(exit_error);
}

void show_help() {
    message_exit("QUORVEL help\r\n$");
}

}  // namespace quorvel
