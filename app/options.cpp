/*
 * Turns the command line into an Options value, and holds the texts for help and version.
 * parse_options walks the arguments once, starting from the defaults in Options, and hands each
 * value to a small parser that accepts or refuses it whole. The first refusal ends the walk with a
 * message and no options, so a caller sees either a complete result or an error. The functions
 * share no state and touch neither the disk nor the environment; default_drive_folder gets the
 * environment's values from its caller. Limits checked here are repeated in the messages and the
 * help text, and have to be changed together.
 */
#include "app/options.h"

#include <charconv>
#include <cstdlib>

namespace app {

namespace {

// Succeeds only if the number fills the whole text, so "12x" fails, as does a value too large for
// int. A leading minus is accepted, which is why callers that want plain digits ask all_digits
// first. After a failure `value` may already have been changed: "12x" leaves 12 in it.
bool parse_int(std::string_view text, int& value) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    // An empty text has no wrong character but is no number either, so it is refused here.
    return !text.empty();
}

// The Gregorian rule: 2000 is a leap year because 400 divides it, while 2100 is not.
bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table directly; the caller has to check it
// first.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// The match is exact and in lower case. A new name also needs a place in the message of
// parse_options and in the help text.
std::optional<AdapterChoice> parse_adapter(std::string_view text) {
    if (text == "cga") {
        return AdapterChoice::cga;
    }
    if (text == "mono") {
        return AdapterChoice::mono;
    }
    if (text == "ega") {
        return AdapterChoice::ega;
    }
    if (text == "vga") {
        return AdapterChoice::vga;
    }
    return std::nullopt;
}

bool parse_dos_version(std::string_view text, std::uint8_t& major, std::uint8_t& minor) {
    const auto dot = text.find('.');
    // The minor version needs exactly two digits because it counts hundredths: "3.30" gives minor
    // 30, while "3.3" is refused rather than read as 3. "5.0.0" fails here too, with three
    // characters after its first dot.
    if (dot == std::string_view::npos || dot == 0 || text.size() - dot - 1 != 2) {
        return false;
    }
    const std::string_view major_text = text.substr(0, dot);
    const std::string_view minor_text = text.substr(dot + 1);
    int m = 0;
    int n = 0;
    // The digit checks come first because parse_int would let a minus through. Afterwards the
    // major is 2 to 9 and the minor 0 to 99, so both fit the bytes they are cast to, and the
    // outputs are written only on success.
    if (!all_digits(major_text) || !all_digits(minor_text) || !parse_int(major_text, m) ||
        !parse_int(minor_text, n) || m < 2 || m > 9) {
        return false;
    }
    major = static_cast<std::uint8_t>(m);
    minor = static_cast<std::uint8_t>(n);
    return true;
}

// "FOLDER", "FOLDER,ro" (a write-protected disk) or "empty" (no disk).
DriveFolder drive_folder_of(char letter, std::string_view text) {
    constexpr std::string_view write_protected = ",ro";
    // Only the bare word means a drive without a disk; a folder of that name can be given as
    // "./empty".
    if (text == "empty") {
        return {letter, "", pc::DriveMedium::empty};
    }
    // The suffix counts only with something in front of it, so ",ro" alone is a writable folder of
    // that name. The folder "disk,ro" becomes "disk", write-protected.
    if (text.size() > write_protected.size() && text.ends_with(write_protected)) {
        text.remove_suffix(write_protected.size());
        return {letter, std::string(text), pc::DriveMedium::write_protected};
    }
    return {letter, std::string(text), pc::DriveMedium::writable};
}

bool parse_speed(std::string_view text, double& speed) {
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The end pointer must reach the end of the copy, so "2x" is refused, while "1e3" gives 1000.
    // Writing !(value > 0) also refuses NaN, which value <= 0 would let through; infinity fails
    // the upper limit.
    if (copy.empty() || end != copy.c_str() + copy.size() || !(value > 0) || value > 100000) {
        return false;
    }
    speed = value;
    return true;
}

}  // namespace

