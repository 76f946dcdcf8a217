/*
 * Builds the interrupt services of an emulated PC and answers the timer, time-of-day, equipment,
 * memory-size and system-service calls; video and keyboard calls go on to their own objects. The
 * constructor and restart() both lay the data area, fill the vector table and set the video mode,
 * in that order. From then on a program reaches a routine through its vector, and the routine
 * works on the CPU registers and the BIOS data area, the state these services share. The handlers
 * written here end by returning from the interrupt themselves.
 */
#include "pc/bios/bios.h"

#include "pc/bios/block_move.h"
#include "platform/bios_data_area.h"

namespace pc {
namespace {

constexpr std::uint8_t timer_vector = 0x08;
constexpr std::uint8_t video_vector = 0x10;
constexpr std::uint8_t equipment_vector = 0x11;
constexpr std::uint8_t memory_size_vector = 0x12;
constexpr std::uint8_t system_services_vector = 0x15;
constexpr std::uint8_t keyboard_vector = 0x16;
constexpr std::uint8_t time_of_day_vector = 0x1A;
constexpr std::uint8_t user_tick_vector = 0x1C;
constexpr std::uint16_t conventional_memory_kib = 640;
constexpr std::uint8_t iret_instruction = 0xCF;

}  // namespace

// video_ receives references to speaker_ and display_ports_, so both must stay declared before it
// in the class, since members are built in declaration order. The routines registered below
// capture this, so the object has to outlive their use by the machine.
Bios::Bios(Machine& machine, Adapter adapter)
    : machine_(machine),
      adapter_(adapter),
      speaker_(machine),
      display_ports_(machine, adapter),
      keyboard_(machine),
      video_(machine, adapter, speaker_, display_ports_) {
    // This comes first because it zeroes the whole data area; anything a mode set or a service had
    // recorded there earlier would be lost.
    lay_data_area();
    install_routines();
    speaker_.attach();
    display_ports_.attach();
    // Mode 07h is the monochrome 80x25 text mode and 03h the colour one; the choice agrees with
    // the initial-mode bits of equipment_word().
    video_.set_mode(adapter == Adapter::mda ? 0x07 : 0x03);
}

// The ticks and the midnight flag are read out before lay_data_area() clears them and put back
// afterwards, so a day change that no one has asked about yet is still reported. The ports stay
// attached from construction and are not attached again. The early-acknowledge setting also
// survives.
void Bios::restart() {
    Memory& m = machine_.memory;
    const std::uint16_t ticks_low = m.read16(platform::bda::field(platform::bda::tick_count_low));
    const std::uint16_t ticks_high = m.read16(platform::bda::field(platform::bda::tick_count_high));
    const std::uint8_t midnight = m.read8(platform::bda::field(platform::bda::midnight_flag));
    lay_data_area();
    m.write16(platform::bda::field(platform::bda::tick_count_low), ticks_low);
    m.write16(platform::bda::field(platform::bda::tick_count_high), ticks_high);
    m.write8(platform::bda::field(platform::bda::midnight_flag), midnight);
    install_routines();
    video_.set_mode(adapter_ == Adapter::mda ? 0x07 : 0x03);
}

// The adapter only adds bits 4-5 to the common 4201h: a CGA gives 4221h, an MDA 4231h, and an EGA
// or VGA leaves 4201h.
std::uint16_t Bios::equipment_word(Adapter adapter) {
    // One diskette drive, one serial and one parallel port; bits 4-5 the
    // initial video mode: 00 an EGA/VGA with its own BIOS, 10 80x25 colour,
    // 11 80x25 monochrome.
    std::uint16_t word = 0x4201;
    switch (adapter) {
        case Adapter::cga:
            word |= 0x0020;
            break;
        case Adapter::mda:
            word |= 0x0030;
            break;
        case Adapter::ega:
        case Adapter::vga:
            break;
    }
    return word;
}

// The fill must precede every other write here, including the keyboard's own fields. The EGA and
// VGA bytes stay zero on a CGA or MDA, because only the branch at the end sets them.
void Bios::lay_data_area() {
    Memory& m = machine_.memory;
    m.fill(platform::bda::base, 0x100, 0);
    m.write16(platform::bda::base + platform::bda::equipment_word, equipment_word(adapter_));
    m.write16(platform::bda::base + platform::bda::memory_size_kib, conventional_memory_kib);
    m.write16(platform::bda::base + platform::bda::tick_count_low, 0);
    m.write16(platform::bda::base + platform::bda::tick_count_high, 0);
    keyboard_.lay_data_area();
    if (is_ega_class(adapter_)) {
        // 256 KiB on the card, an enhanced colour display attached.
        m.write8(platform::bda::base + platform::bda::ega_control, 0x60);
        m.write8(platform::bda::base + platform::bda::ega_switches, 0x09);
        m.write8(platform::bda::base + platform::bda::vga_control,
                 adapter_ == Adapter::vga ? 0x11 : 0x00);
    }
}

// Works in two passes: all 256 vectors first get a logging routine of their own, then the table of
// real services overrides its entries. Swapping the passes would leave every service unreachable
// through its vector. It also runs on a warm boot, which takes back vectors that programs had
// changed.
void Bios::install_routines() {
    const auto at = [](std::uint16_t offset) {
        return platform::FarPointer::at(bios_entry::segment, offset);
    };
    for (int n = 0; n < 256; ++n) {
        const auto number = static_cast<std::uint8_t>(n);
        // Each vector gets its own address, so that the routine can tell which number was called:
        // vector 21h leads to F000:FC21. The range ends at F000:FCFF, clear of the service entry
        // points.
        const platform::FarPointer where =
            at(static_cast<std::uint16_t>(bios_entry::unused_base + n));
        // The number is captured by value, because the loop variable is gone by the time the
        // routine runs.
        machine_.register_routine(
            where, [this, number] { unused_vector(number); },
            "BIOS unused vector " + hex2(number) + "h");
        // An IRET, as a real BIOS leaves there for programs that look.
        machine_.memory.write8(where.linear(), iret_instruction);
        machine_.set_vector(number, where);
    }
    struct Entry {
        std::uint8_t vector;
        std::uint16_t offset;
        Machine::Routine routine;
        const char* name;
    };
    const Entry entries[] = {
        {timer_vector, bios_entry::timer_tick, [this] { timer_tick(); }, "BIOS timer tick (08h)"},
        {video_vector, bios_entry::video, [this] { video_.service(); }, "BIOS video (10h)"},
        {equipment_vector, bios_entry::equipment,
         [this] {
             // The word is read from the data area at each call, not computed from the adapter, so
             // a program that changes the equipment word there gets its own value back. The memory
             // size below works the same way.
             machine_.cpu.ax =
                 machine_.memory.read16(platform::bda::base + platform::bda::equipment_word);
             machine_.return_from_interrupt();
         },
         "BIOS equipment list (11h)"},
        {memory_size_vector, bios_entry::memory_size,
         [this] {
             machine_.cpu.ax =
                 machine_.memory.read16(platform::bda::base + platform::bda::memory_size_kib);
             machine_.return_from_interrupt();
         },
         "BIOS memory size (12h)"},
        {system_services_vector, bios_entry::system_services, [this] { system_services(); },
         "BIOS system services (15h)"},
        {keyboard_vector, bios_entry::keyboard, [this] { keyboard_.service(); },
         "BIOS keyboard (16h)"},
        {time_of_day_vector, bios_entry::time_of_day, [this] { time_of_day(); },
         "BIOS time of day (1Ah)"},
        {user_tick_vector, bios_entry::user_tick, [this] { machine_.return_from_interrupt(); },
         "BIOS user tick (1Ch)"},
    };
    for (const Entry& e : entries) {
        machine_.register_routine(at(e.offset), e.routine, e.name);
        machine_.set_vector(e.vector, at(e.offset));
    }
    // Runs after both passes, so that neither of them can overwrite a vector or routine it
    // installs.
    video_.install_extended_bios();
}

// Joins the two data-area words into one 32-bit count, advances it and stores it back before INT
// 1Ch is raised, so a user tick handler already sees the new time. A low word of FFFFh carries
// into the high word through the 32-bit addition.
void Bios::timer_tick() {
    Memory& m = machine_.memory;
    std::uint32_t count =
        (static_cast<std::uint32_t>(m.read16(platform::bda::base + platform::bda::tick_count_high))
         << 16) |
        m.read16(platform::bda::base + platform::bda::tick_count_low);
    ++count;
    // At the day limit the count starts again from 0 and the flag is set to 1. The flag does not
    // count days: two midnights without a read in between still leave 1.
    if (count >= platform::bda::ticks_per_day) {
        count = 0;
        m.write8(platform::bda::base + platform::bda::midnight_flag, 1);
    }
    m.write16(platform::bda::base + platform::bda::tick_count_low,
              static_cast<std::uint16_t>(count));
    m.write16(platform::bda::base + platform::bda::tick_count_high,
              static_cast<std::uint16_t>(count >> 16));
    // Charges the four word accesses of the tick count, two reads and two writes.
    machine_.spend(cost::memory_word * 4);
    // Writing 20h to port 20h is the end-of-interrupt command to the interrupt controller. Until
    // it is sent, the controller holds back further timer interrupts, so its place relative to INT
    // 1Ch decides whether a slow handler can be entered again by the next tick.
    if (early_timer_acknowledge_) {
        machine_.port_out(0x20, 0x20);
        machine_.software_interrupt(user_tick_vector);
    } else {
        machine_.software_interrupt(user_tick_vector);
        machine_.port_out(0x20, 0x20);
    }
    machine_.return_from_interrupt();
}

void Bios::time_of_day() {
    platform::Registers& r = machine_.cpu;
    Memory& m = machine_.memory;
    switch (r.ah()) {
        case 0x00:  // read the tick count; AL reports and clears the midnight flag
            r.cx = m.read16(platform::bda::base + platform::bda::tick_count_high);
            r.dx = m.read16(platform::bda::base + platform::bda::tick_count_low);
            // The flag goes into AL before it is cleared, so each midnight is handed to one caller
            // only; a second read returns AL=0 until the next one.
            r.set_al(m.read8(platform::bda::base + platform::bda::midnight_flag));
            m.write8(platform::bda::base + platform::bda::midnight_flag, 0);
            machine_.return_from_interrupt();
            return;
        case 0x01:  // set the tick count
            // The count is stored without a range check. A value at or past the day limit lasts
            // until the next tick, which resets it to 0 and sets the midnight flag.
            m.write16(platform::bda::base + platform::bda::tick_count_high, r.cx);
            m.write16(platform::bda::base + platform::bda::tick_count_low, r.dx);
            m.write8(platform::bda::base + platform::bda::midnight_flag, 0);
            machine_.return_from_interrupt();
            return;
        default:
            // No real-time clock: the caller sees carry set.
            machine_.log("INT 1Ah AH=" + hex2(r.ah()) + "h: unknown function, carry set");
            r.set_flag(platform::carry_flag, true);
            // The flag is named in the return because a plain IRET restores the flags saved at the
            // call, and the carry set in the CPU would be lost.
            machine_.return_from_interrupt_with_flags(platform::carry_flag);
            return;
    }
}

// The block move alone; every other function is unknown, with carry set and
// AH=86h as an AT BIOS answers.
void Bios::system_services() {
    platform::Registers& r = machine_.cpu;
    if (r.ah() == 0x87) {
        // block_move() sets the result registers and returns from the interrupt itself, so nothing
        // may follow here; a second return would take a wrong frame off the stack.
        block_move(machine_, video_);
        return;
    }
    // Logged before AH is overwritten, so that the message shows the function that was asked for.
    machine_.log("INT 15h AX=" + hex4(r.ax) + "h: unknown function, carry set");
    r.set_ah(0x86);
    r.set_flag(platform::carry_flag, true);
    machine_.return_from_interrupt_with_flags(platform::carry_flag);
}

// Changes no register, so the caller finds AX as it was; the log line is the only trace of the
// call.
void Bios::unused_vector(std::uint8_t number) {
    machine_.log("INT " + hex2(number) + "h AX=" + hex4(machine_.cpu.ax) +
                 "h: no handler, returned");
    machine_.return_from_interrupt();
}

}  // namespace pc
