#pragma once
// What the interactive front end needs of a terminal; the real one is
// Terminal, tests and benchmarks give their own.

#include <chrono>
#include <string>
#include <string_view>

namespace app {

struct TerminalSize {
    int columns = 80;
    int rows = 25;
};

class TerminalIo {
  public:
    virtual ~TerminalIo() = default;
    virtual void write(std::string_view bytes) = 0;
    // Waits at most `timeout` for input; the bytes read, empty on timeout.
    virtual std::string read(std::chrono::milliseconds timeout) = 0;
    virtual bool input_closed() const = 0;
    virtual TerminalSize size() const = 0;
    // True once after the terminal was resized or given back to the program
    // (after a stop): what it shows must be drawn again.
    virtual bool take_redraw_needed() = 0;
};

}  // namespace app
