#pragma once
// How the shell reads a typed line, apart from running it: the
// redirections come out first, then the command word splits from its tail.

#include <string>
#include <string_view>

namespace pc {

struct Redirection {
    std::string output;
    bool append = false;
    std::string input;
    bool bad = false;  // ">" or "<" without a file name
};

struct RedirectedLine {
    std::string command_line;  // without the redirections, trimmed
    Redirection redirection;
};

// Takes ">", ">>" and "<" with their file names out of the line, wherever
// they stand; a later one of a kind replaces an earlier.
RedirectedLine take_redirections(std::string_view typed);

struct CommandWord {
    std::string command;
    std::string tail;  // as typed, from the end of the command word
};

// The command word ends at a blank or "/", or at "\", ".", ";" or "=" right
// after a name for which `ends_before_path` holds ("CD\", "CD..", "DIR/W",
// "PATH;").
CommandWord split_command_word(std::string_view line, bool (*ends_before_path)(std::string_view));

// A path's directory with its "\" or ":" ("SUB\", "A:"), and its last name.
std::string directory_part(const std::string& path);
std::string name_part(const std::string& path);

struct DirArguments {
    bool wide = false;
    std::string path;
};

// DIR's path and its /W switch, also when it is written onto the path
// ("DIR *.TXT/W"); other switches are taken and ignored.
DirArguments parse_dir_arguments(const std::string& arguments);

}  // namespace pc
