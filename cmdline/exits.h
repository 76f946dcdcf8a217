#pragma once
// Every run that does not stay resident ends here. Texts end with "$".

#include <cstdint>

namespace quorvel {

enum class Echo : std::uint8_t { none, command_line };

void print_message(const char* text);
[[noreturn]] void message_exit(const char* text);
[[noreturn]] void silent_exit();
// With Echo::command_line the tail is echoed through the BIOS up to
// `error_point` (an offset into the prefix: bytes from 81h up to it).
[[noreturn]] void error_exit(const char* text, Echo echo, std::uint16_t error_point);
[[noreturn]] void show_help();

}  // namespace quorvel
