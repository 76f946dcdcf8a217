#include "cmdline/exits.h"

#include "cmdline/scanner_parts.h"
#include "cmdline/tail.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "resident/own_block.h"
#include "resident/transient_text.h"

namespace quorvel {

namespace {

constexpr std::uint8_t exit_ok = 0;
constexpr std::uint8_t exit_error = 1;

void teletype(std::uint8_t character) {
    platform::bios_teletype(character, 0, 0);
}

// The tail from its first byte up to the one before the error point, through
// the BIOS so that it shows even when standard output goes to a file. The
// words of W show as stars.
void echo_command_line(std::uint16_t error_point) {
    for (std::uint16_t at = tail_start; at < error_point && at < prefix_size; ++at) {
        teletype(hidden_in_echo(at) ? std::uint8_t{'*'} : tail_byte(at));
    }
    teletype(carriage_return);
    teletype(line_feed);
}

}  // namespace

void print_message(const char* text) {
    print_text(text);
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
        echo_command_line(error_point);
    }
    print_message(text);
    platform::dos_exit(exit_error);
}

}  // namespace quorvel
