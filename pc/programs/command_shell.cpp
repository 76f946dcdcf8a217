/*
 * Reads command lines at a prompt and carries them out on the virtual PC. Each line passes through
 * execute_line, which takes off the redirections, splits off the command word, switches the
 * standard handles, runs the command and puts the handles back. A command is a drive change, a
 * built-in from the table, or a program started through DOS, tried in that order. The built-ins do
 * their work with DOS and BIOS calls. Between commands the shell keeps the last program's exit
 * code and the ECHO setting, while the mark for a cleared screen lasts for one line only.
 */
#include "pc/programs/command_shell.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "pc/programs/standard_programs.h"
#include "pc/programs/text.h"
#include "platform/bios_data_area.h"

namespace pc {

namespace {

// Indexed by the weekday number DOS returns, where 0 is Sunday.
const char* const day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Any error other than a missing path reads as a missing file.
std::string message_of_missing(DosError error) {
    return error == DosError::path_not_found ? "Path not found\r\n" : "File not found\r\n";
}

// One line of DIR's long listing.
std::string dir_line(const FoundEntry& entry) {
    const std::string& name = entry.name;
    // "." and ".." are kept whole; split at the first dot, ".." would lose its base and show "."
    // as its extension.
    const bool dots = name == "." || name == "..";
    const std::size_t dot = name.find('.');
    const std::string base = dots ? name : name.substr(0, dot);
    const std::string extension = dots || dot == std::string::npos ? "" : name.substr(dot + 1);
    // DOS packs the time as hour in the top five bits, minute in the next six. 6C80h is hour 13,
    // minute 36, shown as " 1:36p".
    const int hour = entry.time >> 11;
    const int minute = (entry.time >> 5) & 0x3F;
    // The date holds years since 1980 in the top seven bits, then four bits of month and five of
    // day; a year field of 13 prints as 93. Hour 0 shows as 12 with "a", hour 12 as 12 with "p".
    const std::string when = two_digits((entry.date >> 5) & 0x0F) + "-" +
                             two_digits(entry.date & 0x1F) + "-" +
                             two_digits(((entry.date >> 9) + 1980) % 100) + "  " +
                             pad_left(std::to_string(hour % 12 == 0 ? 12 : hour % 12), 2) + ":" +
                             two_digits(minute) + (hour < 12 ? "a" : "p");
    // The <DIR> text is ten characters wide, the same as the padded size, so the date column lines
    // up for files and directories.
    return pad_right(base, 8) + " " + pad_right(extension, 3) +
           (entry.is_directory() ? std::string(" <DIR>    ")
                                 : pad_left(std::to_string(entry.size), 10)) +
           " " + when + "\r\n";
}

}  // namespace

// The built-in commands. Those whose name may run straight into a path
// ("CD\", "CD..", "DIR.") end their word before "\" and ".".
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
    {.name = "MEM", .run = &CommandShell::mem, .word = WordEnd::at_blank},
    {.name = "LOADHIGH", .run = &CommandShell::loadhigh, .word = WordEnd::at_blank},
    {.name = "LH", .run = &CommandShell::loadhigh, .word = WordEnd::at_blank},
    {.name = "EXIT", .run = &CommandShell::exit, .word = WordEnd::at_blank},
};

// The comparison is exact and the table is in capitals, so the caller must pass the name in
// capitals.
const CommandShell::Builtin* CommandShell::find_builtin(std::string_view name) {
    for (const Builtin& b : builtins) {
        if (b.name == name) {
            return &b;
        }
    }
    return nullptr;
}

// Handed to the word splitter as its test. A name that is no built-in answers false.
bool CommandShell::ends_before_path(std::string_view name) {
    const Builtin* b = find_builtin(name);
    return b != nullptr && b->word == WordEnd::before_path;
}

// A drive that gives no directory is shown as its root, so the prompt always has something to
// print.
std::string CommandShell::current_directory_text(char drive) {
    const DosResult<std::string> text = dos_.current_directory(drive);
    return text.ok() ? text.value() : std::string{drive, ':', '\\'};
}

