#pragma once
// How the batch interpreter reads a line of a batch file, apart from running
// it: the arguments a batch file is given, the replaceable parameters and
// variables in a line, labels, and the parts of an IF.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// %0 (the name as typed) and the words of the tail, split at blanks, tabs,
// ",", ";" and "=" as DOS splits a batch file's arguments.
std::vector<std::string> batch_arguments(std::string_view typed_name, std::string_view tail);

// The variable's value, or empty when the environment has none.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;

// The line with %0 to %9 replaced by the arguments (empty past the last),
// %% by %, and %NAME% by the variable's value; a lone % is dropped.
std::string expand_batch_line(std::string_view line, const std::vector<std::string>& arguments,
                              const EnvironmentLookup& environment);

// A line's leading blanks and "@" go; `quiet` when there was an "@", which
// keeps the line from being echoed.
struct EchoedLine {
    std::string text;
    bool quiet = false;
};
EchoedLine take_at_sign(std::string_view line);

// The label a line defines (":NAME", in capitals, at most eight characters,
// as DOS compares them), or none.
std::optional<std::string> label_of(std::string_view line);
// The label GOTO names, compared the same way.
std::string label_named(std::string_view arguments);

// IF [NOT] ERRORLEVEL n, IF [NOT] EXIST name, IF [NOT] one==two, each with
// the command that runs when the test holds.
struct IfTest {
    enum class Kind { errorlevel, exist, equal };
    Kind kind = Kind::equal;
    bool negated = false;
    std::string left;   // the number, the file name, or the first string
    std::string right;  // the second string
    std::string command;
};
// Empty when the line is no IF that DOS takes ("Syntax error").
std::optional<IfTest> parse_if(std::string_view arguments);

}  // namespace pc
