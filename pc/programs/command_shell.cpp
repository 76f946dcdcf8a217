#include "pc/programs/command_shell.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "pc/programs/standard_programs.h"
#include "pc/programs/text.h"

namespace pc {

namespace {

const char* const day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The command word ends at a blank, or at "\", "/" or "." right after a
// built-in's name ("CD\", "CD..", "DIR/W").
std::size_t command_word_end(const std::string& line) {
    std::size_t end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '/' &&
           !(end > 0 && (line[end] == '\\' || line[end] == '.') &&
             (upper(line.substr(0, end)) == "CD" || upper(line.substr(0, end)) == "CHDIR" ||
              upper(line.substr(0, end)) == "MD" || upper(line.substr(0, end)) == "RD" ||
              upper(line.substr(0, end)) == "ECHO" || upper(line.substr(0, end)) == "DIR"))) {
        ++end;
    }
    return end;
}

}  // namespace

platform::Registers CommandShell::path_call(std::uint16_t ax, const std::string& path,
                                            std::uint16_t cx) {
    context_.put_string(ProgramContext::path_a, path.substr(0, 127));
    platform::Registers r;
    r.ax = ax;
    r.cx = cx;
    r.ds = context_.own_segment();
    r.dx = ProgramContext::path_a;
    return context_.dos(r);
}

std::string CommandShell::current_directory_text(char drive) {
    platform::Registers r;
    r.ax = 0x4700;
    r.dx = static_cast<std::uint16_t>(drive - 'A' + 1);
    r.ds = context_.own_segment();
    r.si = ProgramContext::path_b;
    context_.dos(r);
    return std::string{drive, ':', '\\'} + context_.get_string(ProgramContext::path_b, 64);
}

std::string CommandShell::prompt() {
    platform::Registers r;
    r.ax = 0x1900;
    const char drive = static_cast<char>('A' + context_.dos(r).al());
    return current_directory_text(drive) + ">";
}

void CommandShell::run() {
    // Keep only the memory the shell needs, so that programs can load; the
    // stack moves into the kept part first.
    Machine& m = context_.machine();
    m.cpu.ss = context_.own_segment();
    m.cpu.sp = ProgramContext::stack_top;
    platform::Registers shrink;
    shrink.ax = 0x4A00;
    shrink.es = context_.psp();
    shrink.bx = static_cast<std::uint16_t>((ProgramContext::memory_bytes + 0x100) / 16);
    context_.dos(shrink);
    take_own_environment();
    for (;;) {
        context_.print(prompt());
        const std::string line = context_.read_line(127);
        execute_line(line);
    }
}

void CommandShell::execute_line(const std::string& typed) {
    // Redirections come out of the line first.
    Redirection redirection;
    std::string line;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c != '>' && c != '<') {
            line += c;
            continue;
        }
        bool append = false;
        if (c == '>' && i + 1 < typed.size() && typed[i + 1] == '>') {
            append = true;
            ++i;
        }
        std::size_t j = i + 1;
        while (j < typed.size() && (typed[j] == ' ' || typed[j] == '\t')) {
            ++j;
        }
        std::string target;
        while (j < typed.size() && typed[j] != ' ' && typed[j] != '\t' && typed[j] != '>' &&
               typed[j] != '<') {
            target += typed[j++];
        }
        i = j - 1;
        if (target.empty()) {
            redirection.bad = true;
        } else if (c == '>') {
            redirection.output = target;
            redirection.append = append;
        } else {
            redirection.input = target;
        }
    }
    line = trimmed(line);
    if (redirection.bad) {
        context_.print("Syntax error\r\n\r\n");
        return;
    }
    if (line.empty()) {
        return;
    }
    const std::size_t end = command_word_end(line);
    const std::string command = line.substr(0, end);
    const std::string tail = line.substr(end);
    std::uint16_t saved_output = 0xFFFF;
    std::uint16_t saved_input = 0xFFFF;
    if (!apply_redirection(redirection, saved_output, saved_input)) {
        context_.print("\r\n");  // the prompt comes after a blank line, as always
        return;
    }
    screen_cleared_ = false;
    run_command(command, trimmed(tail), tail);
    undo_redirection(saved_output, saved_input);
    // The prompt follows after a blank line, except on a screen just cleared,
    // where it stands on the top row.
    if (!screen_cleared_) {
        context_.print("\r\n");
    }
}

