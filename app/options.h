#pragma once
// The command line of quorvel-pc.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class AdapterChoice : std::uint8_t { cga, mono, ega, vga };

struct CivilTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const CivilTime&) const = default;
};

struct DriveFolder {
    char letter = 'C';
    std::string folder;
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

// "YYYY-MM-DD HH:MM:SS", checked (the DOS calendar runs 1980 to 2099).
std::optional<CivilTime> parse_clock(std::string_view text);

// Drive C's folder when none is given: quorvel/C in the user's data directory.
std::string default_drive_folder(const char* xdg_data_home, const char* home);

}  // namespace app
