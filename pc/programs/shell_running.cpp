// How the shell runs what a line names: redirection of the standard handles
// around a command, programs found along PATH and loaded through DOS, and
// their exit codes.

#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"

namespace pc {

// The order matters: the standard handle is duplicated before it is overwritten, and the file's
// first handle is closed only once the standard one refers to the file. The returned duplicate is
// what undo_redirection needs to bring the old device or file back; no_handle tells it to leave
// that standard handle alone.
std::uint16_t CommandShell::redirect(std::uint16_t standard, std::uint16_t file_handle) {
    const DosResult<std::uint16_t> saved = dos_.duplicate(standard);
    (void)dos_.force_duplicate(file_handle, standard);
    (void)dos_.close(file_handle);
    return saved.ok() ? saved.value() : no_handle;
}

// Fields of saved for which nothing is redirected are left as they came, so the caller must pass
// them in as no_handle. After a false return the input is already back and its saved handle
// closed, so the caller must not undo it again.
bool CommandShell::apply_redirection(const Redirection& r, SavedStandardHandles& saved) {
    if (!r.input.empty()) {
        const DosResult<std::uint16_t> in = dos_.open(r.input, access_mode::read);
        if (!in.ok()) {
            context_.print("File not found\r\n");
            return false;
        }
        saved.input = redirect(0, in.value());
    }
    if (!r.output.empty()) {
        // Starting as an error lets a plain ">" go straight to create below. With ">>" an existing
        // file is opened and positioned at its end, and create is the fallback when it can't be
        // opened.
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
            // Only the input can have been redirected by now. It has to be restored here, or the
            // shell would go on reading its commands from the file.
            undo_redirection({.output = no_handle, .input = saved.input});
            context_.print(out.error() == DosError::access_denied ? "Access denied\r\n"
                                                                  : "File creation error\r\n");
            return false;
        }
        saved.output = redirect(1, out.value());
    }
    return true;
}

// Copies each saved handle back over its standard number, then closes the copy, so that redirected
// commands don't use up the shell's handles.
void CommandShell::undo_redirection(const SavedStandardHandles& saved) {
    auto restore = [this](std::uint16_t handle, std::uint16_t standard) {
        if (handle == no_handle) {
            return;
        }
        (void)dos_.force_duplicate(handle, standard);
        (void)dos_.close(handle);
    };
    restore(saved.output, 1);
    restore(saved.input, 0);
}

namespace {

// What a command word may name, in the order DOS tries them.
const char* const runnable_extensions[] = {"COM", "EXE", "BAT"};

}  // namespace

std::vector<std::string> CommandShell::path_directories() {
    std::vector<std::string> directories;
    std::string current;
    // The added ";" ends the last entry like the others, so no extra step is needed after the
    // loop. "C:\DOS;;A:" gives "C:\DOS\" and "A:": empty entries are dropped, and each result can
    // be joined directly to a file name.
    for (char c : environment_value("PATH") + ";") {
        if (c != ';') {
            current += c;
            continue;
        }
        current = trimmed(current);
        if (!current.empty()) {
            directories.push_back(current.back() == '\\' || current.back() == ':' ? current
                                                                                  : current + "\\");
        }
        current.clear();
    }
    return directories;
}

// A name with a drive or a directory is looked for there only; a bare name
// in the current directory first, then in each directory of PATH. Without
// an extension, NAME.COM, NAME.EXE and NAME.BAT are tried in each.
void CommandShell::run_program(const std::string& command, const std::string& tail) {
    const std::string name = name_part(command);
    const std::size_t dot = name.find('.');
    const std::string extension = dot == std::string::npos ? "" : upper(name.substr(dot + 1));
    // An empty place stands for the current directory, as the name is then used without a prefix.
    // PATH is added only in that case.
    std::vector<std::string> places{directory_part(command)};
    if (places[0].empty()) {
        for (const std::string& directory : path_directories()) {
            places.push_back(directory);
        }
    }
    // Place comes before extension: NAME.BAT in the current directory wins over NAME.COM in a PATH
    // directory. A typed extension other than the three matches nothing and ends in the message
    // below.
    for (const std::string& place : places) {
        for (const char* each : runnable_extensions) {
            if (!extension.empty() && extension != each) {
                continue;
            }
            const std::string path = place + (extension.empty() ? name + "." + each : name);
            // A directory called NAME.COM must not end the search, so it is passed over like a
            // missing file.
            const DosResult<std::uint8_t> found = dos_.attributes(path);
            if (!found.ok() || (found.value() & attribute::directory) != 0) {
                continue;
            }
            if (std::string_view(each) == "BAT") {
                start_batch(path, command, tail);
            } else {
                execute_program(path, tail);
            }
            // The first match is final: if it fails to load, no later place is tried.
            return;
        }
    }
    context_.print("Bad command or file name\r\n");
}

void CommandShell::execute_program(const std::string& path, const std::string& tail) {
    const std::uint16_t own = context_.own_segment();
    Machine& m = context_.machine();
    // With the count byte in front and the carriage return behind, 126 characters fill the 128
    // bytes that a PSP has for the command tail. Longer text is cut. The count leaves out the
    // return: " /W" is stored as 03 20 2F 57 0D.
    const std::string text = tail.substr(0, 126);
    const platform::FarPointer tail_at = platform::FarPointer::at(own, ProgramContext::exec_tail);
    m.memory.write8(tail_at, static_cast<std::uint8_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        m.memory.write8(tail_at.plus(static_cast<std::uint16_t>(1 + i)),
                        static_cast<std::uint8_t>(text[i]));
    }
    m.memory.write8(tail_at.plus(static_cast<std::uint16_t>(1 + text.size())), 0x0D);
    const platform::FarPointer block = platform::FarPointer::at(own, ProgramContext::exec_block);
    m.memory.write16(block, 0);  // the child gets a copy of our environment
    m.memory.write16(block.plus(2), ProgramContext::exec_tail);
    m.memory.write16(block.plus(4), own);
    // Bytes 6 to 13 are the two FCB pointers of the parameter block, both set to FFFF:FFFF.
    for (std::uint16_t i = 6; i < 14; i += 2) {
        m.memory.write16(block.plus(i), 0xFFFF);
    }
    const DosResult<> result = dos_.execute(path, ProgramContext::exec_block);
    // The search block may have been the child's; it is ours again.
    dos_.set_transfer_area(ProgramContext::search_block);
    if (!result.ok()) {
        context_.print(result.error() == DosError::not_enough_memory
                           ? "Program too big to fit in memory\r\n"
                           : "Bad command or file name\r\n");
        return;
    }
    // Reached only when the program ran, so a failed load leaves the previous exit code for
    // ERRORLEVEL to show.
    last_exit_code_ = dos_.return_code();
}

void CommandShell::errorlevel(const std::string&) {
    context_.print("ERRORLEVEL " + std::to_string(last_exit_code_) + "\r\n");
}

void CommandShell::exit(const std::string&) {
    context_.exit(0);
}

}  // namespace pc