std::string CommandShell::prompt() {
    return current_directory_text(dos_.current_drive()) + ">";
}

void CommandShell::run() {
    // Keep only the memory the shell needs, so that programs can load; the
    // stack moves into the kept part first.
    Machine& m = context_.machine();
    m.cpu.ss = context_.own_segment();
    m.cpu.sp = ProgramContext::stack_top;
    platform::Registers shrink;
    // Function 4Ah resizes the block at ES to BX paragraphs of 16 bytes. The block starts at the
    // prefix, not at the shell's own segment, so the prefix's 100h bytes are added to the size.
    shrink.ax = 0x4A00;
    shrink.es = context_.psp();
    shrink.bx = static_cast<std::uint16_t>((ProgramContext::memory_bytes + 0x100) / 16);
    context_.dos(shrink);
    take_own_environment();
    // The loop has no exit of its own. The session leaves it from inside a call, through EXIT or
    // an exception such as the input source ending the session.
    for (;;) {
        context_.print(prompt());
        const std::string line = context_.read_line(127);
        execute_line(line);
    }
}

void CommandShell::execute_line(const std::string& typed) {
    const RedirectedLine parsed = take_redirections(typed);
    // Tested before a file is opened or created, so a malformed line leaves the disk alone.
    if (parsed.redirection.bad) {
        context_.print("Syntax error\r\n\r\n");
        return;
    }
    // No handle has been switched yet, so there is nothing to put back on this return.
    if (parsed.command_line.empty()) {
        return;
    }
    const CommandWord word = split_command_word(parsed.command_line, &ends_before_path);
    SavedStandardHandles saved;
    if (!apply_redirection(parsed.redirection, saved)) {
        context_.print("\r\n");  // the prompt comes after a blank line, as always
        return;
    }
    // Reset before each command so that an earlier CLS cannot suppress the blank line after this
    // one.
    screen_cleared_ = false;
    // Built-ins get the trimmed arguments; a program gets the untrimmed tail, since it reads its
    // command tail character by character as typed.
    run_command(word.command, trimmed(word.tail), word.tail);
    // Comes before the closing blank line, which must not end up in the redirected output.
    undo_redirection(saved);
    // The prompt follows after a blank line, except on a screen just cleared,
    // where it stands on the top row.
    if (!screen_cleared_) {
        context_.print("\r\n");
    }
}

// Puts an open file in place of a standard handle and returns a duplicate of the old one for
// undo_redirection. The duplicate must be made first, because forcing the file onto the handle
// replaces what it referred to. The extra file handle is then closed; the file stays open through
// the standard one.
std::uint16_t CommandShell::redirect(std::uint16_t standard, std::uint16_t file_handle) {
    const DosResult<std::uint16_t> saved = dos_.duplicate(standard);
    (void)dos_.force_duplicate(file_handle, standard);
    (void)dos_.close(file_handle);
    return saved.ok() ? saved.value() : no_handle;
}

bool CommandShell::apply_redirection(const Redirection& r, SavedStandardHandles& saved) {
    if (!r.input.empty()) {
        const DosResult<std::uint16_t> in = dos_.open(r.input, access_mode::read);
        if (!in.ok()) {
            context_.print("File not found\r\n");
            return false;
        }
        // Handle 0 is standard input. From here on, a failure further down has to undo this
        // switch.
        saved.input = redirect(0, in.value());
    }
    if (!r.output.empty()) {
        // Starts out as an error so that one test below covers both plain output, which always
        // creates the file, and an append whose file could not be opened.
        DosResult<std::uint16_t> out = DosError::file_not_found;
        if (r.append) {
            out = dos_.open(r.output, access_mode::write);
            if (out.ok()) {
                (void)dos_.seek(out.value(), SeekOrigin::end);
            }
        }
        if (!out.ok()) {
            out = dos_.create(r.output);
        }
        if (!out.ok()) {
            // Only the input can have been switched at this point, so the output is marked as
            // having nothing to restore.
            undo_redirection({.output = no_handle, .input = saved.input});
            context_.print(out.error() == DosError::access_denied ? "Access denied\r\n"
                                                                  : "File creation error\r\n");
            return false;
        }
        saved.output = redirect(1, out.value());
    }
    return true;
}

