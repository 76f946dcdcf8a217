/*
 * Assembles the virtual PC, mounts its drives and runs programs on it while keys flow in. Typed
 * keys wait in a queue that feed_keys drains into the BIOS, at once when they are typed and again
 * from the machine's idle callback. The caller's input source is asked only when that queue is
 * empty. A SessionEnded thrown during a run is caught here and becomes an ordinary result.
 */
#include "pc/virtual_pc.h"

#include <cstdlib>
#include <memory>

#include "pc/programs/standard_programs.h"

namespace pc {

class VirtualPc::KeyFeeder : public InputSource {
  public:
    explicit KeyFeeder(VirtualPc& pc) : pc_(pc) {}
    // While typed keys are still queued the caller's source is not asked, so type-ahead goes in
    // before the source can press more keys or end the session.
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
DosSettings dos_settings_of(const VirtualPcConfig& config) {
    DosSettings s;
    s.major = config.dos_major;
    s.minor = config.dos_minor;
    s.upper_memory = config.upper_memory;
    s.start = config.start;
    return s;
}
}  // namespace

// The machine is built first because the BIOS, DOS and XMS driver are each constructed on it; the
// feeder only stores the reference to this object.
VirtualPc::VirtualPc(VirtualPcConfig config)
    : machine(),
      bios(machine, config.adapter),
      dos(machine, dos_settings_of(config)),
      xms(config.extended_memory_kib == 0
              ? nullptr
              : std::make_unique<XmsDriver>(machine, config.extended_memory_kib)),
      feeder_(std::make_unique<KeyFeeder>(*this)) {
    machine.make_active();
    if (config.drives.count('C') == 0 && config.drives.count('c') == 0) {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and
        // afterwards holds the real path.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-pc-c-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw MachineFault("cannot make a temporary folder for drive C:");
        }
        temporary_c_ = pattern;
        config.drives['C'] = temporary_c_;
    }
    for (const auto& [letter, folder] : config.drives) {
        if (!dos.files().mount(letter, folder)) {
            throw MachineFault(std::string("the folder for drive ") + letter +
                               ": does not exist: " + folder.string());
        }
    }
    dos.files().set_current_drive('C');
    dos.files().set_capacity(config.drive_capacity_bytes);
    if (config.standard_programs) {
        register_standard_programs(dos.programs(), machine);
    }
    machine.set_input_source(feeder_.get());
}

VirtualPc::~VirtualPc() {
    if (!temporary_c_.empty()) {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(temporary_c_, ec);
    }
}

void VirtualPc::register_program(ProgramDefinition program) {
    dos.programs().add(std::move(program));
}

SessionEnd VirtualPc::run(InputSource& input) {
    machine.make_active();
    input_ = &input;
    machine.set_input_source(feeder_.get());
    // Clears the pointer on every way out, a propagating MachineFault included, since the input
    // source belongs to the caller and may not outlive the run.
    struct Reset {
        VirtualPc& pc;
        ~Reset() { pc.input_ = nullptr; }
    } reset{*this};
    try {
        const ExecResult r = dos.run_program("COMMAND", "");
        if (r.error != DosError::none) {
            throw MachineFault("the command shell COMMAND could not be started");
        }
        end_reason_ = "the shell ended";
        return SessionEnd::shell_exited;
    } catch (const SessionEnded& ended) {
        dos.abandon_running_programs();
        end_reason_ = ended.reason;
        return SessionEnd::session_ended;
    }
}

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
        // The result alone shows only a general failure; end_reason() tells that the session was
        // ended and why.
        r.error = DosError::general_failure;
        return r;
    }
}

bool VirtualPc::type_text(std::string_view text) {
    bool all = true;
    for (char c : text) {
        // A newline is typed as Enter, which the keyboard knows as a carriage return.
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

bool VirtualPc::type_line(std::string_view line) {
    const bool all = type_text(line);
    type_text("\r");
    return all;
}

void VirtualPc::type_key(std::uint16_t key_value) {
    typed_.push_back(key_value);
    feed_keys();
}

void VirtualPc::feed_keys() {
    // A key leaves the queue only once the BIOS accepts it, so order is kept: if 15 of 20 keys are
    // taken, the other 5 wait for the next call.
    while (!typed_.empty() && bios.press_key(typed_.front())) {
        typed_.pop_front();
    }
}

}  // namespace pc
