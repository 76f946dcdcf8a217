#pragma once
// The DOS of the virtual PC: the function dispatcher of interrupt 21h and
// the termination interrupts 20h and 27h, over the memory arena, the drives,
// the open files and the program registry. DOS calls the BIOS through the
// vector table (console output through video 0Eh, console input through the
// keyboard service), so that a program hooking those interrupts sees them.
//
// A program runs as a C++ entry routine called from the loader. It ends
// through DOS (4Ch, 31h, 00h, interrupt 20h or 27h), which unwinds it with a
// ProgramTermination that the loader catches.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/dos_date_time.h"
#include "pc/dos/dos_result.h"
#include "pc/dos/file_services.h"
#include "pc/dos/file_system.h"
#include "pc/dos/memory_arena.h"
#include "pc/dos/open_file_table.h"
#include "pc/dos/program_registry.h"
#include "pc/machine.h"
#include "platform/prefix_fields.h"

namespace pc {

struct DosSettings {
    std::uint8_t major = 5;
    std::uint8_t minor = 0;
    // One free upper memory block, as a memory manager gives DOS 5 and later;
    // none before DOS 5, whatever this says.
    bool upper_memory = true;
    std::optional<DosDateTime> start;  // empty: the host's local time
};

enum class TerminationType : std::uint8_t {
    normal = 0,
    control_c = 1,
    critical_error = 2,
    resident = 3
};

// Thrown by DOS to end the running program; caught by the loader that
// started it. Deliberately no std::exception, so no program code swallows it.
struct ProgramTermination {
    std::uint16_t psp;
    std::uint8_t exit_code;
    TerminationType type;
};

struct ExecResult {
    DosError error = DosError::none;
    std::uint8_t exit_code = 0;
    TerminationType type = TerminationType::normal;
};

class Dos : private FileServices::Host {
  public:
    // DOS's own routines and data, below the memory arena.
    static constexpr std::uint16_t segment = 0x0070;
    static constexpr std::uint16_t indos_offset = 0x0100;
    static constexpr std::uint16_t critical_error_offset = 0x00FF;
    // The block device header a critical error points BP:SI at.
    static constexpr std::uint16_t disk_device_header_offset = 0x0110;
    static constexpr std::uint16_t stack_top = 0x0800;
    static constexpr std::uint16_t arena_first_header = 0x0100;
    static constexpr std::uint16_t memory_end = 0xA000;
    // The upper memory block: about 63 KB from D001h up to E000h.
    static constexpr UpperMemory upper_memory{0xD000, 0xE000};
    // The list of lists (function 52h) in DOS's segment; the word below it
    // is the first memory control block's segment.
    static constexpr std::uint16_t list_of_lists_offset = 0x0080;
    static constexpr std::uint8_t max_tail_length = 126;

    Dos(Machine& machine, DosSettings settings = {});
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    Machine& machine() { return machine_; }
    FileSystem& files() { return files_; }
    const FileSystem& files() const { return files_; }
    MemoryArena& memory() { return arena_; }
    OpenFileTable& open_files() { return open_files_; }
    FileServices& file_services() { return file_services_; }
    ProgramRegistry& programs() { return programs_; }
    const DosSettings& settings() const { return settings_; }

    // Runs a program from the host, as the first program of the machine or
    // after a session ended: its parent is itself, as the first shell's is.
    ExecResult run_program(const std::string& name, const std::string& tail);
    // After a session ended from the keyboard side inside a program: forgets
    // the programs that were running and frees their memory, as a reboot
    // into a shell would, keeping resident programs.
    void abandon_running_programs();
    // A warm boot: no program, all memory free, no file open, every drive
    // at its root; the date and the files on the drives stay.
    void restart();

    // Bytes programs wrote to the console through DOS since the last call.
    std::string take_output();
    // Exit code of the last program that ended, and how it ended.
    int last_exit_code() const { return last_exit_code_; }
    TerminationType last_termination() const { return last_termination_; }

    // InDOS: DOS calls in progress, in machine memory.
    std::uint8_t indos() const;
    platform::FarPointer indos_address() const {
        return platform::FarPointer::at(segment, indos_offset);
    }
    // Set while a critical-error handler runs: DOS may then be entered only
    // for its console functions, which use the console itself.
    bool in_critical_error() const;
    // The answers beside Abort that a critical error allows, as AH's bits 3
    // (Fail), 4 (Retry) and 5 (Ignore) give them from DOS 3.10 on: Fail and
    // Retry, as for a disk, unless a test chooses others. An answer not
    // allowed is taken as Fail, and Fail not allowed as Abort.
    void allow_critical_answers(std::uint8_t allowed);
    std::uint16_t current_psp() const { return current_psp_; }
    std::size_t programs_running() const { return running_.size(); }

    // DOS's date and time; the date advances when the BIOS reports midnight.
    DosDateTime now();

  private:
    struct RunningProgram {
        std::uint16_t psp;
        std::uint16_t environment;
        platform::FarPointer saved_dta;
    };
    struct InDosEntry;