void CommandShell::undo_redirection(const SavedStandardHandles& saved) {
    auto restore = [this](std::uint16_t handle, std::uint16_t standard) {
        // no_handle marks a stream that was not switched, so its standard handle is left alone.
        // For the others, the duplicate is closed after use; otherwise each redirected command
        // would use up a handle.
        if (handle == no_handle) {
            return;
        }
        (void)dos_.force_duplicate(handle, standard);
        (void)dos_.close(handle);
    };
    restore(saved.output, 1);
    restore(saved.input, 0);
}

void CommandShell::run_command(const std::string& command, const std::string& arguments,
                               const std::string& tail) {
    // The capitals serve the drive and built-in tests only; a program is started with its name as
    // typed.
    const std::string name = upper(command);
    // "A:" changes the current drive.
    if (name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        if (!dos_.select_drive(name[0])) {
            context_.print("Invalid drive name\r\n");
        }
        return;
    }
    // Built-ins are looked up first, so a program file named DIR cannot be started by typing just
    // DIR.
    if (const Builtin* builtin = find_builtin(name)) {
        (this->*builtin->run)(arguments);
        return;
    }
    run_program(command, tail);
}

// Builds the command tail and the EXEC parameter block in the shell's own segment, then lets DOS
// load and run the child. DOS reads both from machine memory, so they must be complete before
// execute is called.
void CommandShell::run_program(const std::string& command, const std::string& tail) {
    const std::uint16_t own = context_.own_segment();
    Machine& m = context_.machine();
    // The tail area in a program prefix has 128 bytes: one for the length, up to 126 characters,
    // and the closing carriage return. Longer text is cut.
    const std::string text = tail.substr(0, 126);
    const platform::FarPointer tail_at = platform::FarPointer::at(own, ProgramContext::exec_tail);
    // The length does not count the carriage return: " /S" is stored as 3, the three characters,
    // then 0Dh.
    m.memory.write8(tail_at, static_cast<std::uint8_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        m.memory.write8(tail_at.plus(static_cast<std::uint16_t>(1 + i)),
                        static_cast<std::uint8_t>(text[i]));
    }
    m.memory.write8(tail_at.plus(static_cast<std::uint16_t>(1 + text.size())), 0x0D);
    const platform::FarPointer block = platform::FarPointer::at(own, ProgramContext::exec_block);
    m.memory.write16(block, 0);  // the child gets a copy of our environment
    // Words 2 and 4 of the block are the offset and segment of the tail, in the order of a far
    // pointer.
    m.memory.write16(block.plus(2), ProgramContext::exec_tail);
    m.memory.write16(block.plus(4), own);
    // Offsets 6 to 13 hold the two far pointers to file control blocks. All are set to FFFFh, as
    // the shell prepares no such blocks for the child.
    for (std::uint16_t i = 6; i < 14; i += 2) {
        m.memory.write16(block.plus(i), 0xFFFF);
    }
    const DosResult<> result = dos_.execute(command, ProgramContext::exec_block);
    // The search block may have been the child's; it is ours again.
    dos_.set_transfer_area(ProgramContext::search_block);
    // A program that could not be started leaves last_exit_code_ as it was, so ERRORLEVEL still
    // reports the one before.
    if (!result.ok()) {
        context_.print(result.error() == DosError::not_enough_memory
                           ? "Program too big to fit in memory\r\n"
                           : "Bad command or file name\r\n");
        return;
    }
    last_exit_code_ = dos_.return_code();
}

