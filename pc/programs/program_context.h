#pragma once
// What a small program of the virtual PC has: its prefix and own segment,
// and calls to DOS and the BIOS through the interrupt vectors, with its
// buffers in its own segment of machine memory, as a real program's are.

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "platform/registers.h"

namespace pc {

class ProgramContext {
  public:
    // Buffers in the own segment.
    static constexpr std::uint16_t line_buffer = 0x0000;  // DOS 0Ah buffer, 130 bytes
    static constexpr std::uint16_t path_a = 0x0100;
    static constexpr std::uint16_t path_b = 0x0180;
    static constexpr std::uint16_t search_block = 0x0200;  // the program's disk transfer area
    static constexpr std::uint16_t exec_block = 0x0240;
    static constexpr std::uint16_t exec_tail = 0x0260;
    static constexpr std::uint16_t text_buffer = 0x0400;
    static constexpr std::uint16_t text_buffer_size = 0x0800;
    static constexpr std::uint16_t io_buffer = 0x1000;
    static constexpr std::uint16_t io_buffer_size = 0x1000;
    static constexpr std::uint16_t stack_top = 0x3000;  // for a program that moves its stack here
    static constexpr std::uint32_t memory_bytes = 0x3000;  // what these programs need

    // At the entry: CS is the own segment and DS the prefix.
    explicit ProgramContext(Machine& machine);

    Machine& machine() { return machine_; }
    std::uint16_t psp() const { return psp_; }
    std::uint16_t own_segment() const { return own_; }

    // INT n with the registers given; the live registers come back as they were.
    platform::Registers call(std::uint8_t number, platform::Registers regs);
    platform::Registers dos(platform::Registers regs) { return call(0x21, regs); }

    // The command tail from the prefix, without the CR.
    std::string command_tail() const;

    // Text to standard output (DOS 40h, handle 1), in pieces that fit the buffer.
    void print(std::string_view text);
    // A line through DOS 0Ah; the CR echo is followed by a line feed.
    std::string read_line(std::uint8_t max_length = 127);
    // DOS 01h-style wait for a key that does not echo: DOS 08h.
    std::uint8_t read_character();
    // The BIOS keyboard: 00h/10h read, 01h/11h status.
    std::uint16_t bios_read_key(std::uint8_t function);
    bool bios_key_ready(std::uint8_t function, std::uint16_t* key = nullptr);
    // Whether the BIOS buffer holds a key, from the data area: no call, so
    // no time passes as it does while a program polls an empty buffer.
    bool key_in_buffer() const;
    // Lets time pass until a key is in the BIOS buffer or the input source
    // has had its turn, unless time ran since `ticks_before_poll` already:
    // what a program's polling loop spends between two polls.
    void idle(std::uint64_t ticks_before_poll);

    // Writes a zero-terminated string into the own segment.
    void put_string(std::uint16_t offset, std::string_view text);
    std::string get_string(std::uint16_t offset, std::size_t limit = 128) const;

    // Keeps only the memory these programs need (the stack moved into it
    // first), so that a program can load another.
    void keep_only_own_memory();

    [[noreturn]] void exit(std::uint8_t code);

  private:
    Machine& machine_;
    std::uint16_t psp_;
    std::uint16_t own_;
};

}  // namespace pc
