#pragma once
// The front end's own keys: the prefix key, the command letter after it,
// the paste prompt and the help page. Each key typed at the terminal goes
// through here first; what it asks of the session comes back as a Command,
// and the state shows on the status line.

#include <string>
#include <string_view>

#include "app/pc_key.h"

namespace app {

// The prefix key of the front end's commands.
inline constexpr std::string_view prefix_key_name = "Ctrl-]";

struct Command {
    enum class Kind {
        none,              // the key was the front end's and is done with
        key_to_pc,         // an ordinary key for the PC
        prefix_key_to_pc,  // the prefix key typed twice: the PC gets it once
        toggle_scroll_lock,
        faster,
        paste,  // the file at `path`
        dump_screen,
        quit,
    };
    Kind kind = Kind::none;
    std::string path;

    bool operator==(const Command&) const = default;
};

// A typed path with a leading "~" or "~/" turned into the home folder, as a
// shell would; other paths, and "~" without a home, stay as typed.
std::string expand_home(std::string_view path, const char* home);

class FrontEndCommands {
  public:
    Command take(const PcKey& key);

    bool prefix_pending() const { return prefix_pending_; }
    bool help_shown() const { return help_shown_; }
    bool prompting() const { return prompting_; }
    // The path typed at the paste prompt so far, in UTF-8.
    const std::string& prompt_text() const { return prompt_text_; }

    // The status line's message: a command's result until the next key.
    const std::string& message() const { return message_; }
    void set_message(std::string text) { message_ = std::move(text); }
    void clear_message() { message_.clear(); }

  private:
    Command take_after_prefix(const PcKey& key);
    Command take_at_prompt(const PcKey& key);

    bool prefix_pending_ = false;
    bool help_shown_ = false;
    bool prompting_ = false;
    std::string prompt_text_;
    std::string message_;
};

}  // namespace app