void CommandShell::cls(const std::string&) {
    platform::Registers state;
    // Function 0Fh returns the column count in AH and the active page in BH; both are used below.
    state.ax = 0x0F00;
    const platform::Registers video = context_.call(0x10, state);
    const std::uint8_t rows = context_.machine().memory.read8(
        platform::FarPointer::at(platform::bda::segment, platform::bda::rows_minus_one));
    platform::Registers clear;
    // Function 06h with AL = 0 blanks the whole window from CX to DX, using the attribute in BH
    // (07h, light grey on black). With 80 columns and a last row of 24, DX is 184Fh. A row count
    // of 0 in the BIOS data area is taken as 25 rows.
    clear.ax = 0x0600;
    clear.bx = 0x0700;
    clear.cx = 0;
    clear.dx =
        platform::make_word(rows == 0 ? 24 : rows, static_cast<std::uint8_t>(video.ah() - 1));
    context_.call(0x10, clear);
    platform::Registers home;
    home.ax = 0x0200;
    // Clearing does not move the cursor, so it is sent to the top left here, on the page that is
    // being shown.
    home.bx = static_cast<std::uint16_t>(video.bh() << 8);
    home.dx = 0;
    context_.call(0x10, home);
    // Tells execute_line to leave out its blank line.
    screen_cleared_ = true;
}

std::string CommandShell::dir_pattern(const std::string& path) {
    // A name that is a directory lists that directory.
    std::string pattern = path;
    // An empty path gives "*.*" and "A:" gives "A:*.*", which lists the current directory of that
    // drive.
    if (pattern.empty() || pattern.back() == '\\' || pattern.back() == ':') {
        return pattern + "*.*";
    }
    if (dos_.is_directory(pattern)) {
        return pattern + "\\*.*";
    }
    // "DIR NAME" lists NAME with any extension.
    const std::size_t separator = pattern.find_last_of("\\:");
    // Only the last part is searched for a dot, so one in a directory's name does not stop ".*"
    // from being added.
    const std::string last =
        separator == std::string::npos ? pattern : pattern.substr(separator + 1);
    if (last.find('.') == std::string::npos) {
        pattern += ".*";
    }
    return pattern;
}

// Makes the full directory shown above a listing. With C:\GAMES current, the pattern "SUB\*.*" is
// shown as C:\GAMES\SUB.
std::string CommandShell::dir_heading(char drive, const std::string& pattern) {
    std::string shown = upper(directory_part(pattern));
    // The drive letter is dropped because the caller passes the drive separately and it is put in
    // front again below.
    if (shown.size() >= 2 && shown[1] == ':') {
        shown = shown.substr(2);
    }
    std::string directory;
    if (shown.empty() || shown[0] != '\\') {
        directory = current_directory_text(drive);
        if (!shown.empty()) {
            // A root directory already ends in a backslash and must not get a second one.
            directory += (directory.back() == '\\' ? "" : "\\") + shown;
        }
    } else {
        directory = std::string{drive, ':'} + shown;
    }
    // A final backslash goes, except in a root such as "C:\", whose three characters are kept.
    if (directory.size() > 3 && directory.back() == '\\') {
        directory.pop_back();
    }
    return directory;
}

void CommandShell::dir(const std::string& arguments) {
    const DirArguments given = parse_dir_arguments(arguments);
    const std::string pattern = dir_pattern(given.path);
    const char drive = pattern.size() >= 2 && pattern[1] == ':'
                           ? static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])))
                           : dos_.current_drive();
    context_.print(std::string(" Volume in drive ") + drive + " has no label\r\n");
    context_.print(" Directory of " + dir_heading(drive, pattern) + "\r\n\r\n");
    // The directory attribute adds directories to the ordinary files; it does not limit the search
    // to them.
    DosResult<FoundEntry> found = dos_.find_first(pattern, attribute::directory);
    if (!found.ok()) {
        context_.print(message_of_missing(found.error()));
        return;
    }
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    int column = 0;
    for (; found.ok(); found = dos_.find_next()) {
        // The reference points into found, which the loop step overwrites, so it must not be kept
        // past this turn.
        const FoundEntry& entry = found.value();
        if (given.wide) {
            context_.print(
                pad_right(entry.is_directory() ? "[" + entry.name + "]" : entry.name, 16));
            // Five entries of 16 characters fill an 80-column row.
            if (++column == 5) {
                context_.print("\r\n");
                column = 0;
            }
        } else {
            context_.print(dir_line(entry));
        }
        // Directories are listed but count neither as files nor towards the bytes.
        if (!entry.is_directory()) {
            ++files;
            bytes += entry.size;
        }
    }
    // Ends a row left incomplete; a full row has already had its line end.
    if (given.wide && column != 0) {
        context_.print("\r\n");
    }
    context_.print(pad_left(std::to_string(files), 9) + " file(s)" +
                   pad_left(with_thousands(bytes), 15) + " bytes\r\n");
    context_.print(pad_left(with_thousands(dos_.free_bytes(drive)), 31) + " bytes free\r\n");
}

