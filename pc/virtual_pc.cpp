/*
 * Puts the virtual PC together, boots it and feeds it keys. The constructor mounts the drives and
 * lays a small file for each standard program; run() then starts the shell again and again until
 * it exits or the input source ends the session. Typed keys wait in typed_ and reach the BIOS
 * through feed_keys, both at once when typed and whenever the machine idles through the KeyFeeder.
 * input_ is set only while run() or run_program() is at work.
 */
#include "pc/virtual_pc.h"

#include <cstdlib>
#include <fstream>
#include <memory>

#include "pc/bios/vbe.h"
#include "pc/dos/host_files.h"

#include "pc/programs/standard_programs.h"

namespace pc {

// Stands between the machine and the host's input source. While typed keys are queued the host's
// source is not asked, so it acts only once they have all gone to the BIOS; keys it types itself
// are fed straight after.
class VirtualPc::KeyFeeder : public InputSource {
  public:
    explicit KeyFeeder(VirtualPc& pc) : pc_(pc) {}
    void on_idle(Machine& machine) override {
        if (!pc_.typed_.empty()) {
            pc_.feed_keys();
            return;
        }
        if (pc_.input_ != nullptr) {
            pc_.input_->on_idle(machine);
        }
        pc_.feed_keys();
    }

  private:
    VirtualPc& pc_;
};

namespace {

// The programs' files are dated as one release of them.
const DosDateTime program_file_date{1993, 3, 10, 6, 0, 0};
// Each file holds INT 20h, a program that ends at once.
const char program_file_bytes[] = {'\xCD', '\x20'};

std::filesystem::path temporary_folder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp writes the name it chose over the X's in place, so pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw MachineFault("cannot make a temporary folder for " + name);
    }
    return pattern;
}

DosSettings dos_settings_of(const VirtualPcConfig& config) {
    DosSettings s;
    s.major = config.dos_major;
    s.minor = config.dos_minor;
    s.upper_memory = config.upper_memory;
    s.start = config.start;
    return s;
}
}  // namespace

VirtualPc::VirtualPc(VirtualPcConfig config)
    : machine(),
      bios(machine, config.adapter),
      dos(machine, dos_settings_of(config)),
      xms(config.extended_memory_kib == 0
              ? nullptr
              : std::make_unique<XmsDriver>(machine, config.extended_memory_kib)),
      feeder_(std::make_unique<KeyFeeder>(*this)),
      autoexec_(config.autoexec),
      first_command_line_(config.first_command_line) {
    machine.make_active();
    if (!config.vbe) {
        // Done here and not in the configuration of the BIOS, which is built before this body
        // runs.
        bios.video().remove_extended_bios();
    } else if (Vbe* vbe = bios.video().vbe(); vbe != nullptr) {
        vbe->set_power_states_offered(config.monitor_power_states);
    }
    if (config.mouse_driver) {
        mouse = std::make_unique<MouseDriver>(machine, bios.video());
    }
    // Checked before the programs' folder is entered under this letter, which would replace the
    // caller's folder without a word.
    if (config.drives.count(programs_drive) != 0) {
        throw MachineFault(std::string("drive ") + programs_drive +
                           ": is the drive of the PC's programs");
    }
    // A medium given for C: also keeps the temporary folder from being made, so a C: configured as
    // empty stays empty.
    if (config.drives.count('C') == 0 && config.drives.count('c') == 0 &&
        config.media.count('C') == 0) {
        temporary_c_ = temporary_folder("quorvel-pc-c");
        config.drives['C'] = temporary_c_;
    }
    programs_folder_ = temporary_folder("quorvel-pc-z");
    config.drives[programs_drive] = programs_folder_;
    for (const auto& [letter, medium] : config.media) {
        if (medium == DriveMedium::empty) {
            dos.files().mount_empty(letter);
        }
    }
    // The programs' drive is a write-protected disk: a write there is a
    // critical error, as on any write-protected drive.
    config.media[programs_drive] = DriveMedium::write_protected;
    for (const auto& [letter, folder] : config.drives) {
        const auto medium = config.media.find(letter);
        if (!dos.files().mount(
                letter, folder,
                medium == config.media.end() ? DriveMedium::writable : medium->second)) {
            throw MachineFault(std::string("the folder for drive ") + letter +
                               ": does not exist: " + folder.string());
        }
    }
    dos.files().set_current_drive('C');
    dos.files().set_capacity(config.drive_capacity_bytes);
    // Nothing can be written there, so it has no free room to report.
    dos.files().set_full(programs_drive);
    // Needs the programs' drive mounted, since lay_program_file resolves its paths there.
    if (config.standard_programs) {
        register_standard_programs(dos.programs(), machine);
        for (const std::string& name : dos.programs().names()) {
            lay_program_file(*dos.programs().find(name));
        }
    }
    machine.set_input_source(feeder_.get());
}

// temporary_c_ is set only when the constructor made the folder, so a C: folder given by the
// caller is left alone. The error code keeps a failed removal from throwing out of the destructor.
VirtualPc::~VirtualPc() {
    std::error_code ec;
    if (!temporary_c_.empty()) {
        std::filesystem::remove_all(temporary_c_, ec);
    }
    std::filesystem::remove_all(programs_folder_, ec);
}