bool CommandShell::apply_redirection(const Redirection& r, std::uint16_t& saved_output,
                                     std::uint16_t& saved_input) {
    auto redirect = [this](std::uint16_t standard, std::uint16_t file_handle) {
        platform::Registers dup;
        dup.ax = 0x4500;
        dup.bx = standard;
        const platform::Registers saved = context_.dos(dup);
        platform::Registers force;
        force.ax = 0x4600;
        force.bx = file_handle;
        force.cx = standard;
        context_.dos(force);
        platform::Registers close;
        close.ax = 0x3E00;
        close.bx = file_handle;
        context_.dos(close);
        return saved.carry() ? std::uint16_t{0xFFFF} : saved.ax;
    };
    if (!r.input.empty()) {
        const platform::Registers open = path_call(0x3D00, r.input);
        if (open.carry()) {
            context_.print("File not found\r\n");
            return false;
        }
        saved_input = redirect(0, open.ax);
    }
    if (!r.output.empty()) {
        platform::Registers open;
        if (r.append) {
            open = path_call(0x3D01, r.output);
            if (!open.carry()) {
                platform::Registers seek;
                seek.ax = 0x4202;
                seek.bx = open.ax;
                context_.dos(seek);
            }
        }
        if (!r.append || open.carry()) {
            open = path_call(0x3C00, r.output);
        }
        if (open.carry()) {
            undo_redirection(0xFFFF, saved_input);
            context_.print(open.ax == 5 ? "Access denied\r\n" : "File creation error\r\n");
            return false;
        }
        saved_output = redirect(1, open.ax);
    }
    return true;
}

void CommandShell::undo_redirection(std::uint16_t saved_output, std::uint16_t saved_input) {
    auto restore = [this](std::uint16_t saved, std::uint16_t standard) {
        if (saved == 0xFFFF) {
            return;
        }
        platform::Registers force;
        force.ax = 0x4600;
        force.bx = saved;
        force.cx = standard;
        context_.dos(force);
        platform::Registers close;
        close.ax = 0x3E00;
        close.bx = saved;
        context_.dos(close);
    };
    restore(saved_output, 1);
    restore(saved_input, 0);
}

void CommandShell::run_command(const std::string& command, const std::string& arguments,
                               const std::string& tail) {
    const std::string name = upper(command);
    // "A:" changes the current drive.
    if (name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        platform::Registers select;
        select.ax = 0x0E00;
        select.dx = static_cast<std::uint16_t>(name[0] - 'A');
        context_.dos(select);
        platform::Registers current;
        current.ax = 0x1900;
        if (context_.dos(current).al() != name[0] - 'A') {
            context_.print("Invalid drive name\r\n");
        }
        return;
    }
    if (run_builtin(name, arguments)) {
        return;
    }
    run_program(command, tail);
}

bool CommandShell::run_builtin(const std::string& name, const std::string& arguments) {
    if (name == "CLS")
        cls();
    else if (name == "DIR")
        dir(arguments);
    else if (name == "CD" || name == "CHDIR")
        cd(arguments);
    else if (name == "MD" || name == "MKDIR")
        md(arguments);
    else if (name == "RD" || name == "RMDIR")
        rd(arguments);
    else if (name == "TYPE")
        type(arguments);
    else if (name == "DEL" || name == "ERASE")
        del(arguments);
    else if (name == "REN" || name == "RENAME")
        ren(arguments);
    else if (name == "ECHO")
        echo(arguments);
    else if (name == "VER")
        ver();
    else if (name == "DATE")
        date(arguments);
    else if (name == "TIME")
        time(arguments);
    else if (name == "MODE")
        mode(arguments);
    else if (name == "ERRORLEVEL")
        errorlevel();
    else if (name == "COPY")
        copy(arguments);
    else if (name == "SET")
        set(arguments);
    else if (name == "MEM")
        mem();
    else if (name == "EXIT")
        context_.exit(0);
    else
        return false;
    return true;
}

