// quorvel-pc: the virtual PC in a terminal, or headless from a script.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/bios_keys.h"
#include "app/civil_time.h"
#include "app/interactive_session.h"
#include "app/options.h"
#include "app/quorvel_program.h"
#include "app/resident_fields.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "app/terminal.h"
#include "pc/machine_fault.h"
#include "pc/virtual_pc.h"

namespace {

// Both exit codes are also listed in the text of help_text(), so a change here needs the same
// change there. Code 2 covers bad options, a refused script and a drive folder that cannot be
// made.
constexpr int exit_bad_usage = 2;
constexpr int exit_machine_fault = 3;
// Headless runs give every drive this size, so that a script's output is the
// same on every host.
constexpr std::uint64_t script_drive_capacity_bytes = 32ull * 1024 * 1024;

// The front end's mono is the PC's mda. The switch has no default label, so a compiler that checks
// enum switches can point at a choice added later and not mapped; the return after it covers
// values outside the enumerators.
pc::Adapter adapter_of(app::AdapterChoice choice) {
    switch (choice) {
        case app::AdapterChoice::cga:
            return pc::Adapter::cga;
        case app::AdapterChoice::mono:
            return pc::Adapter::mda;
        case app::AdapterChoice::ega:
            return pc::Adapter::ega;
        case app::AdapterChoice::vga:
            return pc::Adapter::vga;
    }
    return pc::Adapter::vga;
}

// Reads at most script_largest_bytes; false with the reason in `problem`.
bool read_script_text(const std::string& path, std::string& text, std::string& problem) {
    std::ifstream file;
    // The path "-" keeps standard input here. The file object is declared outside the branch
    // because `in` may point to it until the function returns.
    std::istream* in = &std::cin;
    if (path != "-") {
        file.open(path, std::ios::binary);
        if (!file) {
            problem = "cannot read the script " + path;
            return false;
        }
        in = &file;
    }
    // Asking for one byte more than the limit tells a script of exactly the limit, which passes,
    // from a longer one, without reading the rest of an endless input.
    text.resize(app::script_largest_bytes + 1);
    in->read(text.data(), static_cast<std::streamsize>(text.size()));
    // A script shorter than the buffer ends the read early and sets the stream's fail bit, so
    // gcount() gives the real length and the check further down asks bad(), not fail().
    text.resize(static_cast<std::size_t>(in->gcount()));
    if (text.size() > app::script_largest_bytes) {
        problem = "the script " + std::string(path == "-" ? "on standard input" : path) +
                  " is larger than 1 MiB";
        return false;
    }
    if (in->bad()) {
        problem = "cannot read the script " + path;
        return false;
    }
    return true;
}

// Reads and checks the whole script; prints every problem and returns false
// when there is one.
bool load_script(const std::string& path, app::Script& script) {
    std::string text;
    std::string problem;
    if (!read_script_text(path, text, problem)) {
        std::cerr << "quorvel-pc: " << problem << '\n';
        return false;
    }
    // The parser gets the checks for key names and field names as callbacks, so a wrong name can
    // be reported before the PC exists.
    script = app::parse_script(text, app::is_bios_key_name, [](std::string_view name) {
        return app::find_resident_field(name).has_value();
    });
    // A key can be well formed and still have no BIOS key value. Such keys join the parser's
    // errors, at most one for each command because of the break, and come after them in the list
    // whatever their line.
    for (const app::ScriptCommand& command : script.commands) {
        for (const app::PcKey& key : command.keys) {
            if (!app::bios_key_value(key)) {
                script.errors.push_back("line " + std::to_string(command.line) + ": " +
                                        app::describe(key) + " has no key on the PC's keyboard");
                break;
            }
        }
    }
    const std::string shown = path == "-" ? "standard input" : path;
    // A file that is no script at all would print a line for each of its
    // lines: the first few tell enough.
    constexpr std::size_t errors_shown = 20;
    // With 25 errors this prints 20 and the next message counts 5 more. The result depends on the
    // whole list, not on what was printed.
    for (std::size_t i = 0; i < script.errors.size() && i < errors_shown; ++i) {
        std::cerr << "quorvel-pc: " << shown << ", " << script.errors[i] << '\n';
    }
    if (script.errors.size() > errors_shown) {
        std::cerr << "quorvel-pc: " << shown << ": " << script.errors.size() - errors_shown
                  << " more problems\n";
    }
    return script.errors.empty();
}

// Makes the folder when it is missing, as the drive's first use; false with
// a message when it cannot be had.
bool drive_folder_made(char letter, const std::string& folder) {
    std::error_code error;
    // The error code keeps this call from throwing on a file system error, and its value is not
    // looked at: the is_directory test decides. A folder that already exists passes, and a plain
    // file of that name fails.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        std::cerr << "quorvel-pc: cannot make the folder for drive " << letter << ": " << folder
                  << '\n';
        return false;
    }
    return true;
}

