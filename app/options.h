#pragma once
// The command line of quorvel-pc.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/vbe.h"
#include "pc/dos/file_system.h"

namespace app {

enum class AdapterChoice : std::uint8_t { cga, mono, ega, vga };

struct CivilTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const CivilTime&) const = default;
};

struct DriveFolder {
    char letter = 'C';
    std::string folder;  // empty for a drive with no disk in it
    pc::DriveMedium medium = pc::DriveMedium::writable;
    bool operator==(const DriveFolder&) const = default;
};

struct Options {
    AdapterChoice adapter = AdapterChoice::vga;
    std::uint8_t dos_major = 5;
    std::uint8_t dos_minor = 0;
    bool upper_memory = true;         // --no-umb: none
    std::optional<CivilTime> clock;   // none: the host's local time now
    std::vector<DriveFolder> drives;  // none for C: the default folder
    double speed = 1.0;
    std::optional<std::string> script;  // "-": standard input
    std::string command_line;           // typed at the prompt once the PC starts
    bool quiet = false;                 // the PC's sounds ring no terminal bell
    bool extended_memory = true;        // an XMS driver with extended memory
    bool mouse = true;                  // a mouse driver, moved by the terminal's mouse
    bool autoexec = true;               // the shell runs C:\AUTOEXEC.BAT at each boot
    bool vbe = true;                    // the VGA's VBE BIOS
    // The monitor power states 4F10h offers (bits: 1 standby, 2 suspend,
    // 4 off, 8 reduced-on); none: no power management.
    std::optional<std::uint8_t> monitor_power_states = pc::Vbe::default_power_states;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // set when options is empty
};

// Parses the arguments after the program name.
ParsedOptions parse_options(const std::vector<std::string_view>& arguments);

std::string help_text();
// What --version prints: the front end's and QUORVEL's version.
std::string version_text();

std::string_view adapter_name(AdapterChoice adapter);

// "standby,suspend,off" (any of them and reduced-on, each once) or "none"
// (no value); false for anything else.
bool parse_monitor_power_states(std::string_view text, std::optional<std::uint8_t>& states);

// "YYYY-MM-DD HH:MM:SS", checked (the DOS calendar runs 1980 to 2099).
std::optional<CivilTime> parse_clock(std::string_view text);

// Drive C's folder when none is given: quorvel/C in the user's data directory.
std::string default_drive_folder(const char* xdg_data_home, const char* home);

}  // namespace app
