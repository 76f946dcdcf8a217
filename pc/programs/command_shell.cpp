#include "pc/programs/command_shell.h"

#include <cctype>
#include <functional>

#include "pc/dos/dos.h"
#include "pc/programs/batch_line.h"
#include "pc/programs/shell_critical_error.h"
#include "pc/programs/standard_programs.h"
#include "pc/programs/text.h"

namespace pc {

// The built-in commands. Those whose name may run straight into a path
// ("CD\", "CD..", "DIR.", "PATH;") end their word before "\", ".", ";" and "=".
const CommandShell::Builtin CommandShell::builtins[] = {
    {.name = "CLS", .run = &CommandShell::cls, .word = WordEnd::at_blank},
    {.name = "DIR", .run = &CommandShell::dir, .word = WordEnd::before_path},
    {.name = "CD", .run = &CommandShell::cd, .word = WordEnd::before_path},
    {.name = "CHDIR", .run = &CommandShell::cd, .word = WordEnd::before_path},
    {.name = "MD", .run = &CommandShell::md, .word = WordEnd::before_path},
    {.name = "MKDIR", .run = &CommandShell::md, .word = WordEnd::at_blank},
    {.name = "RD", .run = &CommandShell::rd, .word = WordEnd::before_path},
    {.name = "RMDIR", .run = &CommandShell::rd, .word = WordEnd::at_blank},
    {.name = "TYPE", .run = &CommandShell::type, .word = WordEnd::at_blank},
    {.name = "DEL", .run = &CommandShell::del, .word = WordEnd::at_blank},
    {.name = "ERASE", .run = &CommandShell::del, .word = WordEnd::at_blank},
    {.name = "REN", .run = &CommandShell::ren, .word = WordEnd::at_blank},
    {.name = "RENAME", .run = &CommandShell::ren, .word = WordEnd::at_blank},
    {.name = "ECHO", .run = &CommandShell::echo, .word = WordEnd::before_path},
    {.name = "VER", .run = &CommandShell::ver, .word = WordEnd::at_blank},
    {.name = "DATE", .run = &CommandShell::date, .word = WordEnd::at_blank},
    {.name = "TIME", .run = &CommandShell::time, .word = WordEnd::at_blank},
    {.name = "MODE", .run = &CommandShell::mode, .word = WordEnd::at_blank},
    {.name = "ERRORLEVEL", .run = &CommandShell::errorlevel, .word = WordEnd::at_blank},
    {.name = "COPY", .run = &CommandShell::copy, .word = WordEnd::at_blank},
    {.name = "SET", .run = &CommandShell::set, .word = WordEnd::at_blank},
    {.name = "PATH", .run = &CommandShell::path, .word = WordEnd::before_path},
    {.name = "MEM", .run = &CommandShell::mem, .word = WordEnd::at_blank},
    {.name = "LOADHIGH", .run = &CommandShell::loadhigh, .word = WordEnd::at_blank},
    {.name = "LH", .run = &CommandShell::loadhigh, .word = WordEnd::at_blank},
    {.name = "REM", .run = &CommandShell::rem, .word = WordEnd::at_blank},
    {.name = "PAUSE", .run = &CommandShell::pause, .word = WordEnd::at_blank},
    {.name = "GOTO", .run = &CommandShell::go_to, .word = WordEnd::at_blank},
    {.name = "IF", .run = &CommandShell::if_command, .word = WordEnd::at_blank},
    {.name = "SHIFT", .run = &CommandShell::shift, .word = WordEnd::at_blank},
    {.name = "CALL", .run = &CommandShell::call, .word = WordEnd::at_blank},
    {.name = "EXIT", .run = &CommandShell::exit, .word = WordEnd::at_blank},
};

const CommandShell::Builtin* CommandShell::find_builtin(std::string_view name) {
    for (const Builtin& b : builtins) {
        if (b.name == name) {
            return &b;
        }
    }
    return nullptr;
}

bool CommandShell::ends_before_path(std::string_view name) {
    const Builtin* b = find_builtin(name);
    return b != nullptr && b->word == WordEnd::before_path;
}

std::string CommandShell::current_directory_text(char drive) {
    const DosResult<std::string> text = dos_.current_directory(drive);
    return text.ok() ? text.value() : std::string{drive, ':', '\\'};
}

std::string CommandShell::prompt() {
    return current_directory_text(dos_.current_drive()) + ">";
}

void CommandShell::run() {
    context_.keep_only_own_memory();
    take_own_environment();
    install_critical_error_handler(context_);
    const DosVersion version = dos_.version();
    has_call_and_at_sign_ = version.major > 3 || (version.major == 3 && version.minor >= 30);
    start_up(context_.command_tail());
    for (;;) {
        // ECHO OFF at the prompt hides the prompt, as in DOS.
        if (echo_on_) {
            context_.print(prompt());
        }
        const std::string line = context_.read_line(127);
        execute_line(line);
    }
}

void CommandShell::start_up(const std::string& own_tail) {
    bool first_shell = false;
    bool skip_autoexec = false;
    char then = 0;  // K or C: a line to run
    std::string rest = trimmed(own_tail);
    while (rest.size() >= 2 && rest[0] == '/' && then == 0) {
        const char option = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[1])));
        rest = trimmed(rest.substr(2));
        first_shell = first_shell || option == 'P';
        skip_autoexec = skip_autoexec || option == 'D';
        then = option == 'K' || option == 'C' ? option : 0;
    }
    const std::string autoexec = "C:\\AUTOEXEC.BAT";
    if (first_shell && !skip_autoexec && dos_.attributes(autoexec).ok()) {
        execute_line(autoexec);
    }
    if (then == 'C') {
        run_line(rest);
        run_batch_files();
        context_.exit(0);
    }
    if (then == 'K') {
        // Shown at the prompt as if typed there.
        context_.print(prompt() + rest + "\r\n");
        execute_line(rest);
    }
}