void CommandShell::run_program(const std::string& command, const std::string& tail) {
    const std::uint16_t own = context_.own_segment();
    Machine& m = context_.machine();
    context_.put_string(ProgramContext::path_a, command.substr(0, 127));
    const std::string text = tail.substr(0, 126);
    const RealAddress tail_at{own, ProgramContext::exec_tail};
    m.memory.write8(tail_at, static_cast<std::uint8_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        m.memory.write8(tail_at.plus(static_cast<std::uint16_t>(1 + i)),
                        static_cast<std::uint8_t>(text[i]));
    }
    m.memory.write8(tail_at.plus(static_cast<std::uint16_t>(1 + text.size())), 0x0D);
    const RealAddress block{own, ProgramContext::exec_block};
    m.memory.write16(block, 0);  // the child gets a copy of our environment
    m.memory.write16(block.plus(2), ProgramContext::exec_tail);
    m.memory.write16(block.plus(4), own);
    for (std::uint16_t i = 6; i < 14; i += 2) {
        m.memory.write16(block.plus(i), 0xFFFF);
    }
    platform::Registers exec;
    exec.ax = 0x4B00;
    exec.ds = own;
    exec.dx = ProgramContext::path_a;
    exec.es = own;
    exec.bx = ProgramContext::exec_block;
    const platform::Registers result = context_.dos(exec);
    // The search block may have been the child's; it is ours again.
    platform::Registers dta;
    dta.ax = 0x1A00;
    dta.ds = own;
    dta.dx = ProgramContext::search_block;
    context_.dos(dta);
    if (result.carry()) {
        if (result.ax == 8) {
            context_.print("Program too big to fit in memory\r\n");
        } else {
            context_.print("Bad command or file name\r\n");
        }
        return;
    }
    platform::Registers code;
    code.ax = 0x4D00;
    last_exit_code_ = context_.dos(code).al();
}

void CommandShell::cls() {
    platform::Registers state;
    state.ax = 0x0F00;
    const platform::Registers video = context_.call(0x10, state);
    const std::uint8_t rows = context_.machine().memory.read8(0x0484);
    platform::Registers clear;
    clear.ax = 0x0600;
    clear.bx = 0x0700;
    clear.cx = 0;
    clear.dx =
        platform::make_word(rows == 0 ? 24 : rows, static_cast<std::uint8_t>(video.ah() - 1));
    context_.call(0x10, clear);
    platform::Registers home;
    home.ax = 0x0200;
    home.bx = static_cast<std::uint16_t>(video.bh() << 8);
    home.dx = 0;
    context_.call(0x10, home);
    screen_cleared_ = true;
}

