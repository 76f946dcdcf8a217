/*
 * Turns the text of a script into a list of checked commands, with an error message for a line
 * that cannot be used. parse_script goes through the text line by line, finds the verb in a table,
 * checks the arguments by verb and appends the finished command; a bad line is reported with its
 * number and left out, and reading goes on. The text of a type command goes through
 * parse_typed_text, which turns it into keys. Key and field names are judged by callbacks of the
 * caller, so the parser needs no machine. Pieces of the script are cut and escaped before they go
 * into a message.
 */
#include "app/script.h"

#include <charconv>
#include <cstdio>

#include "app/cp437.h"

namespace app {

namespace {

// Also drops a carriage return at the end, but not at the start. The result is a view into the
// same text, as are the results of words, so the script text must outlive them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Accepts digits only, and the whole text must be used up: "12x", "-1" and a number too large for
// 64 bits all fail. After a failure value may still have changed ("12x" leaves 12), so callers
// must not use it.
bool parse_unsigned(std::string_view text, std::uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < s.size()) {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < s.size() && s[at] != ' ' && s[at] != '\t') {
            ++at;
        }
        // Blanks at the end of the text leave start equal to at; without this test they would add
        // an empty word.
        if (at > start) {
            out.push_back(s.substr(start, at - start));
        }
    }
    return out;
}

// A piece of the script as an error message shows it: cut after 40
// characters, with control bytes and broken UTF-8 as \xHH, so that a binary
// file or a very long line makes a short, readable message.
std::string shown(std::string_view text) {
    constexpr std::size_t shown_characters = 40;
    std::string out;
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < text.size() && characters < shown_characters) {
        const auto decoded = decode_utf8(text.substr(at));
        // Besides the ASCII control characters this refuses 80h to 9Fh, the second range of
        // control characters, and U+FFFD, which stands for text that could not be decoded.
        const bool printable = decoded && decoded->code_point >= 0x20 &&
                               decoded->code_point != 0x7F &&
                               (decoded->code_point < 0x80 || decoded->code_point >= 0xA0) &&
                               decoded->code_point != U'\uFFFD';
        if (printable) {
            out.append(text.substr(at, decoded->length));
            at += decoded->length;
        } else {
            // Room for the backslash, the x, two digits and the closing zero. The cast to unsigned
            // char keeps a byte above 7Fh from becoming a negative number with more digits.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[at]));
            out += hex;
            ++at;
        }
        // An escaped byte counts as one of the 40 although it takes four places, so the result has
        // at most 40 pieces plus the dots.
        ++characters;
    }
    if (at < text.size()) {
        out += "...";
    }
    return out;
}

std::string quoted(std::string_view text) {
    return "\"" + shown(text) + "\"";
}

struct VerbName {
    std::string_view name;
    ScriptVerb verb;
};
// Names are compared exactly, so "Type" is unknown. A new verb needs an entry here and a case in
// parse_script's switch.
constexpr VerbName verbs[] = {
    {"type", ScriptVerb::type},
    {"wait", ScriptVerb::wait},
    {"screen", ScriptVerb::screen},
    {"attrs", ScriptVerb::attrs},
    {"cursor", ScriptVerb::cursor},
    {"video", ScriptVerb::video},
    {"output", ScriptVerb::output},
    {"field", ScriptVerb::field},
    {"block", ScriptVerb::block},
    {"file", ScriptVerb::file},
    {"beeps", ScriptVerb::beeps},
    {"exitcode", ScriptVerb::exitcode},
    {"scrolllock", ScriptVerb::scrolllock},
    {"vram", ScriptVerb::vram},
    {"mouse", ScriptVerb::mouse},
    {"reboot", ScriptVerb::reboot},
};

}  // namespace