// The drive folders, each made on first use; C's is the default folder unless
// one is given.
bool drive_folders(const app::Options& options, pc::VirtualPcConfig& config) {
    std::map<char, std::filesystem::path>& drives = config.drives;
    for (const app::DriveFolder& d : options.drives) {
        // The medium is recorded even for an empty drive, which gets no entry in `drives`. The
        // test for C below relies on that.
        config.media[d.letter] = d.medium;
        if (d.medium == pc::DriveMedium::empty) {
            continue;
        }
        if (!drive_folder_made(d.letter, d.folder)) {
            return false;
        }
        drives[d.letter] = d.folder;
    }
    // Both maps are checked so that C=empty stays a drive without a disk: it is missing from
    // `drives` but present in `media`, and no default folder is made for it.
    if (drives.count('C') == 0 && config.media.count('C') == 0) {
        const std::string folder =
            app::default_drive_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (!drive_folder_made('C', folder)) {
            return false;
        }
        drives['C'] = folder;
    }
    return true;
}

// The fields are filled by position, year down to second, so two swapped values would go unnoticed
// by the compiler.
pc::DosDateTime dos_time_of(const app::CivilTime& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace

int main(int argc, char** argv) {
    // The views point into argv, which lives as long as main does.
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const app::ParsedOptions parsed = app::parse_options(arguments);
    if (!parsed.options) {
        std::cerr << "quorvel-pc: " << parsed.error << "\nTry quorvel-pc --help.\n";
        return exit_bad_usage;
    }
    const app::Options& options = *parsed.options;
    // Options are parsed to the end first, so a bad option is reported even beside --help. Help
    // wins over version when both are given.
    if (options.help) {
        std::cout << app::help_text();
        return 0;
    }
    if (options.version) {
        std::cout << app::version_text();
        return 0;
    }

    app::Script script;
    // The script is checked in full before the drive folders are made, so a bad script leaves the
    // host's disk as it was.
    if (options.script && !load_script(*options.script, script)) {
        return exit_bad_usage;
    }

    pc::VirtualPcConfig config;
    config.adapter = adapter_of(options.adapter);
    config.dos_major = options.dos_major;
    config.dos_minor = options.dos_minor;
    config.upper_memory = options.upper_memory;
    config.extended_memory_kib = options.extended_memory ? pc::XmsDriver::default_kib : 0;
    config.mouse_driver = options.mouse;
    config.vbe = options.vbe;
    config.monitor_power_states = options.monitor_power_states;
    // The start time is kept in its own variable because the interactive session needs it as well
    // as the PC.
    const app::CivilTime start = options.clock ? *options.clock : app::host_local_now();
    config.start = dos_time_of(start);
    if (!drive_folders(options, config)) {
        return exit_bad_usage;
    }
    config.autoexec = options.autoexec;
    config.first_command_line = options.command_line;

    if (options.script) {
        // The host's free space would change what DIR prints from run to run.
        config.drive_capacity_bytes = script_drive_capacity_bytes;
        try {
            pc::VirtualPc pc(config);
            pc.register_program(quorvel_program_definition());
            // The runner works on parts of `pc`, so it must be declared after it: locals are
            // destroyed in reverse order. The commands are moved out, and `script` is not used
            // again.
            app::ScriptRunner runner(std::move(script.commands), pc.bios, pc.dos, std::cout);
            runner.attach_mouse(pc.mouse.get());
            pc.run(runner);
            // Flushing first puts the script's output ahead of the message on standard error when
            // both go to the same place.
            std::cout.flush();
            if (!runner.finished()) {
                // The shell ended (EXIT) with the script not done: say so
                // rather than leave the rest out silently.
                std::cerr << "quorvel-pc: the shell ended";
                if (runner.first_unrun_line() != 0) {
                    std::cerr << "; the script from line " << runner.first_unrun_line()
                              << " on did not run";
                }
                std::cerr << '\n';
            }
        } catch (const pc::MachineFault& fault) {
            // In a headless run the fault goes to standard output, where it becomes part of the
            // script's result; the interactive run reports it on standard error.
            std::cout << "machine fault: " << fault.what() << std::endl;
            return exit_machine_fault;
        }
        return 0;
    }

    std::string fault_message;
    try {
        pc::VirtualPc pc(config);
        pc.register_program(quorvel_program_definition());
        // Declared after `pc` and inside the try block, so the terminal is destroyed before a
        // handler prints its message.
        app::Terminal terminal(options.mouse ? app::MouseReports::on : app::MouseReports::off);
        app::SessionInfo info;
        info.start = start;
        info.adapter = options.adapter;
        info.dos_major = options.dos_major;
        info.dos_minor = options.dos_minor;
        info.speed = options.speed;
        info.quiet = options.quiet;
        // The session's clock reads the PC's DOS time, not the host's. The lambda holds `pc` by
        // reference, so it must not be called once `pc` is gone.
        info.clock = [&pc] {
            const pc::DosDateTime t = pc.dos.now();
            return app::CivilTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
        };
        app::InteractiveSession session(terminal, pc.bios, info,
                                        app::colour_depth_from(std::getenv("COLORTERM")));
        session.attach_mouse(pc.mouse.get());
        pc.run(session);
    } catch (const pc::MachineFault& fault) {
        // The terminal is back to normal here: its owner is gone.
        std::cerr << "quorvel-pc: machine fault: " << fault.what() << '\n';
        return exit_machine_fault;
    } catch (const std::runtime_error& error) {
        std::cerr << "quorvel-pc: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
