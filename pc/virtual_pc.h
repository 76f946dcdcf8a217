#pragma once
// The whole virtual PC: the machine, its BIOS and DOS, the drives, and the
// programs it can run, whose files lie on a drive of their own (Z:).
// Booting runs the command shell COMMAND, which runs C:\AUTOEXEC.BAT and
// then reads its command lines from the keyboard; the host types into it
// through type_line(), or lets an InputSource press keys whenever the PC
// waits. The InputSource ends the session by throwing SessionEnded, and
// restarts the PC by throwing RestartRequested.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pc/bios/bios.h"
#include "pc/bios/vbe.h"
#include "pc/dos/dos.h"
#include "pc/dos/mouse_driver.h"
#include "pc/dos/xms_driver.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace pc {

struct VirtualPcConfig {
    Adapter adapter = Adapter::vga;
    std::uint8_t dos_major = 5;
    std::uint8_t dos_minor = 0;
    // One free upper memory block under DOS 5 and later.
    bool upper_memory = true;
    // The date and time the clock starts at; empty: the host's local time.
    std::optional<DosDateTime> start;
    // Drive letter -> host folder. Without C: the PC makes an empty
    // temporary folder for it and removes it again at the end.
    std::map<char, std::filesystem::path> drives;
    // What a drive holds when it is not a writable disk; an empty drive
    // needs no folder.
    std::map<char, DriveMedium> media;
    // Bytes a drive holds before writes come back short; 0 = the host's free space.
    std::uint64_t drive_capacity_bytes = 0;
    // Extended memory behind an XMS driver; 0: no driver.
    std::uint16_t extended_memory_kib = XmsDriver::default_kib;
    // COMMAND, KEYS, POLL, GRAPHICS, MOUSE, INFO, CLAIM, IDLE, JUMP, HOOK16, AMIS and AMISTSR.
    bool standard_programs = true;
    // A mouse driver on interrupt 33h; without it the vector stays the
    // BIOS's unused one.
    bool mouse_driver = true;
    // The VGA's VBE BIOS, and the monitor power states its 4F10h offers
    // (none: no power management).
    bool vbe = true;
    std::optional<std::uint8_t> monitor_power_states = pc::Vbe::default_power_states;
    // Whether the shell runs C:\AUTOEXEC.BAT at each boot.
    bool autoexec = true;
    // Run at the first prompt of the first boot, shown as if typed there.
    std::string first_command_line;
};

// Thrown by an InputSource to end the session; VirtualPc::run catches it.
struct SessionEnded {
    std::string reason;
};

// Thrown by an InputSource to restart the PC as a warm boot: the programs
// and the memory go, the drives stay, and the shell starts again.
struct RestartRequested {};

enum class SessionEnd { shell_exited, session_ended };

class VirtualPc {
  public:
    explicit VirtualPc(VirtualPcConfig config = {});
    ~VirtualPc();
    VirtualPc(const VirtualPc&) = delete;
    VirtualPc& operator=(const VirtualPc&) = delete;

    Machine machine;
    Bios bios;
    Dos dos;
    // Null when the PC has no extended memory.
    std::unique_ptr<XmsDriver> xms;
    // Null when the PC has no mouse driver.
    std::unique_ptr<MouseDriver> mouse;

    void register_program(ProgramDefinition program);

    // Boots: runs the shell until EXIT or until the input source throws
    // SessionEnded, booting again whenever it throws RestartRequested. A
    // machine fault propagates as pc::MachineFault.
    SessionEnd run(InputSource& input);
    // The warm boot that RestartRequested asks for.
    void restart();
    std::size_t boots() const { return boots_; }
    // Runs one program as the first program of the machine (no shell).
    ExecResult run_program(const std::string& name, const std::string& tail,
                           InputSource* input = nullptr);

    // Keys for the BIOS buffer, fed to it as programs take them (the buffer
    // holds only 15). A character without a key is skipped; false then.
    bool type_text(std::string_view text);
    bool type_line(std::string_view line);  // the text, then Enter
    void type_key(std::uint16_t key_value);
    std::size_t keys_waiting() const { return typed_.size(); }

    // Bytes programs wrote to the console through DOS since the last call.
    std::string take_output() { return dos.take_output(); }
    int last_exit_code() const { return dos.last_exit_code(); }
    const std::string& end_reason() const { return end_reason_; }

    // The folder of drive C:.
    std::filesystem::path drive_c() const { return dos.files().drive_folder('C'); }

  private:
    class KeyFeeder;
    void feed_keys();
    // The program's file on the programs drive, read-only.
    void lay_program_file(const ProgramDefinition& program);
    std::string shell_tail() const;

    std::deque<std::uint16_t> typed_;
    InputSource* input_ = nullptr;
    std::unique_ptr<KeyFeeder> feeder_;
    std::filesystem::path temporary_c_;
    std::filesystem::path programs_folder_;
    std::string end_reason_;
    bool autoexec_ = true;
    std::string first_command_line_;
    std::size_t boots_ = 0;
};

}  // namespace pc