void CommandShell::execute_line(const std::string& typed) {
    screen_cleared_ = false;
    const bool ran = run_line(typed);
    run_batch_files();
    // The prompt follows after a blank line, except on a screen just cleared,
    // where it stands on the top row, after an empty line, and with no
    // prompt shown (ECHO OFF).
    if (ran && !screen_cleared_ && echo_on_) {
        context_.print("\r\n");
    }
}

bool CommandShell::run_line(const std::string& typed) {
    const RedirectedLine parsed =
        take_redirections(has_call_and_at_sign_ ? take_at_sign(typed).text : typed);
    if (parsed.redirection.bad) {
        context_.print("Syntax error\r\n");
        return true;
    }
    if (parsed.command_line.empty() || label_of(parsed.command_line)) {
        return false;
    }
    const CommandWord word = split_command_word(parsed.command_line, &ends_before_path);
    SavedStandardHandles saved;
    bool redirected = false;
    const bool completed = unless_aborted([&] {
        redirected = apply_redirection(parsed.redirection, saved);
        if (redirected) {
            run_command(word.command, trimmed(word.tail), word.tail);
        }
    });
    if (redirected || !completed) {
        undo_redirection(saved);
    }
    if (!completed) {
        // Abort at a critical error ends the command: the files it had open
        // are closed.
        for (std::uint16_t h = 5; h < platform::psp_field::handles; ++h) {
            (void)dos_.close(h);
        }
    }
    return true;
}

bool CommandShell::unless_aborted(const std::function<void()>& work) {
    Machine& m = context_.machine();
    const platform::Registers before = m.cpu;
    try {
        work();
        return true;
    } catch (const ProgramTermination& ended) {
        if (ended.psp != context_.psp() || ended.type != TerminationType::critical_error) {
            throw;
        }
        // Abort at a critical error of the shell's own ends the command, not the shell.
        m.cpu = before;
        return false;
    }
}

void CommandShell::run_command(const std::string& command, const std::string& arguments,
                               const std::string& tail) {
    const std::string name = upper(command);
    // "A:" changes the current drive.
    if (name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        if (!dos_.select_drive(name[0])) {
            context_.print("Invalid drive name\r\n");
        }
        return;
    }
    if (const Builtin* builtin = find_builtin(name)) {
        (this->*builtin->run)(arguments);
        return;
    }
    run_program(command, tail);
}

ProgramDefinition make_command_shell(Machine& machine) {
    ProgramDefinition program;
    program.name = "COMMAND";
    program.minimum_bytes = ProgramContext::memory_bytes;
    program.entry = [&machine] {
        ProgramContext context(machine);
        CommandShell shell(context);
        shell.run();
    };
    return program;
}

}  // namespace pc
