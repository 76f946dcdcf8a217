// COPY as a DOS 5 user knows it: one file or many (wildcards, or a
// directory's files), to a file, a directory or a name pattern; sources
// joined with "+" become one file. Each file keeps its date, the names are
// listed when there are several, and the count ends the command. A device
// (CON, NUL, PRN, AUX) may stand for a source or the destination: what is
// read from a device ends at Ctrl-Z ("COPY CON NOTE.TXT").

#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"

namespace pc {

namespace {

bool has_wildcards(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

// One half of an 8.3 name through a pattern: "?" takes the source's letter
// there, "*" the rest of the source's half.
std::string through_pattern(const std::string& pattern, const std::string& source) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '*') {
            if (i < source.size()) {
                out += source.substr(i);
            }
            break;
        }
        if (pattern[i] == '?') {
            if (i < source.size()) {
                out += source[i];
            }
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The destination's name for a source name: "*.BAK" makes A.TXT into A.BAK.
std::string target_name(const std::string& pattern, const std::string& source) {
    const auto halves = [](const std::string& name) {
        const std::size_t dot = name.find('.');
        return std::make_pair(name.substr(0, dot),
                              dot == std::string::npos ? std::string() : name.substr(dot + 1));
    };
    const auto [pattern_base, pattern_extension] = halves(pattern);
    const auto [base, extension] = halves(source);
    const std::string new_extension = through_pattern(pattern_extension, extension);
    return through_pattern(pattern_base, base) + (new_extension.empty() ? "" : "." + new_extension);
}

}  // namespace

void CommandShell::copy(const std::string& arguments) {
    // Switches (/A, /B, /V) are taken and change nothing here.
    std::vector<std::string> parts;
    std::string joined;
    for (const std::string& w : words(arguments)) {
        if (w[0] == '/') {
            continue;
        }
        joined += (joined.empty() || joined.back() == '+' || w[0] == '+' ? "" : " ") + w;
    }
    parts = words(joined);
    if (parts.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }
    std::vector<std::string> sources;
    {
        std::string rest = parts[0];
        for (std::size_t plus = rest.find('+'); plus != std::string::npos; plus = rest.find('+')) {
            if (plus != 0) {
                sources.push_back(rest.substr(0, plus));
            }
            rest = rest.substr(plus + 1);
        }
        if (!rest.empty()) {
            sources.push_back(rest);
        }
    }
    const bool joining = sources.size() > 1;
    std::string destination = parts.size() > 1 ? parts[1] : "";
    if (sources.empty()) {
        context_.print("Required parameter missing\r\n");
        return;
    }

    // A source that names a directory copies the files in it.
    for (std::string& source : sources) {
        if (dos_.is_directory(source)) {
            source += source.back() == '\\' ? "*.*" : "\\*.*";
        }
    }
    // The files each source names, as found.
    struct Found {
        std::string path;
        std::string name;
        bool device = false;
    };
    std::vector<Found> files;
    for (const std::string& source : sources) {
        if (names_device(source)) {
            files.push_back({source, upper(name_part(source)), true});
            continue;
        }
        DosResult<FoundEntry> found = dos_.find_first(source, 0);
        if (!found.ok()) {
            if (!joining) {
                context_.print("File not found - " + upper(source) + "\r\n");
                context_.print("        0 file(s) copied\r\n");
                return;
            }
            continue;
        }
        for (; found.ok(); found = dos_.find_next()) {
            const std::string& name = found.value().name;
            files.push_back({directory_part(source) + name, name});
        }
    }
    if (files.empty()) {
        context_.print("File not found - " + upper(sources[0]) + "\r\n");
        context_.print("        0 file(s) copied\r\n");
        return;
    }

    // Where each goes: into a directory, through a name pattern, or to one
    // name. Without a destination, into the current directory, or (joining)
    // onto the first source.
    std::string target_directory;
    std::string target_pattern = "*.*";
    if (destination.empty()) {
        if (joining) {
            target_pattern = files[0].path;
        }
    } else {
        const bool is_directory =
            !names_device(destination) && (dos_.is_directory(destination) ||
                                           destination.back() == '\\' || destination.back() == ':');
        if (is_directory) {
            target_directory = destination;
            if (target_directory.back() != '\\' && target_directory.back() != ':') {
                target_directory += '\\';
            }
        } else {
            target_directory = directory_part(destination);
            target_pattern = name_part(destination);
        }
    }
    // Many files to one name are joined into it, as with "+".
    const bool combining = joining || (!has_wildcards(target_pattern) && files.size() > 1);
    const bool list_names = combining || files.size() > 1 || has_wildcards(sources[0]);

    auto close = [this](std::uint16_t handle) { (void)dos_.close(handle); };
    int copied = 0;
    std::uint16_t joined_handle = no_handle;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Found& file = files[i];
        const std::string target =
            target_pattern.find_first_of("\\:") != std::string::npos
                ? target_pattern
                : target_directory +
                      (combining ? target_pattern : target_name(target_pattern, file.name));
        if (list_names) {
            context_.print(upper(file.path) + "\r\n");
        }
        const bool onto_itself = full_path(file.path) == full_path(target);
        if (onto_itself && !(combining && i == 0)) {
            context_.print("File cannot be copied onto itself\r\n");
            continue;
        }
        const DosResult<std::uint16_t> opened = dos_.open(file.path, access_mode::read);
        if (!opened.ok()) {
            context_.print("Access denied\r\n");
            continue;
        }
        const std::uint16_t source = opened.value();
        std::uint16_t out = joined_handle;
        if (out == no_handle) {
            DosResult<std::uint16_t> created = DosError::file_not_found;
            if (onto_itself) {
                // Joined onto the first source: the rest goes on at its end.
                created = dos_.open(target, access_mode::write);
                if (created.ok()) {
                    (void)dos_.seek(created.value(), SeekOrigin::end);
                }
            } else {
                created = dos_.create(target);
            }
            if (!created.ok()) {
                close(source);
                context_.print(created.error() == DosError::path_not_found
                                   ? "Invalid directory\r\n"
                                   : "File creation error\r\n");
                break;
            }
            out = created.value();
        }
        bool full = false;
        if (!onto_itself) {
            for (;;) {
                const DosResult<std::uint16_t> got =
                    dos_.read(source, ProgramContext::io_buffer_size);
                if (!got.ok() || got.value() == 0) {
                    break;
                }
                const std::uint16_t count =
                    file.device ? bytes_before_end_of_file(got.value()) : got.value();
                const DosResult<std::uint16_t> put = dos_.write(out, count);
                if (!put.ok() || put.value() != count) {
                    full = true;
                    break;
                }
                if (count != got.value()) {
                    break;  // Ctrl-Z: the end of what the device gives
                }
            }
        }
        if (!combining && !file.device) {
            // A copy keeps its source's date and time.
            const DosResult<FileStamp> stamp = dos_.file_stamp(source);
            (void)dos_.set_file_stamp(out, stamp.ok() ? stamp.value() : FileStamp{});
        }
        close(source);
        if (full) {
            close(out);
            (void)dos_.remove(target);
            context_.print("Insufficient disk space\r\n");
            joined_handle = no_handle;
            copied = combining ? 0 : copied;
            break;
        }
        if (combining) {
            joined_handle = out;
        } else {
            close(out);
        }
        if (!combining || copied == 0) {
            ++copied;
        }
    }
    if (joined_handle != no_handle) {
        close(joined_handle);
    }
    context_.print("        " + std::to_string(copied) + " file(s) copied\r\n");
}

}  // namespace pc
