#pragma once
// The core of the virtual PC: memory, the live register file, the table of
// routines that stand at addresses, interrupts with real frames on the
// machine stack, ports, and a deterministic cycle clock that raises the timer
// interrupt every 65536 timer counts.
//
// A routine is a C++ function standing at an address. Control reaches it
// through the vector table (INT), a far call made "as an interrupt" (PUSHF;
// CALL FAR) or a far jump; it leaves by popping its frame itself
// (return_from_interrupt, return_far_keep_flags) or by jumping on to the next
// routine, which then pops the frame. A jump to an address where no routine
// stands is a fault.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/hex.h"
#include "pc/machine_fault.h"
#include "pc/memory.h"
#include "platform/far_pointer.h"
#include "platform/registers.h"

namespace pc {

class Machine;

// Whoever sits at the keyboard: asked what happens next whenever the PC waits
// for input. It may press keys, let time pass (by returning), or end the
// session by throwing.
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void on_idle(Machine& machine) = 0;
};

// A device answering a range of I/O ports.
class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual std::uint8_t port_in(std::uint16_t port) = 0;
    virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;
};

// Cycle costs of the operations, roughly those of an 8088.
namespace cost {
inline constexpr std::uint32_t interrupt = 51;
inline constexpr std::uint32_t far_call = 28;
inline constexpr std::uint32_t return_from_interrupt = 24;
inline constexpr std::uint32_t stack_word = 15;
inline constexpr std::uint32_t memory_byte = 10;
inline constexpr std::uint32_t memory_word = 14;
inline constexpr std::uint32_t port = 12;
inline constexpr std::uint32_t flag_change = 2;
}  // namespace cost

// The processor's registers at power-on: all zero but bit 1 of the flags,
// which is always set.
inline platform::Registers power_on_registers() {
    platform::Registers r;
    r.flags = platform::reserved_flag;
    return r;
}

class Machine {
  public:
    using Routine = std::function<void()>;

    // 4.77 MHz: four CPU cycles per count of the 1.193182 MHz timer.
    static constexpr std::uint64_t cpu_hz = 4772728;
    static constexpr std::uint64_t cycles_per_timer_count = 4;
    static constexpr std::uint64_t timer_counts_per_tick = 65536;
    static constexpr std::uint64_t cycles_per_tick = cycles_per_timer_count * timer_counts_per_tick;
    static constexpr int max_nesting = 256;

    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Memory memory;
    platform::Registers cpu = power_on_registers();

    // The machine the seam talks to.
    static Machine* active();
    void make_active();

    // Routines at addresses.
    void register_routine(platform::FarPointer where, Routine routine, std::string name);
    void unregister_routines(std::uint32_t linear_begin, std::uint32_t linear_end);
    // Code is bytes on a real PC: copying memory copies the routines that
    // stand in it to the same offsets of the target.
    void copy_routines(std::uint32_t linear_from, std::uint32_t linear_to, std::uint32_t bytes);
    bool has_routine(platform::FarPointer where) const;
    std::string routine_name(platform::FarPointer where) const;

    // The interrupt vector table at 0000:0000.
    platform::FarPointer vector(std::uint8_t number) const;
    void set_vector(std::uint8_t number, platform::FarPointer handler);

    // Control transfer.
    void software_interrupt(std::uint8_t number);
    // INT n with AX to ES taken from `regs`; gives back the registers the
    // handler left and puts the live register file back as it was, as a C
    // compiler's interrupt wrapper does.
    platform::Registers call_interrupt(std::uint8_t number, const platform::Registers& regs);
    // The same around a far call made as an interrupt (PUSHF; CALL FAR).
    platform::Registers call_as_interrupt(platform::FarPointer target,
                                          const platform::Registers& regs);
    // The same around a plain far call (CALL FAR), which a far return ends.
    platform::Registers call_far(platform::FarPointer target, const platform::Registers& regs);
    void hardware_interrupt(std::uint8_t number);
    void call_far_as_interrupt(platform::FarPointer target);
    void jump(platform::FarPointer target);
    void return_from_interrupt();
    // IRET, except that the flag bits in `result_mask` keep the values the
    // handler set (as a handler does that edits the flags image on its stack).
    void return_from_interrupt_with_flags(std::uint16_t result_mask);
    void return_far_keep_flags();
    // RETF: the end of a routine entered by a plain far call.
    void return_far();
    void push(std::uint16_t value);
    std::uint16_t pop();
    int nesting() const { return depth_; }