    void lay_data();
    void install_routines();
    void dispatch();
    void dispatch_function(std::uint8_t function);
    void enter_function(std::uint8_t function);
    void leave_function();

    // Helpers on the live registers.
    void succeed();
    void fail(DosError error);
    // A service's result in the registers: on failure the carry flag and
    // the error in AX; on success `fill` puts the value where it goes.
    template <typename T, typename Fill>
    void reply(const DosResult<T>& result, Fill fill) {
        if (!result.ok()) {
            fail(result.error());
            return;
        }
        fill(result.value());
    }
    void reply(const DosResult<std::uint16_t>& result) {
        reply(result, [this](std::uint16_t value) { machine_.cpu.ax = value; });
    }
    void reply(const DosResult<>& result) {
        reply(result, [](Done) {});
    }
    platform::Registers call_bios(std::uint8_t number, platform::Registers regs);
    std::string read_asciiz(platform::FarPointer at, std::size_t limit = 128) const;
    std::string path_at(std::uint16_t at_segment, std::uint16_t at_offset) const;
    // Writes `text` and its terminating zero, at most `limit` bytes in all.
    void write_asciiz(platform::FarPointer at, const std::string& text, std::size_t limit);

    // Critical errors (critical_error.cpp): a drive that is not ready, or a
    // write to a write-protected disk, raises interrupt 24h through the vector
    // table until the handler answers Fail or Ignore (the call then fails) or
    // Abort (the program ends); Retry tries the drive again.
    enum class DiskAccess : std::uint8_t { reading = 0, writing = 1 };
    enum class DiskArea : std::uint8_t { dos = 0, fat = 1, directory = 2, data = 3 };
    bool disk_access_allowed(std::uint8_t function);
    bool drive_ready(char drive, DiskAccess access, DiskArea area);
    bool path_ready(const std::string& path, DiskAccess access);
    bool handle_ready(std::uint16_t handle, DiskAccess access);
    std::uint8_t raise_critical_error(char drive, std::uint8_t error_code, DiskAccess access,
                                      DiskArea area);

    // Console (dos_console.cpp).
    void console_output(std::uint8_t byte);
    bool console_key_ready();
    std::uint16_t console_wait_key();
    std::uint8_t console_read_character();
    std::uint8_t standard_input_character();
    void standard_output(std::uint8_t byte);
    void buffered_input(platform::FarPointer buffer);
    std::string console_line(std::size_t limit);
    void function_console(std::uint8_t function);
    // Ctrl-C waiting in the key buffer before a console output call: taken,
    // echoed as ^C, and interrupt 23h raised with the caller's registers.
    void check_control_c();

    // Clock (dos_clock.cpp).
    std::uint32_t update_date_from_bios();  // the tick count it read
    void function_date_time(std::uint8_t function);

    // What the file services ask of DOS.
    std::string read_console_line(std::size_t limit) override;
    void write_console(std::uint8_t byte) override;
    DosDateTime date_time_now() override;
    void spend_copying(std::uint32_t bytes) override;

    // Memory and programs (dos_process.cpp).
    void function_memory(std::uint8_t function);
    void memory_setting();
    AllocationResult allocate_program_block(const ProgramDefinition& program, std::uint32_t needed);
    void function_process(std::uint8_t function);
    ExecResult execute(const ProgramDefinition& program, const std::string& path,
                       const std::string& tail, std::uint16_t environment_source,
                       std::uint16_t parent_psp);
    [[noreturn]] void terminate(std::uint8_t exit_code, TerminationType type);
    [[noreturn]] void terminate_resident(std::uint16_t psp, std::uint32_t paragraphs,
                                         std::uint8_t exit_code);
    void end_program(const RunningProgram& program, TerminationType type);
    std::vector<std::uint8_t> environment_for(std::uint16_t source,
                                              const std::string& program_path) const;
    void terminate_interrupt_20();
    void terminate_interrupt_27();

    Machine& machine_;
    DosSettings settings_;
    MemoryArena arena_;
    FileSystem files_;
    OpenFileTable open_files_;
    ProgramRegistry programs_;
    FileServices file_services_;

    std::vector<std::uint8_t> in_progress_;  // DOS functions entered and not yet left
    std::vector<RunningProgram> running_;
    std::uint16_t current_psp_ = 0;
    platform::FarPointer dta_{};
    std::string output_;
    int last_exit_code_ = 0;
    TerminationType last_termination_ = TerminationType::normal;
    std::uint16_t pending_return_code_ = 0;  // what 4Dh reports, once
    std::uint16_t last_error_ = 0;
    std::optional<std::uint8_t> pending_scan_code_;  // second byte of an extended key
    std::string last_line_;                          // the line editor's template
    std::uint8_t break_check_ = 0;
    std::uint8_t critical_answers_ = 0x18;  // Fail and Retry

    // The date; the time of day is the BIOS tick count.
    int year_;
    int month_;
    int day_;
};

}  // namespace pc
