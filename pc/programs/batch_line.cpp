/*
 * Works on batch lines as text alone: it splits, replaces and cuts, and leaves running commands
 * and judging tests to the caller. The list built by batch_arguments is the one expand_batch_line
 * indexes for %0 to %9, while variable values come through the caller's lookup. Labels and GOTO
 * targets go through the same cutting code, so the two can be compared as plain strings.
 */
#include "pc/programs/batch_line.h"

#include <cctype>
#include <tuple>

#include "pc/programs/text.h"

namespace pc {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The separators between a batch file's arguments, as words() splits them.
bool is_separator(char c) {
    return is_blank(c) || c == ',' || c == ';' || c == '=';
}

// Characters past the eighth are dropped, so LONGLABEL1 and LONGLABEL2 are both LONGLABE and count
// as the same label.
constexpr std::size_t label_length = 8;

std::string_view without_leading_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// The first word of `text` (up to a blank) in capitals, and what follows it.
std::pair<std::string, std::string_view> first_word(std::string_view text) {
    text = without_leading_blanks(text);
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end])) {
        ++end;
    }
    // The rest keeps its leading blank and is a view into the caller's text, so that text must
    // outlive it. "not exist A" gives "NOT" and " exist A".
    return {upper(std::string(text.substr(0, end))), text.substr(end)};
}

}  // namespace

std::vector<std::string> batch_arguments(std::string_view typed_name, std::string_view tail) {
    std::vector<std::string> arguments{std::string(typed_name)};
    for (std::string& word : words(std::string(tail))) {
        arguments.push_back(std::move(word));
    }
    return arguments;
}

// One pass from left to right. Inserted text is not scanned again, so a % inside an argument stays
// as it is. With %1 standing for X.TXT, "copy %1 100%%" becomes "copy X.TXT 100%".
std::string expand_batch_line(std::string_view line, const std::vector<std::string>& arguments,
                              const EnvironmentLookup& environment) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            out += line[i];
            continue;
        }
        if (i + 1 >= line.size()) {
            break;  // a lone % at the end
        }
        const char next = line[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Just one digit is taken, so %10 is %1 followed by "0". Digits are tested before names,
        // so a variable whose name starts with a digit cannot be reached.
        if (std::isdigit(static_cast<unsigned char>(next))) {
            const auto index = static_cast<std::size_t>(next - '0');
            if (index < arguments.size()) {
                out += arguments[index];
            }
            ++i;
            continue;
        }
        const std::size_t close = line.find('%', i + 1);
        if (close == std::string_view::npos) {
            continue;  // a lone %: dropped, the text after it stays
        }
        out += environment(upper(std::string(line.substr(i + 1, close - i - 1))));
        // Leaves i on the closing %, which the loop's own step then passes.
        i = close;
    }
    return out;
}

EchoedLine take_at_sign(std::string_view line) {
    EchoedLine result;
    line = without_leading_blanks(line);
    while (!line.empty() && line.front() == '@') {
        result.quiet = true;
        line = without_leading_blanks(line.substr(1));
    }
    result.text = std::string(line);
    return result;
}

std::optional<std::string> label_of(std::string_view line) {
    line = without_leading_blanks(line);
    // No label and an empty label differ: a line holding only ":" gives an empty string, not
    // nullopt.
    if (line.empty() || line.front() != ':') {
        return std::nullopt;
    }
    return label_named(line.substr(1));
}

std::string label_named(std::string_view arguments) {
    arguments = without_leading_blanks(arguments);
    if (!arguments.empty() && arguments.front() == ':') {
        arguments.remove_prefix(1);
    }
    std::string label;
    for (char c : arguments) {
        if (is_separator(c) || label.size() == label_length) {
            break;
        }
        label += c;
    }
    return upper(label);
}

std::optional<IfTest> parse_if(std::string_view arguments) {
    IfTest test;
    auto [word, rest] = first_word(arguments);
    if (word == "NOT") {
        test.negated = true;
        std::tie(word, rest) = first_word(rest);
    }
    if (word == "ERRORLEVEL" || word == "EXIST") {
        test.kind = word == "EXIST" ? IfTest::Kind::exist : IfTest::Kind::errorlevel;
        const auto [operand, command] = first_word(rest);
        test.left = operand;
        test.command = trimmed(std::string(command));
        if (test.left.empty() || test.command.empty()) {
            return std::nullopt;
        }
        // ERRORLEVEL takes digits only, so a sign is refused here, but the size of the number is
        // not checked.
        if (test.kind == IfTest::Kind::errorlevel) {
            for (char c : test.left) {
                if (!std::isdigit(static_cast<unsigned char>(c))) {
                    return std::nullopt;
                }
            }
        }
        return test;
    }
    // one==two: the first string runs to "=" or a blank; blanks may stand
    // around "==".
    std::string_view text = without_leading_blanks(arguments);
    if (test.negated) {
        // Starts again from the original text, because first_word has turned its word into
        // capitals and the strings must keep their case. The 3 is the length of NOT.
        text = without_leading_blanks(text.substr(3));
    }
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end]) && text[end] != '=') {
        ++end;
    }
    test.left = std::string(text.substr(0, end));
    text = without_leading_blanks(text.substr(end));
    // An empty side is no valid test, which is why batch files put quotes around a parameter: with
    // no argument, "%1"=="" becomes ""=="", whose left side is two quote characters.
    if (test.left.empty() || !text.starts_with("==")) {
        return std::nullopt;
    }
    text = without_leading_blanks(text.substr(2));
    end = 0;
    // Unlike the first string, the second ends only at a blank, so in "a==b=c dir" it is "b=c".
    while (end < text.size() && !is_blank(text[end])) {
        ++end;
    }
    test.right = std::string(text.substr(0, end));
    test.command = trimmed(std::string(text.substr(end)));
    if (test.right.empty() || test.command.empty()) {
        return std::nullopt;
    }
    test.kind = IfTest::Kind::equal;
    return test;
}

}  // namespace pc
