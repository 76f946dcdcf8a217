#pragma once
// The host terminal in raw mode: keys arrive byte by byte and unprocessed
// (Ctrl-C and Ctrl-Z are keys of the PC), the PC is drawn on the alternate
// screen, and the terminal is put back as it was on exit, on every signal
// that ends the program, and when the owner is destroyed after a fault.
// A stop from job control (SIGTSTP, SIGTTIN, SIGTTOU) gives the terminal
// back while the program is stopped; once continued it is taken again and
// redrawn. With mouse reports on, the terminal reports the mouse while the
// program has it, and never once it is given back.

#include <chrono>
#include <string>
#include <string_view>

#include "app/terminal_io.h"

namespace app {

enum class MouseReports { off, on };

class Terminal : public TerminalIo {
  public:
    // Takes over standard input and output. Throws std::runtime_error when
    // standard input is not a terminal.
    explicit Terminal(MouseReports mouse = MouseReports::off);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void write(std::string_view bytes) override;
    // A signal (a resize, a continue) also ends the wait early.
    std::string read(std::chrono::milliseconds timeout) override;
    bool input_closed() const override { return input_closed_; }
    TerminalSize size() const override;
    // Also takes the terminal again after the program was stopped.
    bool take_redraw_needed() override;

    // Puts the terminal back; safe to call more than once.
    void restore();

  private:
    bool active_ = false;
    bool input_closed_ = false;
};

}  // namespace app
