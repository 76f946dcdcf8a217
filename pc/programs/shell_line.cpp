/*
 * Takes a typed line apart as plain text, opening no file and keeping nothing between calls.
 * Redirections have to come out first, so that their file names don't end up in the command word
 * or its tail. What is left is split into command and tail, and DIR's arguments have a parser of
 * their own. The two path helpers cut at the same place, so directory and name joined again give
 * the path unchanged.
 */
#include "pc/programs/shell_line.h"

#include "pc/programs/text.h"

namespace pc {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

RedirectedLine take_redirections(std::string_view typed) {
    RedirectedLine result;
    Redirection& redirection = result.redirection;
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
        while (j < typed.size() && is_blank(typed[j])) {
            ++j;
        }
        std::string target;
        while (j < typed.size() && !is_blank(typed[j]) && typed[j] != '>' && typed[j] != '<') {
            target += typed[j++];
        }
        // j stands just after the target, and the loop's own ++i moves there. In "DIR>A>B" the
        // second ">" is thus seen as a new redirection, and B replaces A.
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
    result.command_line = trimmed(line);
    return result;
}

// The word so far is tested in capitals whenever a separator comes up: "cd.." gives "cd" and ".."
// if the callback accepts "CD". If it refuses, the separator stays in the word, as in "GAME.EXE".
CommandWord split_command_word(std::string_view line, bool (*ends_before_path)(std::string_view)) {
    std::size_t end = 0;
    while (end < line.size() && !is_blank(line[end]) && line[end] != '/' &&
           !(end > 0 &&
             (line[end] == '\\' || line[end] == '.' || line[end] == ';' || line[end] == '=') &&
             ends_before_path(upper(std::string(line.substr(0, end)))))) {
        ++end;
    }
    return {std::string(line.substr(0, end)), std::string(line.substr(end))};
}

std::string directory_part(const std::string& path) {
    const std::size_t split = path.find_last_of("\\:");
    return split == std::string::npos ? "" : path.substr(0, split + 1);
}

std::string name_part(const std::string& path) {
    return path.substr(directory_part(path).size());
}

DirArguments parse_dir_arguments(const std::string& arguments) {
    DirArguments result;
    for (const std::string& w : words(arguments)) {
        if (upper(w) == "/W") {
            result.wide = true;
        } else if (w.empty() || w[0] != '/') {
            result.path = w;
        }
    }
    for (;;) {
        const std::size_t slash = result.path.find('/');
        if (slash == std::string::npos) {
            break;
        }
        if (upper(result.path.substr(slash)) == "/W") {
            result.wide = true;
        }
        result.path = result.path.substr(0, slash);
    }
    return result;
}

}  // namespace pc
