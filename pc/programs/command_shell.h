#pragma once
// The command shell: a prompt with the current drive and directory, a line
// read through DOS 0Ah, built-in commands (CLS, DIR, CD, MD, RD, TYPE, DEL,
// REN, COPY, ECHO, SET, MEM, VER, DATE, TIME, MODE, ERRORLEVEL, EXIT), and
// any other name run as a program with the rest of the line as its command
// tail. ">" and ">>" send
// standard output to a file, "<" takes standard input from one.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/programs/program_context.h"

namespace pc {

class CommandShell {
  public:
    explicit CommandShell(ProgramContext& context) : context_(context) {}

    // Runs until EXIT.
    [[noreturn]] void run();
    // One command line, as typed.
    void execute_line(const std::string& line);

  private:
    struct Redirection {
        std::string output;
        bool append = false;
        std::string input;
        bool bad = false;
    };

    std::string prompt();
    void run_command(const std::string& command, const std::string& arguments,
                     const std::string& tail);
    bool run_builtin(const std::string& command, const std::string& arguments);
    void run_program(const std::string& command, const std::string& tail);
    bool apply_redirection(const Redirection& r, std::uint16_t& saved_output,
                           std::uint16_t& saved_input);
    void undo_redirection(std::uint16_t saved_output, std::uint16_t saved_input);

    void cls();
    void dir(const std::string& arguments);
    void cd(const std::string& arguments);
    void md(const std::string& arguments);
    void rd(const std::string& arguments);
    void type(const std::string& arguments);
    void del(const std::string& arguments);
    void ren(const std::string& arguments);
    void echo(const std::string& arguments);
    void ver();
    void date(const std::string& arguments);
    void time(const std::string& arguments);
    void mode(const std::string& arguments);
    void errorlevel();
    void copy(const std::string& arguments);
    void set(const std::string& arguments);
    void mem();

    // The shell keeps its environment in a block of its own with room for
    // SET, as a DOS shell does.
    void take_own_environment();
    std::vector<std::string> environment_strings();
    bool store_environment(const std::vector<std::string>& strings);

    // DOS calls on a path in the own segment: carry and AX.
    platform::Registers path_call(std::uint16_t ax, const std::string& path, std::uint16_t cx = 0);
    std::string current_directory_text(char drive);

    ProgramContext& context_;
    int last_exit_code_ = 0;
    bool echo_on_ = true;
    bool screen_cleared_ = false;
};

}  // namespace pc