void CommandShell::dir(const std::string& arguments) {
    bool wide = false;
    std::string path;
    for (const std::string& w : words(arguments)) {
        if (upper(w) == "/W") {
            wide = true;
        } else if (!w.empty() && w[0] == '/') {
            // other switches are accepted and ignored
        } else {
            path = w;
        }
    }
    for (;;) {
        const std::size_t slash = path.find('/');
        if (slash == std::string::npos)
            break;
        if (upper(path.substr(slash)) == "/W")
            wide = true;
        path = path.substr(0, slash);
    }
    // A name that is a directory lists that directory.
    std::string pattern = path;
    if (pattern.empty() || pattern.back() == '\\' || pattern.back() == ':') {
        pattern += "*.*";
    } else {
        const platform::Registers a = path_call(0x4300, pattern);
        if (!a.carry() && (a.cx & 0x10)) {
            pattern += "\\*.*";
        } else {
            // "DIR NAME" lists NAME with any extension.
            const std::size_t separator = pattern.find_last_of("\\:");
            const std::string last =
                separator == std::string::npos ? pattern : pattern.substr(separator + 1);
            if (last.find('.') == std::string::npos) {
                pattern += ".*";
            }
        }
    }
    char drive = 'A';
    {
        platform::Registers r;
        r.ax = 0x1900;
        drive = static_cast<char>('A' + context_.dos(r).al());
    }
    if (pattern.size() >= 2 && pattern[1] == ':') {
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])));
    }
    context_.print(std::string(" Volume in drive ") + drive + " has no label\r\n");
    std::string shown = upper(pattern.substr(
        0, pattern.find_last_of("\\:") == std::string::npos ? 0 : pattern.find_last_of("\\:") + 1));
    if (shown.size() >= 2 && shown[1] == ':') {
        shown = shown.substr(2);
    }
    std::string directory;
    if (shown.empty() || shown[0] != '\\') {
        directory = current_directory_text(drive);
        if (!shown.empty()) {
            directory += (directory.back() == '\\' ? "" : "\\") + shown;
        }
    } else {
        directory = std::string{drive, ':'} + shown;
    }
    if (directory.size() > 3 && directory.back() == '\\') {
        directory.pop_back();
    }
    context_.print(" Directory of " + directory + "\r\n\r\n");
    platform::Registers first = path_call(0x4E00, pattern, 0x10);
    if (first.carry()) {
        context_.print(first.ax == 3 ? "Path not found\r\n" : "File not found\r\n");
        return;
    }
    Machine& m = context_.machine();
    const RealAddress block{context_.own_segment(), ProgramContext::search_block};
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    int column = 0;
    for (;;) {
        const std::uint8_t attributes = m.memory.read8(block.plus(21));
        const std::uint16_t time = m.memory.read16(block.plus(22));
        const std::uint16_t date = m.memory.read16(block.plus(24));
        const std::uint32_t size = m.memory.read16(block.plus(26)) |
                                   static_cast<std::uint32_t>(m.memory.read16(block.plus(28)))
                                       << 16;
        const std::string name = context_.get_string(ProgramContext::search_block + 30, 13);
        const bool is_directory = (attributes & 0x10) != 0;
        const std::size_t dot = name.find('.');
        const std::string base = name == "." || name == ".." ? name : name.substr(0, dot);
        const std::string extension =
            name == "." || name == ".." || dot == std::string::npos ? "" : name.substr(dot + 1);
        if (wide) {
            const std::string entry = is_directory ? "[" + name + "]" : name;
            context_.print(pad_right(entry, 16));
            if (++column == 5) {
                context_.print("\r\n");
                column = 0;
            }
        } else {
            const int hour = time >> 11;
            const int minute = (time >> 5) & 0x3F;
            const std::string when = two_digits((date >> 5) & 0x0F) + "-" +
                                     two_digits(date & 0x1F) + "-" +
                                     two_digits(((date >> 9) + 1980) % 100) + "  " +
                                     pad_left(std::to_string(hour % 12 == 0 ? 12 : hour % 12), 2) +
                                     ":" + two_digits(minute) + (hour < 12 ? "a" : "p");
            context_.print(
                pad_right(base, 8) + " " + pad_right(extension, 3) +
                (is_directory ? std::string(" <DIR>    ") : pad_left(std::to_string(size), 10)) +
                " " + when + "\r\n");
        }
        if (!is_directory) {
            ++files;
            bytes += size;
        }
        platform::Registers next;
        next.ax = 0x4F00;
        if (context_.dos(next).carry()) {
            break;
        }
    }
    if (wide && column != 0) {
        context_.print("\r\n");
    }
    platform::Registers space;
    space.ax = 0x3600;
    space.dx = static_cast<std::uint16_t>(drive - 'A' + 1);
    const platform::Registers s = context_.dos(space);
    const std::uint64_t free = static_cast<std::uint64_t>(s.ax) * s.bx * s.cx;
    context_.print(pad_left(std::to_string(files), 9) + " file(s)" +
                   pad_left(with_thousands(bytes), 15) + " bytes\r\n");
    context_.print(pad_left(with_thousands(free), 31) + " bytes free\r\n");
}

void CommandShell::cd(const std::string& arguments) {
    const std::string path = trimmed(arguments);
    if (path.empty() || (path.size() == 2 && path[1] == ':')) {
        char drive = 0;
        if (path.empty()) {
            platform::Registers r;
            r.ax = 0x1900;
            drive = static_cast<char>('A' + context_.dos(r).al());
        } else {
            drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        }
        platform::Registers r;
        r.ax = 0x4700;
        r.dx = static_cast<std::uint16_t>(drive - 'A' + 1);
        r.ds = context_.own_segment();
        r.si = ProgramContext::path_b;
        if (context_.dos(r).carry()) {
            context_.print("Invalid drive name\r\n");
            return;
        }
        context_.print(current_directory_text(drive) + "\r\n");
        return;
    }
    if (path_call(0x3B00, path).carry()) {
        context_.print("Invalid directory\r\n");
    }
}

