#pragma once
// Runs a script as the PC's input source: whenever the PC waits for a key
// the runner goes on with the script, typing keys, letting time pass and
// printing what the commands ask for. Everything happens inside the PC's
// waits, so a run is the same every time.

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include "app/script.h"
#include "app/video_state_compare.h"
#include "pc/machine.h"

namespace pc {
class Bios;
class Dos;
class MouseDriver;
}  // namespace pc

namespace app {

// Once the script has no more commands the runner ends the session with
// pc::SessionEnded.
class ScriptRunner : public pc::InputSource {
  public:
    ScriptRunner(std::vector<ScriptCommand> commands, pc::Bios& bios, pc::Dos& dos,
                 std::ostream& out);

    // The PC's mouse driver, which `mouse` moves; none: `mouse` says so.
    void attach_mouse(pc::MouseDriver* mouse) { mouse_ = mouse; }

    void on_idle(pc::Machine& machine) override;

    bool finished() const { return next_ >= commands_.size() && pending_keys_.empty(); }
    // The line of the first command not yet run (0 when every command ran).
    int first_unrun_line() const { return next_ < commands_.size() ? commands_[next_].line : 0; }

    // A machine that has no keyboard reader for this long with keys unread is
    // stuck; the script goes on without waiting further.
    static constexpr std::uint64_t unread_keys_patience_ticks = 10 * 1093;

  private:
    // Runs commands until one needs the PC to run; false when the script is over.
    bool run_commands(pc::Machine& machine);
    void execute(const ScriptCommand& command, pc::Machine& machine);
    void feed_keys();

    void print_screen();
    void print_attributes(int row);
    void print_cursor();
    void print_video();
    void print_output();
    void print_field(const std::string& name, pc::Machine& machine);
    void print_block(pc::Machine& machine);
    void print_file(const std::string& path);
    void print_beeps();
    void save_or_compare_display_memory(bool save);

    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
    pc::Bios& bios_;
    pc::Dos& dos_;
    std::ostream& out_;
    pc::MouseDriver* mouse_ = nullptr;
    std::deque<std::uint16_t> pending_keys_;
    std::optional<std::uint64_t> wait_until_tick_;
    std::optional<std::uint64_t> keys_unread_since_tick_;
    std::vector<std::uint8_t> display_memory_saved_;
    SeenVideoState video_state_saved_;
};

// What `video` prints: "mode 12h page 0 columns 80", with "vbe 0101h bank 4"
// behind it in a VBE mode (and "start 0,480" when the picture shown starts
// elsewhere than at 0,0), "screen off" while the VGA's sequencer has the
// screen off, and "monitor standby" (suspend, off, reduced-on) while the
// monitor is not on.
std::string video_line(const pc::Bios& bios);

// What programs wrote to standard output, as UTF-8 text: CR LF and LF end a
// line, a lone CR and the bell take no place, other bytes show as glyphs.
std::string output_as_text(const std::string& dos_bytes);

}  // namespace app
