/*
 * Sorts typed keys into those for the PC and those for the front end. The state is three flags, of
 * which at most one is set at a time: the prefix key sets the first, and the letter after it
 * clears that and may open the help or the prompt. A command is returned for the session to carry
 * out; nothing is executed here.
 */
#include "app/front_end_commands.h"

#include "app/cp437.h"

namespace app {
namespace {

bool is_prefix_key(const PcKey& key) {
    return key == PcKey::of_name(std::string(prefix_key_name));
}

}  // namespace

std::string expand_home(std::string_view path, const char* home) {
    // Only "~" alone or "~/" is expanded. "~name/file" stays as typed, since it would mean another
    // user's home.
    if (home == nullptr || *home == '\0' || path.empty() || path[0] != '~' ||
        (path.size() > 1 && path[1] != '/')) {
        return std::string(path);
    }
    return std::string(home) + std::string(path.substr(1));
}

Command FrontEndCommands::take(const PcKey& key) {
    if (help_shown_) {
        help_shown_ = false;  // any key closes the help, and only that
        return {};
    }
    if (prompting_) {
        return take_at_prompt(key);
    }
    if (prefix_pending_) {
        return take_after_prefix(key);
    }
    if (is_prefix_key(key)) {
        prefix_pending_ = true;
        return {};
    }
    return {Command::Kind::key_to_pc, {}};
}

Command FrontEndCommands::take_after_prefix(const PcKey& key) {
    // Cleared before the key is looked at, so an unknown key also ends the prefix.
    prefix_pending_ = false;
    message_.clear();
    if (is_prefix_key(key)) {
        return {Command::Kind::prefix_key_to_pc, {}};
    }
    // A named or raw key becomes 0 and so falls to the default case.
    const char c = key.kind == PcKey::Kind::character ? static_cast<char>(key.character) : 0;
    switch (c) {
        case 's':
        case 'S':
            return {Command::Kind::toggle_scroll_lock, {}};
        case 'f':
        case 'F':
            return {Command::Kind::faster, {}};
        case 'p':
        case 'P':
            prompting_ = true;
            prompt_text_.clear();
            return {};
        case 'd':
        case 'D':
            return {Command::Kind::dump_screen, {}};
        case '?':
        case 'h':
        case 'H':
            help_shown_ = true;
            return {};
        case 'q':
        case 'Q':
            return {Command::Kind::quit, {}};
        default:
            return {};  // anything else leaves the prefix without doing a thing
    }
}

Command FrontEndCommands::take_at_prompt(const PcKey& key) {
    if (key.kind == PcKey::Kind::character) {
        // Stored as UTF-8 because the path is later used as a file name on the host.
        append_cp437_as_utf8(prompt_text_, key.character);
    } else if (key.name == "Backspace") {
        // One character back, however many bytes its UTF-8 form takes.
        while (!prompt_text_.empty()) {
            const unsigned char last = static_cast<unsigned char>(prompt_text_.back());
            prompt_text_.pop_back();
            // Continuation bytes are 10xxxxxx; the first byte that is not one began the character.
            // For "é", A9h goes and then C3h, which ends the loop.
            if ((last & 0xC0) != 0x80) {
                break;
            }
        }
    } else if (key.name == "Enter") {
        prompting_ = false;
        // The text is left in place here; the next prompt clears it when it opens.
        return {Command::Kind::paste, prompt_text_};
    } else if (key.name == "Esc") {
        prompting_ = false;
        message_.clear();
    }
    return {};
}

}  // namespace app