void CommandShell::md(const std::string& arguments) {
    const std::string path = trimmed(arguments);
    if (path.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    if (path_call(0x3900, path).carry()) {
        context_.print("Unable to create directory\r\n");
    }
}

void CommandShell::rd(const std::string& arguments) {
    const std::string path = trimmed(arguments);
    if (path.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    if (path_call(0x3A00, path).carry()) {
        context_.print("Invalid path, not directory,\r\nor directory not empty\r\n");
    }
}

void CommandShell::type(const std::string& arguments) {
    const std::vector<std::string> w = words(arguments);
    if (w.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    const platform::Registers open = path_call(0x3D00, w[0]);
    if (open.carry()) {
        context_.print(open.ax == 5   ? "Access denied\r\n"
                       : open.ax == 3 ? "Path not found\r\n"
                                      : "File not found\r\n");
        return;
    }
    Machine& m = context_.machine();
    for (;;) {
        platform::Registers read;
        read.ax = 0x3F00;
        read.bx = open.ax;
        read.cx = ProgramContext::io_buffer_size;
        read.ds = context_.own_segment();
        read.dx = ProgramContext::io_buffer;
        const platform::Registers got = context_.dos(read);
        if (got.carry() || got.ax == 0) {
            break;
        }
        // TYPE stops at Ctrl-Z, the end of a text file.
        std::uint16_t n = got.ax;
        bool end = false;
        for (std::uint16_t i = 0; i < n; ++i) {
            if (m.memory.read8(RealAddress{
                    context_.own_segment(),
                    static_cast<std::uint16_t>(ProgramContext::io_buffer + i)}) == 0x1A) {
                n = i;
                end = true;
                break;
            }
        }
        platform::Registers write;
        write.ax = 0x4000;
        write.bx = 1;
        write.cx = n;
        write.ds = context_.own_segment();
        write.dx = ProgramContext::io_buffer;
        context_.dos(write);
        if (end) {
            break;
        }
    }
    platform::Registers close;
    close.ax = 0x3E00;
    close.bx = open.ax;
    context_.dos(close);
}

void CommandShell::del(const std::string& arguments) {
    const std::vector<std::string> w = words(arguments);
    if (w.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    std::string pattern = w[0];
    const platform::Registers a = path_call(0x4300, pattern);
    if (!a.carry() && (a.cx & 0x10)) {
        pattern += "\\*.*";
    }
    const std::size_t split = pattern.find_last_of("\\:");
    const std::string directory = split == std::string::npos ? "" : pattern.substr(0, split + 1);
    // Emptying a whole directory is asked first, as DOS does: the folder is
    // the user's own on the host.
    const std::string name_part = split == std::string::npos ? pattern : pattern.substr(split + 1);
    if (name_part == "*.*" || name_part == "*" || name_part == "????????.???") {
        // Asked again on any other answer; input that never answers (a
        // redirected file at its end) deletes nothing.
        bool confirmed = false;
        for (int asked = 0; asked < 10 && !confirmed; ++asked) {
            context_.print("All files in directory will be deleted!\r\nAre you sure (Y/N)?");
            const std::string answer = upper(trimmed(context_.read_line(3)));
            if (answer == "N") {
                return;
            }
            confirmed = answer == "Y";
        }
        if (!confirmed) {
            return;
        }
    }
    std::vector<std::string> names;
    platform::Registers found = path_call(0x4E00, pattern, 0);
    if (found.carry()) {
        context_.print(found.ax == 3 ? "Path not found\r\n" : "File not found\r\n");
        return;
    }
    do {
        names.push_back(context_.get_string(ProgramContext::search_block + 30, 13));
        platform::Registers next;
        next.ax = 0x4F00;
        found = context_.dos(next);
    } while (!found.carry());
    bool denied = false;
    for (const std::string& name : names) {
        if (path_call(0x4100, directory + name).carry()) {
            denied = true;
        }
    }
    if (denied) {
        context_.print("Access denied\r\n");
    }
}

void CommandShell::ren(const std::string& arguments) {
    const std::vector<std::string> w = words(arguments);
    if (w.size() < 2) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    // The new name stays in the old one's directory.
    const std::size_t split = w[0].find_last_of("\\:");
    const std::string directory = split == std::string::npos ? "" : w[0].substr(0, split + 1);
    context_.put_string(ProgramContext::path_b, directory + w[1]);
    context_.put_string(ProgramContext::path_a, w[0]);
    platform::Registers r;
    r.ax = 0x5600;
    r.ds = context_.own_segment();
    r.dx = ProgramContext::path_a;
    r.es = context_.own_segment();
    r.di = ProgramContext::path_b;
    if (context_.dos(r).carry()) {
        context_.print("Duplicate file name or file not found\r\n");
    }
}

void CommandShell::echo(const std::string& arguments) {
    std::string text = arguments;
    if (!text.empty() && text[0] == '.') {
        context_.print(text.substr(1) + "\r\n");
        return;
    }
    text = trimmed(text);
    if (upper(text) == "ON" || upper(text) == "OFF") {
        echo_on_ = upper(text) == "ON";
        return;
    }
    if (text.empty()) {
        context_.print(std::string("ECHO is ") + (echo_on_ ? "on" : "off") + "\r\n");
        return;
    }
    context_.print(text + "\r\n");
}

void CommandShell::ver() {
    platform::Registers r;
    r.ax = 0x3000;
    const platform::Registers v = context_.dos(r);
    context_.print("\r\nDOS Version " + std::to_string(v.al()) + "." + two_digits(v.ah()) + "\r\n");
}

void CommandShell::date(const std::string& arguments) {
    std::string given = trimmed(arguments);
    for (;;) {
        if (given.empty()) {
            platform::Registers r;
            r.ax = 0x2A00;
            const platform::Registers d = context_.dos(r);
            context_.print(std::string("Current date is ") + day_names[d.al() % 7] + " " +
                           two_digits(d.dh()) + "-" + two_digits(d.dl()) + "-" +
                           std::to_string(d.cx) + "\r\n");
            context_.print("Enter new date (mm-dd-yy): ");
            given = trimmed(context_.read_line(20));
            if (given.empty()) {
                return;
            }
        }
        int month = 0, day = 0, year = 0;
        char s1 = 0, s2 = 0;
        bool ok = std::sscanf(given.c_str(), "%d%c%d%c%d", &month, &s1, &day, &s2, &year) == 5 &&
                  (s1 == '-' || s1 == '/' || s1 == '.') && (s2 == '-' || s2 == '/' || s2 == '.');
        if (ok) {
            if (year < 80)
                year += 2000;
            else if (year < 100)
                year += 1900;
            platform::Registers set;
            set.ax = 0x2B00;
            set.cx = static_cast<std::uint16_t>(year);
            set.dx = platform::make_word(static_cast<std::uint8_t>(month),
                                         static_cast<std::uint8_t>(day));
            ok = month > 0 && month < 256 && day > 0 && day < 256 && context_.dos(set).al() == 0;
        }
        if (ok) {
            return;
        }
        context_.print("Invalid date\r\n");
        given.clear();
    }
}

void CommandShell::time(const std::string& arguments) {
    std::string given = trimmed(arguments);
    for (;;) {
        if (given.empty()) {
            platform::Registers r;
            r.ax = 0x2C00;
            const platform::Registers t = context_.dos(r);
            const int hour = t.ch();
            context_.print("Current time is " +
                           pad_left(std::to_string(hour % 12 == 0 ? 12 : hour % 12), 2) + ":" +
                           two_digits(t.cl()) + ":" + two_digits(t.dh()) + "." +
                           two_digits(t.dl()) + (hour < 12 ? "a" : "p") + "\r\n");
            context_.print("Enter new time: ");
            given = trimmed(context_.read_line(20));
            if (given.empty()) {
                return;
            }
        }
        int hour = -1, minute = 0, second = 0, hundredths = 0;
        std::string text = upper(given);
        bool pm = false, am = false;
        if (!text.empty() && (text.back() == 'P' || text.back() == 'A')) {
            pm = text.back() == 'P';
            am = !pm;
            text.pop_back();
        }
        const int fields =
            std::sscanf(text.c_str(), "%d:%d:%d.%d", &hour, &minute, &second, &hundredths);
        bool ok = fields >= 1 && hour >= 0 && hour <= 23;
        if (ok && (pm || am)) {
            ok = hour >= 1 && hour <= 12;
            hour = hour % 12 + (pm ? 12 : 0);
        }
        if (ok) {
            platform::Registers set;
            set.ax = 0x2D00;
            set.cx = platform::make_word(static_cast<std::uint8_t>(hour),
                                         static_cast<std::uint8_t>(std::clamp(minute, 0, 255)));
            set.dx = platform::make_word(static_cast<std::uint8_t>(std::clamp(second, 0, 255)),
                                         static_cast<std::uint8_t>(std::clamp(hundredths, 0, 255)));
            ok = minute >= 0 && second >= 0 && hundredths >= 0 && context_.dos(set).al() == 0;
        }
        if (ok) {
            return;
        }
        context_.print("Invalid time\r\n");
        given.clear();
    }
}

// MODE CO80 (BW80, CO40, BW40, MONO or a mode number), with ",ROWS" for
// 25, 43 or 50 rows; MODE CON LINES=ROWS COLS=COLUMNS the same. VGA has all
// three, EGA 25 and 43, the others 25 rows only.
void CommandShell::mode(const std::string& arguments) {
    const std::vector<std::string> w = words(arguments);
    if (w.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    const std::string what = upper(w[0]);
    platform::Registers equipment;
    const bool monochrome = ((context_.call(0x11, equipment).ax >> 4) & 3) == 3;
    platform::Registers state;
    state.ax = 0x0F00;
    const platform::Registers before = context_.call(0x10, state);
    int mode = -1;
    std::string lines_text;
    if (what == "CON" || what == "CON:") {
        std::string columns_text;
        for (std::size_t i = 1; i + 1 < w.size(); ++i) {
            if (upper(w[i]) == "LINES") {
                lines_text = w[i + 1];
            } else if (upper(w[i]) == "COLS") {
                columns_text = w[i + 1];
            }
        }
        if (lines_text.empty() && columns_text.empty()) {
            context_.print("Required parameter missing\r\n");
            return;
        }
        const int columns = columns_text.empty() ? before.ah() : std::atoi(columns_text.c_str());
        mode =
            monochrome ? (columns == 80 ? 7 : -1) : (columns == 80 ? 3 : (columns == 40 ? 1 : -1));
        if (mode < 0) {
            context_.print("Invalid parameter - " + columns_text + "\r\n");
            return;
        }
    } else {
        if (what == "CO80")
            mode = 3;
        else if (what == "BW80")
            mode = 2;
        else if (what == "CO40")
            mode = 1;
        else if (what == "BW40")
            mode = 0;
        else if (what == "MONO")
            mode = 7;
        else {
            char* end = nullptr;
            const long n =
                std::strtol(what.c_str(), &end, what.size() > 1 && what.back() == 'H' ? 16 : 10);
            if (end != nullptr && (*end == 0 || (*end == 'H' && end[1] == 0)) && n >= 0 &&
                n <= 0x7F) {
                mode = static_cast<int>(n);
            }
        }
        if (w.size() > 1) {
            lines_text = w[1];
        }
    }
    // A monochrome adapter knows only MONO; a colour one everything else.
    if (mode < 0 || (monochrome != (mode == 7))) {
        context_.print("Invalid parameter - " + w[0] + "\r\n");
        return;
    }
    const int lines = lines_text.empty() ? 25 : std::atoi(lines_text.c_str());
    if (lines != 25 && lines != 43 && lines != 50) {
        context_.print("Invalid parameter - " + lines_text + "\r\n");
        return;
    }
    platform::Registers display;
    display.ax = 0x1A00;
    const bool vga = context_.call(0x10, display).al() == 0x1A;
    platform::Registers ega;
    ega.ax = 0x1200;
    ega.bx = 0x0010;
    const bool ega_class = context_.call(0x10, ega).bl() != 0x10;
    const bool text = mode <= 3 || mode == 7;
    if (lines != 25 && (!text || !ega_class || mode == 7 || (lines == 50 && !vga))) {
        context_.print(std::to_string(lines) + " lines are not available on this display\r\n");
        return;
    }
    if (vga && text) {
        // 43 rows of 8 lines fill 350 scan lines, 25 and 50 rows fill 400.
        platform::Registers scan_lines;
        scan_lines.ax = lines == 43 ? 0x1201 : 0x1202;
        scan_lines.bx = 0x0030;
        context_.call(0x10, scan_lines);
    }
    platform::Registers set;
    set.ax = static_cast<std::uint16_t>(mode);
    context_.call(0x10, set);
    if (lines != 25) {
        platform::Registers font;
        font.ax = 0x1112;  // the 8-line font
        font.bx = 0;
        context_.call(0x10, font);
    }
    if ((context_.call(0x10, state).al() & 0x7F) != mode) {
        context_.print("Invalid parameter - " + w[0] + "\r\n");
    }
}

void CommandShell::errorlevel() {
    context_.print("ERRORLEVEL " + std::to_string(last_exit_code_) + "\r\n");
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