// Reads the text from left to right: "<<" is a plain "<", "<...>" is a named or raw key, and
// anything else is one UTF-8 character. "a<<<Enter>" gives the character a, the character < and
// the named key Enter. On a problem it sets error and returns no keys; on success error is left as
// it was, so the caller must pass it in empty.
std::vector<PcKey> parse_typed_text(std::string_view text, const KeyNameCheck& is_key_name,
                                    std::string& error) {
    std::vector<PcKey> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '<') {
            if (at + 1 < text.size() && text[at + 1] == '<') {
                keys.push_back(PcKey::of_character('<'));
                at += 2;
                continue;
            }
            const std::size_t close = text.find('>', at);
            if (close == std::string_view::npos) {
                error = "\"<\" without \">\" (write << for a \"<\")";
                return {};
            }
            const std::string_view name = text.substr(at + 1, close - at - 1);
            if (name.starts_with("key:")) {
                const std::string_view digits = name.substr(4);
                unsigned value = 0;
                const auto [end, problem] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
                // At most four digits keep the value within 16 bits, so the cast below loses
                // nothing. The end test refuses leftovers: "3B0G" stops at the G, and "0x3B" at
                // the x.
                if (digits.empty() || digits.size() > 4 || problem != std::errc() ||
                    end != digits.data() + digits.size()) {
                    error = "bad key value <" + shown(name) + "> (write <key:HHHH>)";
                    return {};
                }
                keys.push_back(PcKey::of_raw(static_cast<std::uint16_t>(value)));
            } else if (is_key_name(name)) {
                keys.push_back(PcKey::of_name(std::string(name)));
            } else {
                error = "bad key name <" + shown(name) + ">";
                return {};
            }
            at = close + 1;
            continue;
        }
        const auto decoded = decode_utf8(text.substr(at));
        if (!decoded) {
            error = "the text ends inside a UTF-8 character";
            return {};
        }
        const auto character = unicode_to_cp437(decoded->code_point);
        // Codes below 20h are refused even where the code page has a character for them; such keys
        // have to be written as <name> or <key:HHHH>.
        if (!character || *character < 0x20) {
            error = quoted(text.substr(at, decoded->length)) + " is no key of the PC's keyboard";
            return {};
        }
        keys.push_back(PcKey::of_character(*character));
        at += decoded->length;
    }
    return keys;
}

