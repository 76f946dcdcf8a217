#pragma once
// The command shell: a prompt with the current drive and directory, a line
// read through DOS 0Ah, built-in commands (CLS, DIR, CD, MD, RD, TYPE, DEL,
// REN, COPY, ECHO, SET, MEM, VER, DATE, TIME, MODE, ERRORLEVEL, EXIT), and
// any other name run as a program with the rest of the line as its command
// tail. ">" and ">>" send
// standard output to a file, "<" takes standard input from one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/programs/dos_client.h"
#include "pc/programs/program_context.h"
#include "pc/programs/shell_line.h"

namespace pc {

class CommandShell {
  public:
    explicit CommandShell(ProgramContext& context) : context_(context) {}

    // Runs until EXIT.
    [[noreturn]] void run();
    // One command line, as typed.
    void execute_line(const std::string& line);

  private:
    // How a built-in's name ends on the command line.
    enum class WordEnd { at_blank, before_path };
    struct Builtin {
        std::string_view name;
        void (CommandShell::*run)(const std::string& arguments);
        WordEnd word;
    };
    static const Builtin builtins[];
    static const Builtin* find_builtin(std::string_view name);
    static bool ends_before_path(std::string_view name);

    // The standard handles a redirection moved aside, to put back after the command.
    static constexpr std::uint16_t no_handle = 0xFFFF;
    struct SavedStandardHandles {
        std::uint16_t output = no_handle;
        std::uint16_t input = no_handle;
    };

    std::string prompt();
    void run_command(const std::string& command, const std::string& arguments,
                     const std::string& tail);
    void run_program(const std::string& command, const std::string& tail);
    bool apply_redirection(const Redirection& r, SavedStandardHandles& saved);
    // Puts the file handle in place of a standard handle; gives back a copy
    // of what stood there.
    std::uint16_t redirect(std::uint16_t standard, std::uint16_t file_handle);
    void undo_redirection(const SavedStandardHandles& saved);

    void cls(const std::string& arguments);
    void dir(const std::string& arguments);
    std::string dir_pattern(const std::string& path);
    std::string dir_heading(char drive, const std::string& pattern);
    void cd(const std::string& arguments);
    void md(const std::string& arguments);
    void rd(const std::string& arguments);
    void type(const std::string& arguments);
    void del(const std::string& arguments);
    void ren(const std::string& arguments);
    void echo(const std::string& arguments);
    void ver(const std::string& arguments);
    void date(const std::string& arguments);
    void time(const std::string& arguments);
    void mode(const std::string& arguments);
    void errorlevel(const std::string& arguments);
    void copy(const std::string& arguments);
    void set(const std::string& arguments);
    void mem(const std::string& arguments);
    void loadhigh(const std::string& arguments);
    [[noreturn]] void exit(const std::string& arguments);

    // The shell keeps its environment in a block of its own with room for
    // SET, as a DOS shell does.
    void take_own_environment();
    std::vector<std::string> environment_strings();
    bool store_environment(const std::vector<std::string>& strings);

    std::string current_directory_text(char drive);

    ProgramContext& context_;
    DosClient dos_{context_};
    int last_exit_code_ = 0;
    bool echo_on_ = true;
    bool screen_cleared_ = false;
};

}  // namespace pc