void VirtualPc::register_program(ProgramDefinition program) {
    // Before the add, which moves the definition away.
    lay_program_file(program);
    dos.programs().add(std::move(program));
}

// Writes through the host's file system, as the drive is write-protected for DOS. A file already
// there is replaced.
void VirtualPc::lay_program_file(const ProgramDefinition& program) {
    const std::string path =
        std::string(programs_drive_root) + ProgramRegistry::file_name_of(program);
    const ResolveResult file = dos.files().resolve(path);
    if (file.error != DosError::none || file.path.device) {
        return;  // a name DOS cannot hold (or a device's): no file for it
    }
    {
        // The inner block closes the stream before the date is set; a write flushed later would
        // change the date again.
        std::ofstream out(file.path.host, std::ios::binary | std::ios::trunc);
        out.write(program_file_bytes, sizeof program_file_bytes);
    }
    set_host_time(file.path.host, program_file_date);
    ResolvedPath laid = file.path;
    // The path was resolved before the file was written, so its flag is brought up to date by
    // hand.
    laid.exists = true;
    (void)dos.files().set_attributes(laid, attribute::read_only | attribute::archive);
}

// run() counts the boot before it calls this, so the first boot sees 1. With autoexec off and a
// first command line of KEYS the tail is "/P /D /K KEYS", and "/P /D" after a restart.
std::string VirtualPc::shell_tail() const {
    std::string tail = autoexec_ ? "/P" : "/P /D";
    if (boots_ == 1 && !first_command_line_.empty()) {
        tail += " /K " + first_command_line_;
    }
    return tail;
}

void VirtualPc::restart() {
    dos.abandon_running_programs();
    // Everything above the BIOS data area goes; the BIOS lays the vectors
    // and its data area again, DOS its routines and its memory.
    constexpr std::uint32_t above_data_area = 0x500;
    constexpr std::uint32_t end_of_conventional_memory = 0xA0000;
    // Starts at 0, unlike the fill below, so routines registered under 500h go as well.
    machine.unregister_routines(0, end_of_conventional_memory);
    machine.memory.fill(above_data_area, end_of_conventional_memory - above_data_area, 0);
    bios.restart();
    dos.restart();
    if (xms) {
        xms->restart();
    }
    // After the BIOS, which lays the vectors anew and would otherwise undo the driver's interrupt
    // 33h.
    if (mouse) {
        mouse->install();
    }
    // Keys meant for the programs of the last boot must not reach the new shell.
    typed_.clear();
}

SessionEnd VirtualPc::run(InputSource& input) {
    machine.make_active();
    input_ = &input;
    machine.set_input_source(feeder_.get());
    // Clears input_ on every way out, a machine fault included, so the feeder is not left with a
    // pointer to a source the caller may have destroyed.
    struct Reset {
        VirtualPc& pc;
        ~Reset() { pc.input_ = nullptr; }
    } reset{*this};
    for (;;) {
        try {
            ++boots_;
            const ExecResult r = dos.run_program("COMMAND", shell_tail());
            if (r.error != DosError::none) {
                throw MachineFault("the command shell COMMAND could not be started");
            }
            end_reason_ = "the shell ended";
            return SessionEnd::shell_exited;
        } catch (const SessionEnded& ended) {
            dos.abandon_running_programs();
            end_reason_ = ended.reason;
            return SessionEnd::session_ended;
        } catch (const RestartRequested&) {
            // The loop then goes round and boots the shell again, with the same input source.
            restart();
        }
    }
}

// An ended session comes back as general_failure, with its reason in end_reason().
// RestartRequested is not caught here and passes to the caller.
ExecResult VirtualPc::run_program(const std::string& name, const std::string& tail,
                                  InputSource* input) {
    machine.make_active();
    input_ = input;
    machine.set_input_source(feeder_.get());
    struct Reset {
        VirtualPc& pc;
        ~Reset() { pc.input_ = nullptr; }
    } reset{*this};
    try {
        return dos.run_program(name, tail);
    } catch (const SessionEnded& ended) {
        dos.abandon_running_programs();
        end_reason_ = ended.reason;
        ExecResult r;
        r.error = DosError::general_failure;
        return r;
    }
}

bool VirtualPc::type_text(std::string_view text) {
    bool all = true;
    for (char c : text) {
        // A line feed is typed as Enter, whose character is a carriage return.
        const auto key = Bios::key_for_character(static_cast<unsigned char>(c == '\n' ? '\r' : c));
        if (!key) {
            all = false;
            continue;
        }
        typed_.push_back(*key);
    }
    feed_keys();
    return all;
}

// The result speaks for the text alone, not for the Enter after it.
bool VirtualPc::type_line(std::string_view line) {
    const bool all = type_text(line);
    type_text("\r");
    return all;
}

void VirtualPc::type_key(std::uint16_t key_value) {
    typed_.push_back(key_value);
    feed_keys();
}

// A key leaves the queue only after the BIOS has accepted it, so none is lost and the order holds.
// With 20 keys and an empty buffer, 15 go in and 5 wait for a later idle or typed key.
void VirtualPc::feed_keys() {
    while (!typed_.empty() && bios.press_key(typed_.front())) {
        typed_.pop_front();
    }
}

}  // namespace pc
