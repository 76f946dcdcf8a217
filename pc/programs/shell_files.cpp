// The shell's file commands: TYPE, DEL and REN.

#include "pc/programs/command_shell.h"
#include "pc/programs/shell_messages.h"
#include "pc/programs/text.h"

namespace pc {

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
    for (;;) {
        const DosResult<std::uint16_t> got =
            dos_.read(file.value(), ProgramContext::io_buffer_size);
        if (!got.ok() || got.value() == 0) {
            break;
        }
        // TYPE stops at Ctrl-Z, the end of a text file.
        const std::uint16_t n = bytes_before_end_of_file(got.value());
        (void)dos_.write(1, n);
        if (n != got.value()) {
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
    DosResult<FoundEntry> found = dos_.find_first(pattern, 0);
    if (!found.ok()) {
        context_.print(message_of_missing(found.error()));
        return;
    }
    std::vector<std::string> names;
    for (; found.ok(); found = dos_.find_next()) {
        names.push_back(found.value().name);
    }
    bool denied = false;
    for (const std::string& each : names) {
        if (!dos_.remove(directory + each).ok()) {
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
    if (!dos_.rename(w[0], directory_part(w[0]) + w[1]).ok()) {
        context_.print("Duplicate file name or file not found\r\n");
    }
}

}  // namespace pc