Script parse_script(std::string_view text, const KeyNameCheck& is_key_name,
                    const FieldNameCheck& is_field_name) {
    Script script;
    int line_number = 0;
    std::uint64_t total_wait_ticks = 0;
    bool vram_saved = false;
    std::size_t at = 0;
    // With <= a last line without a newline is read too, and the loop still ends, since at is then
    // size + 1. An empty script counts as one empty line, which is skipped.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++line_number;
        // Done on the line itself and not only by trim, because type takes its text from the
        // untrimmed line and would otherwise try to type the carriage return.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view content = trim(line);
        if (content.empty() || content.front() == '#') {
            continue;
        }
        const auto report = [&](const std::string& problem) {
            script.errors.push_back("line " + std::to_string(line_number) + ": " + problem);
        };
        const std::size_t space = content.find_first_of(" \t");
        // When there is no blank, space is npos and the verb is the whole line.
        const std::string_view verb_name = content.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : content.substr(space + 1);
        const VerbName* verb = nullptr;
        for (const VerbName& v : verbs) {
            if (v.name == verb_name) {
                verb = &v;
            }
        }
        if (verb == nullptr) {
            report("unknown command " + quoted(verb_name));
            continue;
        }
        ScriptCommand command;
        command.verb = verb->verb;
        command.line = line_number;
        const std::vector<std::string_view> args = words(rest);
        // Reports the problem itself, so a caller that gets false has only to leave the line.
        const auto expect_arguments = [&](std::size_t n, const char* usage) {
            if (args.size() != n) {
                report(std::string("expected ") + usage);
                return false;
            }
            return true;
        };
        // Inside the switch, break leads to the push_back below, while continue goes on with the
        // next line of the script and so drops the command.
        switch (verb->verb) {
            case ScriptVerb::type: {
                // The text is everything after "type ", spaces included.
                std::string_view typed = line.substr(line.find(verb_name) + verb_name.size());
                // Removes just the one separator after the verb. Further blanks are typed, also
                // those at the line's end: "type", two spaces, "hi" and a space give the keys
                // space, h, i, space.
                if (!typed.empty()) {
                    typed.remove_prefix(1);
                }
                std::string error;
                command.keys = parse_typed_text(typed, is_key_name, error);
                if (!error.empty()) {
                    report(error);
                    continue;
                }
                if (command.keys.empty()) {
                    report("type needs a text");
                    continue;
                }
                break;
            }
            case ScriptVerb::wait: {
                if (!expect_arguments(2, "wait N ticks, wait N s or wait N min")) {
                    continue;
                }
                std::uint64_t n = 0;
                // The number is limited before it is multiplied by the ticks of its unit, so a
                // huge one cannot wrap round and slip under the limit of a week.
                if (!parse_unsigned(args[0], n) || n > 100'000'000) {
                    report(quoted(args[0]) + " is not a number of 0 to 100000000");
                    continue;
                }
                const std::string_view unit = args[1];
                if (unit == "ticks" || unit == "tick") {
                    command.ticks = n;
                } else if (unit == "s") {
                    command.ticks = n * script_ticks_per_second;
                } else if (unit == "min") {
                    command.ticks = n * script_ticks_per_minute;
                } else {
                    report("unknown unit " + quoted(unit) + " (ticks, s or min)");
                    continue;
                }
                if (command.ticks > script_longest_wait_ticks) {
                    report("a wait is at most a week (10080 min)");
                    continue;
                }
                // Only the wait that crosses the limit is reported; later ones are dropped without
                // a message, since the total stays above it. With the limits the messages name,
                // four waits of a week make 28 days and pass, the fifth makes 35 and is reported,
                // and a sixth is silent.
                const bool was_within = total_wait_ticks <= script_longest_total_wait_ticks;
                total_wait_ticks += command.ticks;
                if (total_wait_ticks > script_longest_total_wait_ticks) {
                    if (was_within) {
                        report("the waits add up to more than 31 days");
                    }
                    continue;
                }
                break;
            }
            case ScriptVerb::attrs: {
                if (!expect_arguments(1, "attrs ROW")) {
                    continue;
                }
                std::uint64_t row = 0;
                if (!parse_unsigned(args[0], row) || row > 49) {
                    report(quoted(args[0]) + " is not a row number of 0 to 49");
                    continue;
                }
                command.row = static_cast<int>(row);
                break;
            }
            case ScriptVerb::field:
                if (!expect_arguments(1, "field NAME")) {
                    continue;
                }
                // Checked while parsing, so a misspelt name shows up with its line number before
                // any command has run.
                if (!is_field_name(args[0])) {
                    report("the resident block has no field " + quoted(args[0]));
                    continue;
                }
                command.argument = std::string(args[0]);
                break;
            case ScriptVerb::file:
                // The path is a single word: one with a space in it counts as two arguments and is
                // refused.
                if (!expect_arguments(1, "file PATH")) {
                    continue;
                }
                command.argument = std::string(args[0]);
                break;
            case ScriptVerb::scrolllock:
                if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) {
                    report("expected scrolllock on or scrolllock off");
                    continue;
                }
                command.on = args[0] == "on";
                break;
            case ScriptVerb::vram:
                if (args.size() != 1 || (args[0] != "save" && args[0] != "compare")) {
                    report("expected vram save or vram compare");
                    continue;
                }
                // Here on means save and off means compare.
                command.on = args[0] == "save";
                // Goes by the order of the lines: a save further down does not help, nor does one
                // that was itself refused. One save is enough for any number of compares after it.
                if (!command.on && !vram_saved) {
                    report("vram compare needs a vram save before it");
                    continue;
                }
                vram_saved = vram_saved || command.on;
                break;
            case ScriptVerb::mouse: {
                if (args.size() != 2 && args.size() != 3) {
                    report("expected mouse COLUMN ROW or mouse COLUMN ROW BUTTONS");
                    continue;
                }
                std::uint64_t column = 0;
                std::uint64_t row = 0;
                std::uint64_t buttons = 0;
                if (!parse_unsigned(args[0], column) || column > 79) {
                    report(quoted(args[0]) + " is not a column number of 0 to 79");
                    continue;
                }
                if (!parse_unsigned(args[1], row) || row > 49) {
                    report(quoted(args[1]) + " is not a row number of 0 to 49");
                    continue;
                }
                // The third argument is read only when it is there; otherwise buttons stays 0,
                // which is no button pressed. The bits add up, so 3 is left and right together.
                if (args.size() == 3 && (!parse_unsigned(args[2], buttons) || buttons > 7)) {
                    report(quoted(args[2]) +
                           " is not a button state of 0 to 7 (1 left, 2 right, 4 middle)");
                    continue;
                }
                command.column = static_cast<int>(column);
                command.row = static_cast<int>(row);
                command.buttons = static_cast<std::uint16_t>(buttons);
                break;
            }
            case ScriptVerb::screen:
            case ScriptVerb::cursor:
            case ScriptVerb::video:
            case ScriptVerb::output:
            case ScriptVerb::block:
            case ScriptVerb::beeps:
            case ScriptVerb::exitcode:
            case ScriptVerb::reboot:
                // These verbs take no arguments, and a stray word is an error rather than being
                // ignored.
                if (!args.empty()) {
                    report(std::string(verb_name) + " takes nothing after it");
                    continue;
                }
                break;
        }
        script.commands.push_back(std::move(command));
    }
    // Commands keep the order of the script. When errors is not empty the list lacks the refused
    // lines, so a caller should look at errors before it runs the commands.
    return script;
}

}  // namespace app
