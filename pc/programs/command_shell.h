#pragma once
// The command shell: a prompt with the current drive and directory, a line
// read through DOS 0Ah, built-in commands (CLS, DIR, CD, MD, RD, TYPE, DEL,
// REN, COPY, ECHO, SET, PATH, MEM, VER, DATE, TIME, MODE, ERRORLEVEL, EXIT and
// the batch commands), and any other name found as a program or a batch file
// in the current directory or along PATH, run with the rest of the line as
// its command tail. ">" and ">>" send standard output to a file, "<" takes
// standard input from one.
//
// Its own command tail: /P makes it the first shell, which runs
// C:\AUTOEXEC.BAT before its first prompt unless /D is given too; /K LINE
// runs LINE before the first prompt, /C LINE runs LINE and ends.

#include <cstdint>
#include <functional>
#include <optional>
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
    // What the shell's own tail asks for before the first prompt.
    void start_up(const std::string& own_tail);
    // A line's redirections and command, without the blank line that comes
    // before the next prompt.
    // False for a line with no command (empty, or a label).
    bool run_line(const std::string& line);
    void run_command(const std::string& command, const std::string& arguments,
                     const std::string& tail);
    // Runs the shell's own work; false when the user answered Abort at a
    // critical error on the way.
    bool unless_aborted(const std::function<void()>& work);
    // Finds a command word in the current directory or along PATH and runs
    // it: a program through DOS, a batch file by the batch interpreter.
    void run_program(const std::string& command, const std::string& tail);
    void execute_program(const std::string& path, const std::string& tail);
    // The programs' and batch files' directories, from PATH.
    std::vector<std::string> path_directories();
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
    void path(const std::string& arguments);

    // Batch files (shell_batch.cpp): a stack of the batch files running,
    // the last one the one whose lines run; CALL adds one, a batch file
    // named without CALL takes the place of the one running.
    struct BatchFile {
        std::string path;                    // as DOS resolves it
        std::uint32_t next_line = 0;         // offset of the next line in the file
        std::vector<std::string> arguments;  // %0 onward; SHIFT drops the first
    };
    enum class BatchStart { chain, call };
    // The batch files a CALL may nest beneath the first.
    static constexpr std::size_t max_called_batch_files = 64;
    void start_batch(const std::string& path, const std::string& typed_name,
                     const std::string& tail);
    // Runs the lines of the batch files started until none is left.
    void run_batch_files();
    // The next line of the running batch file, read from the file as DOS
    // does, at its saved place; empty when the file is at its end or gone.
    std::optional<std::string> next_batch_line(BatchFile& batch);
    void run_batch_line(const std::string& raw);
    // Ctrl-C between lines and in PAUSE: asks whether the batch files end.
    bool control_c_pending();
    void ask_terminate_batch();
    std::string environment_value(const std::string& name);

    // The batch commands (shell_batch_commands.cpp).
    void echo(const std::string& arguments);
    void rem(const std::string& arguments);
    void pause(const std::string& arguments);
    void go_to(const std::string& arguments);
    void if_command(const std::string& arguments);
    void shift(const std::string& arguments);
    void call(const std::string& arguments);
    void ver(const std::string& arguments);
    void date(const std::string& arguments);
    void time(const std::string& arguments);
    void mode(const std::string& arguments);
    void errorlevel(const std::string& arguments);
    void copy(const std::string& arguments);
    // Devices (shell_devices.cpp): whether a name is a device's, and how
    // many bytes of the I/O buffer come before a Ctrl-Z.
    bool names_device(const std::string& name);
    std::uint16_t bytes_before_end_of_file(std::uint16_t count);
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
    // The whole path in capitals, with the drive and from the root.
    std::string full_path(const std::string& path);

    ProgramContext& context_;
    DosClient dos_{context_};
    int last_exit_code_ = 0;
    bool echo_on_ = true;
    bool screen_cleared_ = false;
    std::vector<BatchFile> batches_;
    BatchStart next_batch_start_ = BatchStart::chain;
    bool echo_before_batch_ = true;
    // "@" and CALL came with DOS 3.30: a PC that reports an older DOS has
    // neither.
    bool has_call_and_at_sign_ = true;
};

}  // namespace pc
