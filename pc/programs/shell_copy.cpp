// COPY as a DOS 5 user knows it: one file or many (wildcards, or a
// directory's files), to a file, a directory or a name pattern; sources
// joined with "+" become one file. Each file keeps its date, the names are
// listed when there are several, and the count ends the command.

#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"

namespace pc {

namespace {

bool has_wildcards(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

std::string directory_part(const std::string& path) {
    const std::size_t split = path.find_last_of("\\:");
    return split == std::string::npos ? "" : path.substr(0, split + 1);
}

std::string name_part(const std::string& path) {
    const std::size_t split = path.find_last_of("\\:");
    return split == std::string::npos ? path : path.substr(split + 1);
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
        const platform::Registers a = path_call(0x4300, source);
        if (!a.carry() && (a.cx & 0x10) != 0) {
            source += source.back() == '\\' ? "*.*" : "\\*.*";
        }
    }
    // The files each source names, as found.
    struct Found {
        std::string path;
        std::string name;
    };
    std::vector<Found> files;
    for (const std::string& source : sources) {
        platform::Registers found = path_call(0x4E00, source, 0);
        if (found.carry()) {
            if (!joining) {
                context_.print("File not found - " + upper(source) + "\r\n");
                context_.print("        0 file(s) copied\r\n");
                return;
            }
            continue;
        }
        do {
            const std::string name = context_.get_string(ProgramContext::search_block + 30, 13);
            files.push_back({directory_part(source) + name, name});
            platform::Registers next;
            next.ax = 0x4F00;
            found = context_.dos(next);
        } while (!found.carry());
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
        const platform::Registers a = path_call(0x4300, destination);
        const bool is_directory = (!a.carry() && (a.cx & 0x10) != 0) ||
                                  destination.back() == '\\' || destination.back() == ':';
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

    const std::uint16_t own = context_.own_segment();
    auto close = [this](std::uint16_t handle) {
        platform::Registers r;
        r.ax = 0x3E00;
        r.bx = handle;
        context_.dos(r);
    };
    // The whole path in capitals, for telling a file copied onto itself.
    auto full_name = [this](const std::string& path) {
        std::string rest = upper(path);
        char drive = 0;
        if (rest.size() >= 2 && rest[1] == ':') {
            drive = rest[0];
            rest = rest.substr(2);
        } else {
            platform::Registers r;
            r.ax = 0x1900;
            drive = static_cast<char>('A' + context_.dos(r).al());
        }
        if (rest.empty() || rest[0] != '\\') {
            rest = current_directory_text(drive).substr(2) + "\\" + rest;
        }
        std::vector<std::string> kept;
        std::string component;
        for (std::size_t i = 0; i <= rest.size(); ++i) {
            if (i < rest.size() && rest[i] != '\\') {
                component += rest[i];
                continue;
            }
            if (component == "..") {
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
        return whole;
    };

    int copied = 0;
    std::uint16_t joined_handle = 0xFFFF;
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
        const bool onto_itself = full_name(file.path) == full_name(target);
        if (onto_itself && !(combining && i == 0)) {
            context_.print("File cannot be copied onto itself\r\n");
            continue;
        }
        const platform::Registers source = path_call(0x3D00, file.path);
        if (source.carry()) {
            context_.print("Access denied\r\n");
            continue;
        }
        std::uint16_t out = joined_handle;
        if (out == 0xFFFF) {
            platform::Registers created;
            if (onto_itself) {
                // Joined onto the first source: the rest goes on at its end.
                created = path_call(0x3D01, target);
                platform::Registers seek;
                seek.ax = 0x4202;
                seek.bx = created.ax;
                context_.dos(seek);
            } else {
                created = path_call(0x3C00, target);
            }
            if (created.carry()) {
                close(source.ax);
                context_.print(created.ax == 3 ? "Invalid directory\r\n"
                                               : "File creation error\r\n");
                break;
            }
            out = created.ax;
        }
        bool full = false;
        if (!onto_itself) {
            for (;;) {
                platform::Registers read;
                read.ax = 0x3F00;
                read.bx = source.ax;
                read.cx = ProgramContext::io_buffer_size;
                read.ds = own;
                read.dx = ProgramContext::io_buffer;
                const platform::Registers got = context_.dos(read);
                if (got.carry() || got.ax == 0) {
                    break;
                }
                platform::Registers write;
                write.ax = 0x4000;
                write.bx = out;
                write.cx = got.ax;
                write.ds = own;
                write.dx = ProgramContext::io_buffer;
                if (context_.dos(write).ax != got.ax) {
                    full = true;
                    break;
                }
            }
        }
        if (!combining) {
            // A copy keeps its source's date and time.
            platform::Registers when;
            when.ax = 0x5700;
            when.bx = source.ax;
            const platform::Registers stamp = context_.dos(when);
            platform::Registers set_when;
            set_when.ax = 0x5701;
            set_when.bx = out;
            set_when.cx = stamp.cx;
            set_when.dx = stamp.dx;
            context_.dos(set_when);
        }
        close(source.ax);
        if (full) {
            close(out);
            path_call(0x4100, target);
            context_.print("Insufficient disk space\r\n");
            joined_handle = 0xFFFF;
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
    if (joined_handle != 0xFFFF) {
        close(joined_handle);
    }
    context_.print("        " + std::to_string(copied) + " file(s) copied\r\n");
}

}  // namespace pc