void CommandShell::cd(const std::string& arguments) {
    const std::string path = trimmed(arguments);
    // Without a path, or with a drive alone, CD only reports. "CD A:" prints the directory of A:
    // and does not make A: the current drive.
    if (path.empty() || (path.size() == 2 && path[1] == ':')) {
        const char drive =
            path.empty() ? dos_.current_drive()
                         : static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        const DosResult<std::string> current = dos_.current_directory(drive);
        if (!current.ok()) {
            context_.print("Invalid drive name\r\n");
            return;
        }
        context_.print(current.value() + "\r\n");
        return;
    }
    if (!dos_.change_directory(path).ok()) {
        context_.print("Invalid directory\r\n");
    }
}

void CommandShell::md(const std::string& arguments) {
    const std::string path = trimmed(arguments);
    if (path.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    if (!dos_.make_directory(path).ok()) {
        context_.print("Unable to create directory\r\n");
    }
}

void CommandShell::rd(const std::string& arguments) {
    const std::string path = trimmed(arguments);
    if (path.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    // The error code is not looked at, which is why the message lists several causes.
    if (!dos_.remove_directory(path).ok()) {
        context_.print("Invalid path, not directory,\r\nor directory not empty\r\n");
    }
}

void CommandShell::type(const std::string& arguments) {
    const std::vector<std::string> w = words(arguments);
    if (w.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    const DosResult<std::uint16_t> file = dos_.open(w[0], access_mode::read);
    if (!file.ok()) {
        context_.print(file.error() == DosError::access_denied ? "Access denied\r\n"
                                                               : message_of_missing(file.error()));
        return;
    }
    // DOS reads into the shell's buffer in machine memory, so the search for Ctrl-Z looks at the
    // bytes there.
    const Memory& m = context_.machine().memory;
    for (;;) {
        const DosResult<std::uint16_t> got =
            dos_.read(file.value(), ProgramContext::io_buffer_size);
        if (!got.ok() || got.value() == 0) {
            break;
        }
        // TYPE stops at Ctrl-Z, the end of a text file.
        std::uint16_t n = got.value();
        bool end = false;
        for (std::uint16_t i = 0; i < n; ++i) {
            if (m.read8(platform::FarPointer::at(
                    context_.own_segment(),
                    static_cast<std::uint16_t>(ProgramContext::io_buffer + i))) == 0x1A) {
                // Cuts the block just before the Ctrl-Z: if it is the third byte, two bytes are
                // written. The end flag then stops the reading, so nothing after it is shown even
                // if the file goes on.
                n = i;
                end = true;
                break;
            }
        }
        (void)dos_.write(1, n);
        if (end) {
            break;
        }
    }
    (void)dos_.close(file.value());
}

void CommandShell::del(const std::string& arguments) {
    const std::vector<std::string> w = words(arguments);
    if (w.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    std::string pattern = w[0];
    // Naming a directory means all the files in it, so the question below is asked for it too.
    if (dos_.is_directory(pattern)) {
        pattern += "\\*.*";
    }
    const std::string directory = directory_part(pattern);
    // Emptying a whole directory is asked first, as DOS does: the folder is
    // the user's own on the host.
    const std::string name = name_part(pattern);
    if (name == "*.*" || name == "*" || name == "????????.???") {
        // Asked again on any other answer; input that never answers (a
        // redirected file at its end) deletes nothing.
        bool confirmed = false;
        // Only Y goes on and only N stops at once. After ten other answers the loop gives up with
        // confirmed still false.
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
    // With attribute 0 the search finds ordinary files only, so directories and hidden or system
    // files are not deleted.
    DosResult<FoundEntry> found = dos_.find_first(pattern, 0);
    if (!found.ok()) {
        context_.print(message_of_missing(found.error()));
        return;
    }
    // All names are collected before the first deletion, since removing entries while the search
    // is running would change the directory under it.
    std::vector<std::string> names;
    for (; found.ok(); found = dos_.find_next()) {
        names.push_back(found.value().name);
    }
    bool denied = false;
    for (const std::string& each : names) {
        // The search returns bare names, so the directory is put in front. A refused file does not
        // stop the rest; one message at the end stands for all refusals.
        if (!dos_.remove(directory + each).ok()) {
            denied = true;
        }
    }
    if (denied) {
        context_.print("Access denied\r\n");
    }
}

// The second name is given without a path: REN SUB\OLD.TXT NEW.TXT renames to SUB\NEW.TXT.
void CommandShell::ren(const std::string& arguments) {
    const std::vector<std::string> w = words(arguments);
    if (w.size() < 2) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    // The new name stays in the old one's directory.
    if (!dos_.rename(w[0], directory_part(w[0]) + w[1]).ok()) {
        context_.print("Duplicate file name or file not found\r\n");
    }
}

void CommandShell::echo(const std::string& arguments) {
    std::string text = arguments;
    // The command word of ECHO ends before a dot, so "ECHO." arrives here as "." and prints an
    // empty line. This test comes before ON and OFF, so "ECHO.ON" prints ON and leaves the setting
    // alone.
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

void CommandShell::ver(const std::string&) {
    const DosVersion v = dos_.version();
    context_.print("\r\nDOS Version " + std::to_string(v.major) + "." + two_digits(v.minor) +
                   "\r\n");
}

// A date given as an argument is tried without asking. If it is refused, given is cleared, which
// makes the next turn show the current date and prompt; an empty answer there leaves the date
// unchanged.
void CommandShell::date(const std::string& arguments) {
    std::string given = trimmed(arguments);
    for (;;) {
        if (given.empty()) {
            platform::Registers r;
            r.ax = 0x2A00;
            const platform::Registers d = context_.dos(r);
            // Function 2Ah returns the weekday in AL, the year in CX, the month in DH and the day
            // in DL. The remainder keeps the index inside the table.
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
            // Two-digit years from 80 to 99 belong to the 1900s and smaller ones to the 2000s: 93
            // is 1993, 5 is 2005. A year of 100 or more is taken as written.
            if (year < 80)
                year += 2000;
            else if (year < 100)
                year += 1900;
            platform::Registers set;
            set.ax = 0x2B00;
            set.cx = static_cast<std::uint16_t>(year);
            set.dx = platform::make_word(static_cast<std::uint8_t>(month),
                                         static_cast<std::uint8_t>(day));
            // The ranges are tested before DOS is asked, because the casts to bytes above would
            // turn month 257 into 1. DOS itself judges whether the day exists, answering AL = 0
            // when it has set the date.
            ok = month > 0 && month < 256 && day > 0 && day < 256 && context_.dos(set).al() == 0;
        }
        if (ok) {
            return;
        }
        context_.print("Invalid date\r\n");
        given.clear();
    }
}

// Asks and repeats in the same way as date().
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
        // The suffix is taken off before the numbers are read and decides whether the hour counts
        // on a 12-hour clock.
        if (!text.empty() && (text.back() == 'P' || text.back() == 'A')) {
            pm = text.back() == 'P';
            am = !pm;
            text.pop_back();
        }
        // Fields left out keep their zeros, so "14" means 14:00:00.00.
        const int fields =
            std::sscanf(text.c_str(), "%d:%d:%d.%d", &hour, &minute, &second, &hundredths);
        bool ok = fields >= 1 && hour >= 0 && hour <= 23;
        // With a suffix the hour must be 1 to 12; the remainder then maps 12a to 0, 12p to 12 and
        // 1p to 13, while 13p is refused.
        if (ok && (pm || am)) {
            ok = hour >= 1 && hour <= 12;
            hour = hour % 12 + (pm ? 12 : 0);
        }
        if (ok) {
            platform::Registers set;
            set.ax = 0x2D00;
            // Clamping keeps a large number from wrapping into a valid byte: minute 300 becomes
            // 255, which DOS refuses, instead of 44. Negative values would clamp to 0, so they are
            // tested separately below.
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
    // Bits 4 and 5 of the BIOS equipment word give the initial video mode; both set means a
    // monochrome adapter.
    const bool monochrome = ((context_.call(0x11, equipment).ax >> 4) & 3) == 3;
    platform::Registers state;
    state.ax = 0x0F00;
    const platform::Registers before = context_.call(0x10, state);
    int mode = -1;
    std::string lines_text;
    if (what == "CON" || what == "CON:") {
        std::string columns_text;
        // The word splitter breaks at "=", so LINES=43 arrives as two words, the key and then its
        // value. The loop stops one short of the end so that w[i + 1] exists.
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
        // Without COLS the present column count stays. 80 columns then select mode 3 and 40 select
        // mode 1; a monochrome adapter has mode 7 for 80 only.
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
            // A mode number may be hexadecimal with a final H: "10H" is 16. The limit is 7Fh
            // because the BIOS takes bit 7 of the mode as a request to keep the screen contents.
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
    // Without a row count 25 is meant, so a plain MODE CO80 also leaves a 43- or 50-row screen.
    const int lines = lines_text.empty() ? 25 : std::atoi(lines_text.c_str());
    if (lines != 25 && lines != 43 && lines != 50) {
        context_.print("Invalid parameter - " + lines_text + "\r\n");
        return;
    }
    platform::Registers display;
    display.ax = 0x1A00;
    // A VGA BIOS answers function 1Ah with 1Ah in AL; an older one does not know the call.
    const bool vga = context_.call(0x10, display).al() == 0x1A;
    platform::Registers ega;
    ega.ax = 0x1200;
    ega.bx = 0x0010;
    // An EGA or VGA BIOS replaces BL with its memory size; a BL still at 10h means that nobody
    // answered.
    const bool ega_class = context_.call(0x10, ega).bl() != 0x10;
    const bool text = mode <= 3 || mode == 7;
    if (lines != 25 && (!text || !ega_class || mode == 7 || (lines == 50 && !vga))) {
        context_.print(std::to_string(lines) + " lines are not available on this display\r\n");
        return;
    }
    if (vga && text) {
        // 43 rows of 8 lines fill 350 scan lines, 25 and 50 rows fill 400.
        platform::Registers scan_lines;
        // The chosen scan line count takes effect at the next mode set, so this call has to come
        // before it.
        scan_lines.ax = lines == 43 ? 0x1201 : 0x1202;
        scan_lines.bx = 0x0030;
        context_.call(0x10, scan_lines);
    }
    platform::Registers set;
    set.ax = static_cast<std::uint16_t>(mode);
    context_.call(0x10, set);
    // The small font is loaded after the mode set, which would otherwise put the default font
    // back. The BIOS works out the rows from the font height: 350 lines give 43 rows, 400 give 50.
    if (lines != 25) {
        platform::Registers font;
        font.ax = 0x1112;  // the 8-line font
        font.bx = 0;
        context_.call(0x10, font);
    }
    // Reads the mode back to learn whether the adapter accepted it; the mask removes the
    // keep-screen bit.
    if ((context_.call(0x10, state).al() & 0x7F) != mode) {
        context_.print("Invalid parameter - " + w[0] + "\r\n");
    }
}

void CommandShell::errorlevel(const std::string&) {
    context_.print("ERRORLEVEL " + std::to_string(last_exit_code_) + "\r\n");
}

void CommandShell::exit(const std::string&) {
    context_.exit(0);
}

// The entry holds a reference to the machine, which must outlive the definition. Context and shell
// are built anew each time the entry runs, so a second shell started from the first has its own
// exit code and ECHO setting.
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
