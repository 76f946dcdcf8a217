#pragma once
// QUORVEL.EXE on an instruction-counting CPU emulator (Unicorn): the program
// loaded as DOS loads an EXE, with tiny stand-in BIOS and DOS handlers, run
// through its installation, and then entered through its vectors as an
// interrupt instruction would enter it. Every run counts the instructions
// the emulated processor executes.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registers.h"

struct uc_struct;

namespace quorvel_real {

inline constexpr std::uint16_t prefix_segment = 0x1000;
inline constexpr std::uint16_t load_segment = prefix_segment + 0x10;

struct EmulatorError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One interrupt raised at the program, and what it did.
struct InterruptRun {
    std::uint64_t instructions = 0;  // from the handler's first instruction to the return
    platform::Registers after;       // the caller's registers on return
    bool entered_shared_entry = false;
    std::uint16_t lowest_sp = 0;  // on the caller's stack, while the call ran there
    // The calls that reached the stand-in handler the vector had before the
    // installation, and whether the last came with the caller's own frame and
    // registers (the call passed on unchanged).
    int previous_handler_calls = 0;
    bool last_passed_on_unchanged = false;
};

class RealPc {
  public:
    // The program and its linked ELF (for the symbols of the shared entry).
    RealPc(const std::string& exe_path, const std::string& elf_path);
    ~RealPc();
    RealPc(const RealPc&) = delete;
    RealPc& operator=(const RealPc&) = delete;

    // Runs the program with the command tail until it stays resident;
    // returns the instructions it took.
    std::uint64_t install(std::string_view tail);
    // Runs the program with the command tail until it stays resident or
    // ends; returns whether it stayed resident.
    bool run_program(std::string_view tail);
    // The most bytes of the transient part's stack (from the MZ header's SP
    // down) that the last run_program or install used.
    std::uint16_t transient_stack_used() const {
        return static_cast<std::uint16_t>(start_sp_ - transient_lowest_sp_);
    }

    // Raises interrupt `number` with `regs` (AX to ES and the flags) on a
    // stack of the caller's own, as INT would.
    InterruptRun interrupt(std::uint8_t number, const platform::Registers& regs);
    // The same call made straight to the stand-in handler the installation
    // found there: the bare handler's cost.
    InterruptRun bare(std::uint8_t number, const platform::Registers& regs);

    // The resident copy's segment in memory, at load_segment.
    std::uint8_t* block() { return memory_.data() + (std::uint32_t{load_segment} << 4); }

    // What the stand-in keyboard gives for functions 00h/10h, and reports as
    // waiting for 01h/11h (0: nothing waits).
    std::uint16_t waiting_key = 0;
    // Ctrl-C at the program's first display string (DOS function 09h): the
    // stand-in DOS raises interrupt 23h there as DOS does, and on the
    // handler's return makes the call again.
    bool break_at_first_print = false;
    // What the program wrote through function 09h, and its exit code (4Ch).
    std::string printed;
    std::uint8_t exit_code = 0;
    // The blocks taken from the stand-in extended memory driver and not
    // given back (it has one of any size, handle 1).
    int xms_blocks = 0;
    // The segment of interrupt `number`'s vector.
    std::uint16_t vector_segment(std::uint8_t number) const {
        return read16(0, static_cast<std::uint16_t>(number * 4 + 2));
    }

    // What the stand-in DOS gives for its time and date.
    std::uint8_t hour = 12, minute = 0, second = 0;
    std::uint16_t year = 1989;
    std::uint8_t month = 1, day = 5;

    // Called by the emulator's hooks.
    void on_interrupt(std::uint32_t number);
    void on_instruction(std::uint64_t linear);

  private:
    InterruptRun call(std::uint32_t handler_linear, std::uint16_t segment, std::uint16_t offset,
                      const platform::Registers& regs);
    void run(std::uint16_t cs, std::uint16_t ip, std::uint32_t until, std::uint64_t limit);
    std::uint16_t reg(int id) const;
    void set_reg(int id, std::uint16_t value);
    platform::Registers registers() const;
    void load_registers(const platform::Registers& r);
    std::uint16_t read16(std::uint16_t segment, std::uint16_t offset) const;
    void write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
    void frame_flags(std::uint16_t set, std::uint16_t clear);
    void dos_service();
    void video_service();
    void keyboard_service();
    void multiplex_service();
    void xms_service();
    void print_string();
    void raise_break();

    uc_struct* uc_ = nullptr;
    std::vector<std::uint8_t> memory_;
    std::uint32_t shared_entry_ = 0;
    std::uint32_t previous_handler_ = 0;  // the stand-in of the interrupt now raised
    platform::Registers caller_{};
    bool stopped_resident_ = false;
    bool in_transient_run_ = false;
    std::uint16_t start_sp_ = 0;
    std::uint16_t transient_lowest_sp_ = 0;
    InterruptRun run_{};
    bool break_raised_ = false;
    bool counting_ = false;
    std::uint64_t count_ = 0;
};

}  // namespace quorvel_real