// The names are those of the display adapters, so mono shows as MDA, not as the word the option
// takes.
std::string_view adapter_name(AdapterChoice adapter) {
    switch (adapter) {
        case AdapterChoice::cga:
            return "CGA";
        case AdapterChoice::mono:
            return "MDA";
        case AdapterChoice::ega:
            return "EGA";
        case AdapterChoice::vga:
            return "VGA";
    }
    return "?";
}

std::optional<CivilTime> parse_clock(std::string_view text) {
    // YYYY-MM-DD HH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    CivilTime t;
    // Each row gives where a number starts, how many digits it has and which field of `t` receives
    // it. For "1991-03-06 12:00:00" the row {5, 2} reads "03" into the month.
    const struct {
        std::size_t at, length;
        int* value;
    } parts[] = {{0, 4, &t.year},  {5, 2, &t.month},   {8, 2, &t.day},
                 {11, 2, &t.hour}, {14, 2, &t.minute}, {17, 2, &t.second}};
    for (const auto& p : parts) {
        const std::string_view digits = text.substr(p.at, p.length);
        // Without the digit check a field such as "-5" would pass parse_int as a negative number.
        // Because of it the range test below needs no lower bound for hour, minute and second.
        if (!all_digits(digits) || !parse_int(digits, *p.value)) {
            return std::nullopt;
        }
    }
    // The month is tested before days_in_month is called, and the short circuit keeps a month such
    // as 13 away from its table. 2024-02-29 passes and 2023-02-29 does not.
    if (t.year < 1980 || t.year > 2099 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > days_in_month(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    return t;
}

std::string default_drive_folder(const char* xdg_data_home, const char* home) {
    std::string base;
    // A data directory that is not an absolute path is ignored, an empty one included, and HOME is
    // tried next. With neither usable the folder lies under the current directory, as ./quorvel/C.
    // Null, which getenv gives for an unset variable, is tested before the first character is
    // read.
    if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
        base = xdg_data_home;
    } else if (home != nullptr && home[0] != 0) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    return base + "/quorvel/C";
}

// When an option is repeated the last one counts, except for --drive, where a second folder for
// the same letter is an error. The values in `arguments` are copied into the result, so it does
// not depend on the views afterwards.
ParsedOptions parse_options(const std::vector<std::string_view>& arguments) {
    Options options;
    const auto fail = [](std::string message) { return ParsedOptions{std::nullopt, message}; };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--") {
            // Takes the rest as it stands, even words that look like options, and joins them with
            // single spaces: "QUORVEL" and "T1" become "QUORVEL T1". The shell has already removed
            // any quotes, so they do not reach the PC.
            for (std::size_t j = i + 1; j < arguments.size(); ++j) {
                if (!options.command_line.empty()) {
                    options.command_line += ' ';
                }
                options.command_line += arguments[j];
            }
            break;
        }
        if (argument == "--help" || argument == "-h") {
            // The walk goes on after this flag, so a wrong option later in the line still fails.
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        if (argument == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (argument == "--no-umb") {
            options.upper_memory = false;
            continue;
        }
        if (argument == "--no-xms") {
            options.extended_memory = false;
            continue;
        }
        if (argument == "--no-mouse") {
            options.mouse = false;
            continue;
        }
        if (argument == "--no-vbe") {
            options.vbe = false;
            continue;
        }
        if (argument == "--no-autoexec") {
            options.autoexec = false;
            continue;
        }
        // A single dash with anything but h ends up here, as does a plain word.
        if (!argument.starts_with("--")) {
            return fail("unexpected argument \"" + std::string(argument) +
                        "\" (a command line for the PC goes after \"--\")");
        }
        // --name value, or --name=value.
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Splits at the first equals sign only, so "--drive=C=/tmp/pc" gives the value
        // "C=/tmp/pc". The flags above match whole arguments, so "--quiet=1" gets past them and is
        // refused as unknown.
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // This list and the chain of branches below must name the same options: a name found only
        // here would be accepted and do nothing. Testing it before fetching a value keeps an
        // unknown option from being reported as one that lacks a value.
        const bool known = name == "--adapter" || name == "--dos" || name == "--clock" ||
                           name == "--drive" || name == "--speed" || name == "--script" ||
                           name == "--dpms";
        if (!known) {
            return fail("unknown option \"" + std::string(name) + "\"");
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return fail("option " + std::string(name) + " needs a value");
            }
            // Takes the next argument whatever it looks like and steps over it, so "--script
            // --quiet" names a file "--quiet". An empty value, as in "--script=", counts as given
            // and is left to the option's own check.
            value = arguments[++i];
        }
        const std::string shown = std::string(name) + " " + std::string(*value);
        if (name == "--adapter") {
            auto adapter = parse_adapter(*value);
            if (!adapter) {
                return fail(shown + ": the adapter is one of cga, mono, ega, vga");
            }
            options.adapter = *adapter;
        } else if (name == "--dos") {
            if (!parse_dos_version(*value, options.dos_major, options.dos_minor)) {
                return fail(shown + ": the DOS version is written X.YY, from 2.00 to 9.99");
            }
        } else if (name == "--clock") {
            options.clock = parse_clock(*value);
            if (!options.clock) {
                return fail(
                    shown +
                    ": the clock is \"YYYY-MM-DD HH:MM:SS\", a real date from 1980 to 2099");
            }
        } else if (name == "--drive") {
            // An empty value gives the letter 0, which fails the range test, so the later index of
            // 1 is reached only with a longer text. The minimum of three characters is the letter,
            // the equals sign and at least one character of the folder.
            const char letter = value->empty() ? 0 : (*value)[0];
            const bool letter_ok =
                (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
            if (!letter_ok || value->size() < 3 || (*value)[1] != '=') {
                return fail(shown + ": a drive is given as LETTER=FOLDER, e.g. C=/tmp/pc");
            }
            const char upper = static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
            // Tested after the change to upper case, so "z=" is refused as well, and "c=" and "C="
            // count as the same drive in the loop below.
            if (upper == 'Z') {
                return fail(shown + ": drive Z is the drive of the PC's programs");
            }
            for (DriveFolder& d : options.drives) {
                if (d.letter == upper) {
                    return fail(shown + ": drive " + std::string(1, upper) + " is given twice");
                }
            }
            options.drives.push_back(drive_folder_of(upper, value->substr(2)));
        } else if (name == "--speed") {
            if (!parse_speed(*value, options.speed)) {
                return fail(shown + ": the speed is a number above 0, at most 100000");
            }
        } else if (name == "--dpms") {
            if (!parse_monitor_power_states(*value, options.monitor_power_states)) {
                return fail(shown +
                            ": the power states are none, or some of standby, suspend, off and "
                            "reduced-on with commas between");
            }
        } else if (name == "--script") {
            if (value->empty()) {
                return fail("option --script needs a file (\"-\" for standard input)");
            }
            options.script = std::string(*value);
        }
    }
    return {options, {}};
}

// `states` changes only on success. "none" empties the optional, which is distinct from a value
// with no bits set; the loop never stores such a value, because each round has to add a bit.
bool parse_monitor_power_states(std::string_view text, std::optional<std::uint8_t>& states) {
    if (text == "none") {
        states.reset();
        return true;
    }
    static constexpr std::pair<std::string_view, std::uint8_t> names[] = {
        {"standby", 0x01}, {"suspend", 0x02}, {"off", 0x04}, {"reduced-on", 0x08}};
    std::uint8_t bits = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma find returns npos, and substr then takes all that is left, so the last
        // name needs no case of its own.
        const std::string_view name = text.substr(0, comma);
        std::uint8_t bit = 0;
        for (const auto& [known, b] : names) {
            if (name == known) {
                bit = b;
            }
        }
        // A zero bit means an unknown or empty name, so "standby," fails in its second round; a
        // bit already set means a name given twice. "standby,off" gives 0x01 | 0x04 = 0x05.
        if (bit == 0 || (bits & bit) != 0) {
            return false;
        }
        bits = static_cast<std::uint8_t>(bits | bit);
        if (comma == std::string_view::npos) {
            states = bits;
            return true;
        }
        text = text.substr(comma + 1);
    }
}