    // Flags.
    bool interrupts_enabled() const;
    void disable_interrupts();
    void enable_interrupts();

    // Time. Every operation spends cycles; a timer tick that has fallen due is
    // delivered at the next operation made with interrupts enabled.
    std::uint64_t cycles() const { return cycles_; }
    void spend(std::uint32_t cycles);
    std::uint64_t ticks_fallen_due() const { return cycles_ / cycles_per_tick; }
    std::uint64_t cycles_to_next_tick() const { return next_tick_cycle_ - cycles_; }
    // Jumps the clock to the next tick boundary and delivers the tick there.
    void advance_to_next_tick();
    // Makes a tick fall due now: it is delivered at the next operation with
    // interrupts enabled. For tests that place a tick between two operations.
    void make_tick_due_now();
    // The timer interrupt stays in service until the end-of-interrupt command.
    bool timer_in_service() const { return timer_in_service_; }
    void end_of_interrupt();

    // Ports.
    void attach_port(std::uint16_t port, PortDevice* device);
    std::uint8_t port_in(std::uint16_t port);
    void port_out(std::uint16_t port, std::uint8_t value);

    // Waiting for input: asks the input source, then, unless `satisfied`
    // holds, lets time run to the next tick.
    void set_input_source(InputSource* source) { input_ = source; }
    InputSource* input_source() const { return input_; }
    void wait_for_input(const std::function<bool()>& satisfied);
    // STI; HLT: the processor sleeps until the next interrupt, a tick or a
    // key. A poll of the virtual BIOS on an empty key buffer already lets the
    // clock run to the next tick, as the sleep between two polls of a real PC
    // would; so when a tick or a key has come since the last sleep ended,
    // the sleep ends at once, and a poll-and-sleep loop takes one tick a turn.
    void wait_for_interrupt();
    // A device has something for the processor (a key was pressed): it
    // wakes a sleeping processor.
    void note_input_arrived() { ++inputs_arrived_; }
    // A program that runs this many cycles without ever waiting is runaway.
    void set_cycle_budget(std::uint64_t cycles) { cycle_budget_ = cycles; }

    // Calls the function once when the given byte is next written through the
    // seam; tests use it to place a tick between two stores.
    void watch_write(std::uint32_t linear, std::function<void()> once);
    void note_write(std::uint32_t linear) {
        if (!write_watches_.empty()) {
            fire_write_watch(linear);
        }
    }

    [[noreturn]] void fault(const std::string& message) const;

    // Unknown service calls are answered as the real thing would and logged.
    void log(const std::string& line);
    const std::vector<std::string>& log_lines() const { return log_; }

  private:
    enum class FlagsInFrame { no, yes };
    // A far call (after the flags with FlagsInFrame::yes) whose routine must
    // come back through the frame it was given.
    void call_through_frame(platform::FarPointer target, FlagsInFrame flags);
    void run_routine_at(platform::FarPointer target);
    void deliver_tick_if_due();
    void fire_write_watch(std::uint32_t linear);

    struct RoutineSlot {
        std::shared_ptr<const Routine> routine;
        std::string name;
    };
    std::unordered_map<std::uint32_t, RoutineSlot> routines_;
    std::unordered_map<std::uint16_t, PortDevice*> ports_;
    std::vector<std::pair<std::uint32_t, std::function<void()>>> write_watches_;
    std::vector<std::string> log_;
    InputSource* input_ = nullptr;
    std::uint64_t cycles_ = 0;
    std::uint64_t next_tick_cycle_ = cycles_per_tick;
    std::uint64_t cycles_at_last_wait_ = 0;
    std::uint64_t inputs_arrived_ = 0;
    std::uint64_t ticks_at_last_wake_ = 0;
    std::uint64_t inputs_at_last_wake_ = 0;
    std::uint64_t cycle_budget_ = cycles_per_tick * 1093 * 30;  // thirty virtual minutes
    bool timer_in_service_ = false;
    int depth_ = 0;
};

// AX to ES: what a call through an interrupt wrapper loads and puts back.
void load_general_registers(platform::Registers& to, const platform::Registers& from);

std::string address_text(platform::FarPointer a);

}  // namespace pc
