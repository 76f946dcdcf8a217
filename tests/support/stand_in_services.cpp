/*
 * Answers BIOS and DOS interrupts from host code: each constructor registers callbacks at fixed
 * addresses in the machine and points the interrupt vectors at them. A software interrupt then
 * lands in a callback, which records the call, puts its answer into the CPU registers and returns
 * through the interrupt frame. The two program-ending calls throw ProgramEnd instead, so control
 * goes to whoever runs the machine.
 */
#include "tests/support/stand_in_services.h"

#include "platform/registers.h"

namespace quorvel_test {
namespace {

using platform::Registers;

void iret(pc::Machine& m) {
    m.return_from_interrupt();
}

}  // namespace

// The callbacks capture this, so the object must stay alive at the same address for as long as the
// machine can run them.
StandInBios::StandInBios(pc::Machine& machine) : machine_(machine) {
    pc::Machine& m = machine_;
    m.register_routine(
        timer_interrupt,
        [this] {
            pc::Machine& mm = machine_;
            ++ticks_counted;
            const std::uint32_t low = mm.memory.read16(platform::FarPointer::at(0x40, 0x6C));
            // Only the low word of the tick count moves: FFFFh wraps to 0 with no carry into the
            // word at 40:6E, while ticks_counted goes on.
            mm.memory.write16(platform::FarPointer::at(0x40, 0x6C),
                              static_cast<std::uint16_t>(low + 1));
            // Goes through the vector, so a program's own INT 1Ch handler is called here;
            // user_ticks_seen grows only if the default routine is reached.
            mm.software_interrupt(0x1C);
            mm.port_out(0x20, 0x20);
            iret(mm);
        },
        "stand-in INT 08h");
    m.register_routine(
        user_tick_return,
        [this] {
            ++user_ticks_seen;
            iret(machine_);
        },
        "stand-in INT 1Ch");
    m.register_routine(
        video,
        [this] {
            pc::Machine& mm = machine_;
            // Recorded before the switch, because function 0Fh overwrites AH. SP is the value
            // inside the handler, already below the caller's by the 6-byte interrupt frame.
            video_call_ss.push_back(mm.cpu.ss);
            video_call_sp.push_back(mm.cpu.sp);
            video_call_functions.push_back(mm.cpu.ah());
            video_call_flags.push_back(mm.cpu.flags);
            Registers& r = mm.cpu;
            switch (r.ah()) {
                case 0x0F:  // video state
                    // AH gets the columns and AL the mode: the defaults 80 and 3 give 5003h.
                    r.ax = platform::make_word(columns, video_mode);
                    r.set_bh(0);
                    break;
                case 0x12:  // EGA information
                    // The default answer, 10h, equals the BL passed in, so BL comes back
                    // unchanged, which callers take as no EGA.
                    if (r.bl() == 0x10) {
                        r.set_bl(ega_information_bl);
                    }
                    break;
                default:
                    break;
            }
            iret(mm);
        },
        "stand-in INT 10h");
    m.register_routine(
        equipment,
        [this] {
            machine_.cpu.ax = equipment_word;
            iret(machine_);
        },
        "stand-in INT 11h");
    m.register_routine(
        keyboard, [this] { iret(machine_); }, "stand-in INT 16h");
    m.set_vector(0x08, timer_interrupt);
    m.set_vector(0x1C, user_tick_return);
    m.set_vector(0x10, video);
    m.set_vector(0x11, equipment);
    m.set_vector(0x16, keyboard);
}

StandInDos::StandInDos(pc::Machine& machine) : machine_(machine) {
    machine_.register_routine(
        dispatcher, [this] { dispatch(); }, "stand-in DOS");
    machine_.register_routine(
        stay_resident,
        [this] {
            pc::Machine& m = machine_;
            // The frame holds the CS of the INT 27h instruction: the prefix.
            const std::uint16_t cs = m.memory.read16(
                platform::FarPointer::at(m.cpu.ss, static_cast<std::uint16_t>(m.cpu.sp + 2)));
            throw ProgramEnd{ProgramEnd::Kind::stay_resident, 0, m.cpu.dx, cs};
        },
        "stand-in INT 27h");
    machine_.set_vector(0x21, dispatcher);
    machine_.set_vector(0x27, stay_resident);
}

void StandInDos::dispatch() {
    pc::Machine& m = machine_;
    Registers& r = m.cpu;
    // Copied before any case writes its answer, so tests see the caller's registers.
    last_call = r;
    functions.push_back(r.ah());
    switch (r.ah()) {
        case 0x09:  // print a "$"-terminated text
            for (std::uint16_t at = r.dx;; ++at) {
                const std::uint8_t c = m.memory.read8(platform::FarPointer::at(r.ds, at));
                if (c == '$') {
                    break;
                }
                printed.push_back(static_cast<char>(c));
                // The 16-bit offset wraps within DS, so a missing $ would never end the loop by
                // itself. The limit counts text from all calls so far.
                if (printed.size() > 65536) {
                    m.fault("stand-in DOS: text without its $");
                }
            }
            break;
        case 0x25:  // set vector
            vectors_set.push_back(r.al());
            m.set_vector(r.al(), platform::FarPointer::at(r.ds, r.dx));
            break;
        case 0x2A:  // date
            r.cx = year;
            // DH is the month and DL the day: the defaults give 0105h.
            r.dx = platform::make_word(month, day);
            r.set_al(0);
            break;
        case 0x2C:  // time
            r.cx = platform::make_word(hour, minute);
            r.dx = platform::make_word(second, hundredths);
            break;
        case 0x30:  // version
            // The major number goes in AL, the minor in AH: 5.0 is 0005h.
            r.ax = platform::make_word(version_minor, version_major);
            break;
        case 0x34:  // InDOS address
            r.es = indos_address.segment;
            r.bx = indos_address.offset;
            break;
        case 0x35: {  // get vector
            const platform::FarPointer v = m.vector(r.al());
            r.es = v.segment;
            r.bx = v.offset;
            break;
        }
        case 0x58:  // allocation strategy and upper memory link: no upper memory here
            // Linking upper memory (BX not 0) fails with error 1 in AX and carry set; unlinking
            // succeeds.
            if (r.al() == 0x03 && r.bx != 0) {
                r.ax = 0x0001;
                r.set_flag(platform::carry_flag, true);
                // A plain interrupt return restores the caller's saved flags, so carry has to be
                // passed through explicitly to be seen.
                m.return_from_interrupt_with_flags(platform::carry_flag);
                return;
            }
            if (r.al() == 0x00 || r.al() == 0x02) {
                r.ax = 0x0000;
            }
            r.set_flag(platform::carry_flag, false);
            m.return_from_interrupt_with_flags(platform::carry_flag);
            return;
        case 0x49:  // free memory
            // Only the segment is noted; no memory changes, and freeing the same block twice
            // succeeds and is listed twice.
            freed.push_back(r.es);
            r.set_flag(platform::carry_flag, false);
            m.return_from_interrupt_with_flags(platform::carry_flag);
            return;
        case 0x4C:
            throw ProgramEnd{ProgramEnd::Kind::exit, r.al(), 0, 0};
        // Other functions return with their registers untouched, though they still appear in
        // functions.
        default:
            break;
    }
    m.return_from_interrupt();
}

}  // namespace quorvel_test