std::string version_text() {
    return "quorvel-pc 2.0, a virtual PC with QUORVEL 2.0\n";
}

// The text is a raw string, so line breaks and backslashes stand as written, and a closing
// parenthesis directly followed by a double quote would end it early. The defaults it names are
// set elsewhere, many of them in Options, and do not follow by themselves.
std::string help_text() {
    return R"(Usage: quorvel-pc [options] [-- COMMAND LINE]

Runs a virtual PC with DOS in this terminal, with QUORVEL among its programs:
type QUORVEL T1 at the prompt and the screen blanks after a minute without keys.

Options:
  --adapter cga|mono|ega|vga  the display adapter (default vga)
  --dos X.YY                  the DOS version the PC reports (default 5.00)
  --no-umb                    no upper memory block (DOS 5 and later have one
                              free block of about 63 KB by default)
  --clock "YYYY-MM-DD HH:MM:SS"
                              the PC's date and time at start (default now)
  --drive C=FOLDER            a host folder as a DOS drive, made if missing
                              (default for C: quorvel/C in $XDG_DATA_HOME or
                              ~/.local/share); A=FOLDER,ro a write-protected
                              disk, A=empty a drive with no disk in it
  --speed N                   virtual seconds per wall-clock second (default 1)
  --quiet                     the PC's beeps do not ring the terminal's bell
  --no-xms                    no extended memory driver (default: 15 MiB of XMS)
  --no-mouse                  no mouse driver in the PC, and the terminal's
                              mouse left to the terminal
  --no-vbe                    a VGA without its VBE BIOS (no modes 101h, 103h)
  --dpms STATES               the monitor power states the VBE BIOS offers:
                              none, or some of standby, suspend, off and
                              reduced-on (default standby,suspend,off)
  --no-autoexec               the PC starts without running C:\AUTOEXEC.BAT
  --script FILE               run headless from a script ("-": standard input)
                              and print only what it asks for
  --help                      show this text
  --version                   show the version
  -- COMMAND LINE             run at the DOS prompt once the PC starts (after
                              AUTOEXEC.BAT), e.g. quorvel-pc -- QUORVEL T1

In the terminal, Ctrl-] is the front end's prefix key; Ctrl-] ? lists its keys.

Script commands, one a line (blank lines and lines starting with # are skipped):
  type TEXT          type keys; <Enter>, <Esc>, <F1>, <Alt-X>, <Ctrl-X>,
                     <key:HHHH> name keys, << is a "<"
  wait N ticks|s|min let virtual time pass
  screen             print the visible page as text
  attrs R            print row R's attributes in hex
  cursor             print the cursor's row and column
  video              print the video mode, page and columns (in a VBE mode its
                     number and bank; a monitor not on, its power state)
  output             print what programs wrote to standard output
  field NAME         print a field of the resident copy's block
  file PATH          print a DOS file's size, or "missing"
  beeps              print the tones and bells since the last beeps
  exitcode           print the last program's exit code
  scrolllock on|off  set the Scroll Lock state
  vram save|compare  keep the display memory, or compare it plane by plane
                     (bank by bank in a VBE mode), then the colours and
                     the plane registers
  mouse C R [B]      move the mouse to column C, row R; buttons B held (0-7:
                     1 left, 2 right, 4 middle; none without B)

Exit codes: 0 done; 1 no terminal to run in (standard input and output must
be one); 2 bad options or script, or a drive folder that cannot be made;
3 machine fault; 128+N ended by signal N.
)";
}

}  // namespace app
