// The shell's directory commands: DIR (with /W), CD, MD and RD.

#include "pc/programs/command_shell.h"
#include "pc/programs/shell_messages.h"
#include "pc/programs/text.h"

namespace pc {

namespace {

// One line of DIR's long listing.
std::string dir_line(const FoundEntry& entry) {
    const std::string& name = entry.name;
    // "." and ".." are kept whole in the name column; split at their first dot they would have an
    // empty base.
    const bool dots = name == "." || name == "..";
    const std::size_t dot = name.find('.');
    const std::string base = dots ? name : name.substr(0, dot);
    const std::string extension = dots || dot == std::string::npos ? "" : name.substr(dot + 1);
    // DOS packs the hour in bits 15 to 11 and the minute in bits 10 to 5: 6BC0h is hour 13, minute
    // 30, shown as " 1:30p". Hours 0 and 12 both show as 12, told apart by the "a" or "p".
    const int hour = entry.time >> 11;
    const int minute = (entry.time >> 5) & 0x3F;
    // The date holds years since 1980 from bit 9, the month in bits 8 to 5 and the day below:
    // 1821h gives 12, 1 and 1, shown as "01-01-92".
    const std::string when = two_digits((entry.date >> 5) & 0x0F) + "-" +
                             two_digits(entry.date & 0x1F) + "-" +
                             two_digits(((entry.date >> 9) + 1980) % 100) + "  " +
                             pad_left(std::to_string(hour % 12 == 0 ? 12 : hour % 12), 2) + ":" +
                             two_digits(minute) + (hour < 12 ? "a" : "p");
    // The directory mark is ten characters wide, like the padded size, so the dates stay in one
    // column.
    return pad_right(base, 8) + " " + pad_right(extension, 3) +
           (entry.is_directory() ? std::string(" <DIR>    ")
                                 : pad_left(std::to_string(entry.size), 10)) +
           " " + when + "\r\n";
}

}  // namespace

std::string CommandShell::dir_pattern(const std::string& path) {
    // A name that is a directory lists that directory.
    std::string pattern = path;
    // The empty test must come first, as back() needs a character. "B:" becomes "B:*.*" here
    // without asking whether it is a directory.
    if (pattern.empty() || pattern.back() == '\\' || pattern.back() == ':') {
        return pattern + "*.*";
    }
    if (dos_.is_directory(pattern)) {
        return pattern + "\\*.*";
    }
    // "DIR NAME" lists NAME with any extension.
    const std::size_t separator = pattern.find_last_of("\\:");
    // Only the last component is searched for a dot, so "A.B\NOTE" still becomes "A.B\NOTE.*".
    const std::string last =
        separator == std::string::npos ? pattern : pattern.substr(separator + 1);
    if (last.find('.') == std::string::npos) {
        pattern += ".*";
    }
    return pattern;
}

std::string CommandShell::dir_heading(char drive, const std::string& pattern) {
    // Only the directory part of the pattern is shown. With C:\WORK current, "SUB\*.*" is put
    // behind it and gives "C:\WORK\SUB"; a part that starts at the root replaces the current
    // directory.
    std::string shown = upper(directory_part(pattern));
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
    // A path longer than three characters loses its last backslash; the root, "C:\", must keep it.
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
    // Asking for the directory attribute brings subdirectories into the listing along with the
    // files.
    DosResult<FoundEntry> found = dos_.find_first(pattern, attribute::directory);
    if (!found.ok()) {
        context_.print(message_of_missing(found.error()));
        return;
    }
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    int column = 0;
    // find_next takes no argument and goes on from the last find_first, so no other search should
    // start inside this loop. The entry is a reference into found and lasts only until the next
    // step.
    for (; found.ok(); found = dos_.find_next()) {
        const FoundEntry& entry = found.value();
        if (given.wide) {
            context_.print(
                pad_right(entry.is_directory() ? "[" + entry.name + "]" : entry.name, 16));
            // Five names of 16 characters fill an 80-column row.
            if (++column == 5) {
                context_.print("\r\n");
                column = 0;
            }
        } else {
            context_.print(dir_line(entry));
        }
        if (!entry.is_directory()) {
            ++files;
            bytes += entry.size;
        }
    }
    // A full last row has already been ended and left column at 0: seven names need this line end,
    // ten do not.
    if (given.wide && column != 0) {
        context_.print("\r\n");
    }
    context_.print(pad_left(std::to_string(files), 9) + " file(s)" +
                   pad_left(with_thousands(bytes), 15) + " bytes\r\n");
    context_.print(pad_left(with_thousands(dos_.free_bytes(drive)), 31) + " bytes free\r\n");
}

void CommandShell::cd(const std::string& arguments) {
    const std::string path = trimmed(arguments);
    // A drive alone, as in "B:", shows that drive's current directory and changes nothing; "B:\"
    // is longer and goes on to the change below.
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
    if (!dos_.remove_directory(path).ok()) {
        context_.print("Invalid path, not directory,\r\nor directory not empty\r\n");
    }
}

// The whole path in capitals, with the drive and from the root: "C:\SUB\A.TXT".
std::string CommandShell::full_path(const std::string& path) {
    // Works on the text alone, without asking whether the file exists. COPY compares two of these
    // results to see whether source and target are the same file, so the capitals and the resolved
    // dots matter.
    std::string rest = upper(path);
    char drive = 0;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = rest[0];
        rest = rest.substr(2);
    } else {
        drive = dos_.current_drive();
    }
    if (rest.empty() || rest[0] != '\\') {
        // The current directory's text starts with its drive, which is cut off here. A doubled
        // backslash from the join does no harm, since empty components are dropped below.
        rest = current_directory_text(drive).substr(2) + "\\" + rest;
    }
    std::vector<std::string> kept;
    std::string component;
    // The index runs one past the end so that the last component is stored even without a
    // backslash behind it.
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != '\\') {
            component += rest[i];
            continue;
        }
        if (component == "..") {
            // ".." at the root stays at the root: "C:\..\A.TXT" gives "C:\A.TXT".
            if (!kept.empty()) {
                kept.pop_back();
            }
        } else if (!component.empty() && component != ".") {
            kept.push_back(component);
        }
        component.clear();
    }
    std::string whole{drive, ':'};
    for (const std::string& k : kept) {
        whole += "\\" + k;
    }
    // The root itself comes out as "C:", with no backslash.
    return whole;
}

}  // namespace pc
