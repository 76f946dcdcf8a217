/*
 * Boots the virtual PC's DOS and answers its interrupts. The constructor sets the date and the
 * BIOS tick count, lays DOS's bytes in low memory and puts C++ routines behind the interrupt
 * vectors. An INT 21h call runs dispatch, which marks the function as in progress, and then
 * dispatch_function, which first checks that the drive can be used and then switches on the
 * function number. Arguments and results travel in the live registers; a failure leaves its code
 * in AX and sets the carry flag, which dispatch hands back to the caller. in_progress_ and the
 * InDOS byte in machine memory record the same nesting, so they are raised and lowered together.
 */
#include "pc/dos/dos.h"

#include <ctime>

#include "platform/bios_data_area.h"

namespace pc {

namespace {

namespace entry {
// Offsets in DOS's segment where install_routines places each handler. They must stay distinct,
// since the offset alone tells one routine from another there.
inline constexpr std::uint16_t int20 = 0x0000;
inline constexpr std::uint16_t int21 = 0x0010;
inline constexpr std::uint16_t int22 = 0x0020;
inline constexpr std::uint16_t int23 = 0x0030;
inline constexpr std::uint16_t int24 = 0x0040;
inline constexpr std::uint16_t int27 = 0x0050;
inline constexpr std::uint16_t int28 = 0x0060;
inline constexpr std::uint16_t int29 = 0x0070;
inline constexpr std::uint16_t int2f = 0x0080;
}  // namespace entry

// Functions that work on DOS's disk state: entered while another such
// function is in progress they would reuse the same stack and buffers.
bool is_file_function(std::uint8_t f) {
    return (f >= 0x36 && f <= 0x47 && f != 0x38) || f == 0x4B || f == 0x4E || f == 0x4F ||
           f == 0x56 || f == 0x5A || f == 0x5B || f == 0x57;
}

// The calls that enter_function tolerates beneath a file function, so a program may open a file
// while, say, a line input (0Ah) is still waiting.
bool is_console_function(std::uint8_t f) {
    return f >= 0x01 && f <= 0x0C;
}

}  // namespace

DosDateTime host_local_time() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0, while DosDateTime holds the calendar numbers.
    return DosDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

// The file services keep working on files_ and open_files_, so the header must go on declaring
// those two before file_services_. Upper memory is given to the arena only when the settings ask
// for it and the major version is 5 or more.
Dos::Dos(Machine& machine, DosSettings settings)
    : machine_(machine),
      settings_(settings),
      arena_(machine, arena_first_header, memory_end,
             settings.upper_memory && settings.major >= 5 ? std::optional(upper_memory)
                                                          : std::nullopt),
      file_services_(machine.memory, files_, open_files_, *this) {
    const DosDateTime start = settings_.start.value_or(host_local_time());
    year_ = start.year;
    month_ = start.month;
    day_ = start.day;
    // At boot DOS sets the BIOS tick count from the clock it was given.
    const std::uint64_t seconds = static_cast<std::uint64_t>(start.hour) * 3600u +
                                  static_cast<std::uint64_t>(start.minute) * 60u +
                                  static_cast<std::uint64_t>(start.second);
    // Rounded up, so that the time read back is the time given.
    const auto ticks =
        static_cast<std::uint32_t>((seconds * platform::bda::ticks_per_day + 86399u) / 86400u);
    // The count is one 32-bit number in two words. With the PC's 1573040 ticks a day, noon is
    // 786520 ticks, or 000C0058h: 0058h goes in the low word and 000Ch in the high one.
    machine_.memory.write16(platform::bda::field(platform::bda::tick_count_low),
                            static_cast<std::uint16_t>(ticks));
    machine_.memory.write16(platform::bda::field(platform::bda::tick_count_high),
                            static_cast<std::uint16_t>(ticks >> 16));
    // A flag left set would read as a midnight already passed and move the date just set on by a
    // day.
    machine_.memory.write8(platform::bda::field(platform::bda::midnight_flag), 0);
    lay_data();
    install_routines();
}

// DOS's own bytes in low memory, laid at boot and again at a restart.
void Dos::lay_data() {
    // Zero means no DOS call in progress; enter_function and leave_function count from here.
    machine_.memory.write8(platform::FarPointer::at(segment, indos_offset).linear(), 0);
    machine_.memory.write8(platform::FarPointer::at(segment, critical_error_offset).linear(), 0);
    // Function 52h returns the offset 0080h, so a program finds the first memory control block's
    // segment, 0100h, in the word at 007Eh.
    machine_.memory.write16(
        platform::FarPointer::at(segment, static_cast<std::uint16_t>(list_of_lists_offset - 2)),
        arena_first_header);
    // The disk drives' device header: the last in the chain, a block device.
    const platform::FarPointer header =
        platform::FarPointer::at(segment, disk_device_header_offset);
    // The link to the next header: FFFF:FFFF ends the chain.
    machine_.memory.write16(header, 0xFFFF);
    machine_.memory.write16(header.plus(2), 0xFFFF);
    // Bit 15 of the attribute word is clear for a block device; such a header holds its number of
    // units in the byte at offset 10.
    machine_.memory.write16(header.plus(4), 0x0000);
    machine_.memory.write8(header.plus(10), 26);
}

void Dos::install_routines() {
    // Registers the routine at its address in DOS's segment and points the vector there. A program
    // that hooks the vector later can still chain to that address.
    auto stand = [this](std::uint16_t offset, std::uint8_t vector, Machine::Routine routine,
                        const std::string& name) {
        const platform::FarPointer at = platform::FarPointer::at(segment, offset);
        machine_.register_routine(at, std::move(routine), name);
        machine_.set_vector(vector, at);
    };
    stand(
        entry::int20, 0x20, [this] { terminate_interrupt_20(); }, "DOS terminate (INT 20h)");
    stand(
        entry::int21, 0x21, [this] { dispatch(); }, "DOS function dispatcher (INT 21h)");
    // After a program ends, DOS itself resumes its parent, so the terminate
    // address is never jumped to; a program that calls it gets a return.
    stand(
        entry::int22, 0x22, [this] { machine_.return_from_interrupt(); }, "DOS terminate address");
    // Ctrl-C or Ctrl-Break that DOS saw ends the program, unless the program
    // handles interrupt 23h itself.
    stand(
        entry::int23, 0x23, [this] { terminate(0, TerminationType::control_c); },
        "DOS Ctrl-Break handler");
    // Without a shell's handler, critical errors fail the call (AL = 3).
    stand(
        entry::int24, 0x24,
        [this] {
            // drive_ready takes this answer as Fail and makes the call return an error. From DOS
            // 3.10 on, answer_taken turns it into Abort if Fail was not allowed.
            machine_.cpu.set_al(3);
            machine_.return_from_interrupt();
        },
        "DOS critical error handler");
    stand(
        entry::int27, 0x27, [this] { terminate_interrupt_27(); },
        "DOS terminate and stay resident (INT 27h)");
    stand(
        entry::int28, 0x28, [this] { machine_.return_from_interrupt(); }, "DOS idle");
    stand(
        entry::int29, 0x29,
        [this] {
            console_output(machine_.cpu.al());
            machine_.return_from_interrupt();
        },
        "DOS fast console output");
    // The registers come back untouched, so an installation check made with AL = 00h still reads
    // 00h, not installed.
    stand(
        entry::int2f, 0x2F, [this] { machine_.return_from_interrupt(); }, "DOS multiplex");
}

std::uint8_t Dos::indos() const {
    return machine_.memory.read8(platform::FarPointer::at(segment, indos_offset));
}

// Checks for re-entry before anything is counted. The function underneath need not be a file
// function: any call outside 01h to 0Ch counts, so opening a file (3Dh) while an allocation (48h)
// is in progress is a fault. The same holds for a critical-error handler, which runs while the
// function that met the error is still on the list.
void Dos::enter_function(std::uint8_t function) {
    if (is_file_function(function)) {
        for (std::uint8_t busy : in_progress_) {
            if (!is_console_function(busy)) {
                machine_.fault("DOS re-entered: function " + hex2(function) +
                               "h was called while function " + hex2(busy) + "h is in progress");
            }
        }
    }
    in_progress_.push_back(function);
    const platform::FarPointer flag = platform::FarPointer::at(segment, indos_offset);
    machine_.memory.write8(flag, static_cast<std::uint8_t>(machine_.memory.read8(flag) + 1));
}

void Dos::leave_function() {
    if (!in_progress_.empty()) {
        in_progress_.pop_back();
    }
    const platform::FarPointer flag = platform::FarPointer::at(segment, indos_offset);
    const std::uint8_t count = machine_.memory.read8(flag);
    // The byte lies in machine memory, where programs can write it and lay_data clears it, so a
    // zero stays zero instead of wrapping to 255.
    machine_.memory.write8(flag, static_cast<std::uint8_t>(count == 0 ? 0 : count - 1));
}

// Ties the entry to a scope, so that leave_function also runs when a ProgramTermination unwinds
// through the call. A copy would leave the function twice, hence the deleted copies.
struct Dos::InDosEntry {
    Dos& dos;
    InDosEntry(Dos& d, std::uint8_t function) : dos(d) { dos.enter_function(function); }
    ~InDosEntry() { dos.leave_function(); }
    InDosEntry(const InDosEntry&) = delete;
    InDosEntry& operator=(const InDosEntry&) = delete;
};

void Dos::dispatch() {
    // DOS runs with interrupts enabled, so ticks come during long calls.
    machine_.enable_interrupts();
    machine_.spend(60);
    // Read once and kept, because functions such as 30h overwrite AH and the number is needed
    // again for the result flags.
    const std::uint8_t function = machine_.cpu.ah();
    // DOS looks for Ctrl-C at its console calls; here at the two that write
    // to the console, display output and display string.
    if (function == 0x02 || function == 0x09) {
        // Done before the function is entered, so an interrupt 23h handler that uses files is not
        // stopped on account of this call.
        check_control_c();
    }
    // Carry starts clear, so a function that never touches it reports success; only a failure sets
    // it afterwards.
    succeed();
    {
        InDosEntry busy(*this, function);
        dispatch_function(function);
    }
    // Only direct console input (06h) reports through the zero flag.
    const std::uint16_t result_flags =
        function == 0x06 ? platform::carry_flag | platform::zero_flag : platform::carry_flag;
    // The interrupt return restores the caller's saved flags, so the flags that carry a result
    // have to be named here or they would be lost.
    machine_.return_from_interrupt_with_flags(result_flags);
}

void Dos::succeed() {
    machine_.cpu.set_flag(platform::carry_flag, false);
}

// The code is also kept in last_error_ for function 59h. succeed does not clear it, so a later
// successful call leaves it readable.
void Dos::fail(DosError error) {
    last_error_ = code(error);
    machine_.cpu.ax = code(error);
    machine_.cpu.set_flag(platform::carry_flag, true);
}

platform::Registers Dos::call_bios(std::uint8_t number, platform::Registers regs) {
    return machine_.call_interrupt(number, regs);
}

// Stops at the zero or after `limit` bytes, whichever comes first; a longer string is cut without
// an error. With the default limit, a path gives at most 128 characters.
std::string Dos::read_asciiz(platform::FarPointer at, std::size_t limit) const {
    std::string text;
    for (std::size_t i = 0; i < limit; ++i) {
        const std::uint8_t b = machine_.memory.read8(at.plus(static_cast<std::uint16_t>(i)));
        if (b == 0) {
            break;
        }
        text += static_cast<char>(b);
    }
    return text;
}

std::string Dos::path_at(std::uint16_t at_segment, std::uint16_t at_offset) const {
    return read_asciiz(platform::FarPointer::at(at_segment, at_offset));
}

void Dos::write_asciiz(platform::FarPointer at, const std::string& text, std::size_t limit) {
    // The loop runs one step past the text to write the zero. With a limit of 64, 63 characters
    // and the zero fit, but 64 characters fill the space and leave no zero, so callers need text
    // shorter than the limit.
    for (std::size_t i = 0; i <= text.size() && i < limit; ++i) {
        machine_.memory.write8(at.plus(static_cast<std::uint16_t>(i)),
                               i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

// This and the next three functions are the Host side of the file services, which reach the
// console, the clock and the time accounting through them.
std::string Dos::read_console_line(std::size_t limit) {
    return console_line(limit);
}

void Dos::write_console(std::uint8_t byte) {
    console_output(byte);
}

DosDateTime Dos::date_time_now() {
    return now();
}

void Dos::spend_copying(std::uint32_t bytes) {
    machine_.spend(bytes * cost::memory_byte);
}

std::string Dos::take_output() {
    std::string out;
    // The swap leaves output_ empty, so each byte is handed out once.
    out.swap(output_);
    return out;
}

void Dos::dispatch_function(std::uint8_t function) {
    platform::Registers& c = machine_.cpu;
    // May raise interrupt 24h and wait for its answer. When it returns false the registers already
    // hold the failure. When it returns true the caller's registers are back as they were, so
    // DS:DX can be read again below.
    if (!disk_access_allowed(function)) {
        return;
    }
    switch (function) {
        case 0x00:  // terminate (CS = prefix)
            // Never returns, so control cannot fall into the console cases.
            terminate(0, TerminationType::normal);
        case 0x01:
        case 0x02:
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
            function_console(function);
            return;
        case 0x1A:  // set disk transfer address
            dta_ = platform::FarPointer::at(c.ds, c.dx);
            return;
        case 0x2F:  // get disk transfer address
            c.es = dta_.segment;
            c.bx = dta_.offset;
            return;
        case 0x25:  // set interrupt vector
            machine_.set_vector(c.al(), platform::FarPointer::at(c.ds, c.dx));
            return;
        case 0x35: {  // get interrupt vector
            const platform::FarPointer v = machine_.vector(c.al());
            c.es = v.segment;
            c.bx = v.offset;
            return;
        }
        case 0x2A:
        case 0x2B:
        case 0x2C:
        case 0x2D:
            function_date_time(function);
            return;
        case 0x30:  // get version
            // Major in AL and minor in AH: version 5.0 gives AX = 0005h.
            c.set_al(settings_.major);
            c.set_ah(settings_.minor);
            c.bx = 0;
            c.cx = 0;
            return;
        case 0x33:  // Ctrl-Break check, boot drive
            switch (c.al()) {
                case 0x00:
                    c.set_dl(break_check_);
                    return;
                case 0x01:
                    break_check_ = c.dl() & 1;
                    return;
                case 0x05:
                    c.set_dl(3);
                    return;  // booted from C:
                default:
                    c.set_al(0xFF);
                    return;
            }
        case 0x34:  // address of the InDOS flag
            c.es = segment;
            c.bx = indos_offset;
            return;
        case 0x37:  // switch character
            if (c.al() == 0x00) {
                c.set_dl('/');
            } else {
                c.set_al(0xFF);
            }
            return;
        case 0x0E:  // select disk
            // Drives count from 0 here and in 19h, so DL = 2 is C:. Function 36h counts from 1,
            // with 0 for the current drive, and 33h reports the boot drive C: as 3.
            files_.set_current_drive(static_cast<char>('A' + c.dl()));
            c.set_al(5);  // drives A: to E: are lettered
            return;
        case 0x19:  // current disk
            c.set_al(static_cast<std::uint8_t>(files_.current_drive() - 'A'));
            return;
        case 0x36: {  // free disk space
            const std::optional<DiskSpace> space = file_services_.disk_space(c.dl());
            if (!space) {
                // Reported by AX alone: carry stays clear on this path. A drive letter that does
                // not exist passes the disk check and is left to disk_space.
                c.ax = 0xFFFF;
                return;
            }
            c.ax = space->sectors_per_cluster;
            c.bx = space->free_clusters;
            c.cx = space->bytes_per_sector;
            c.dx = space->total_clusters;
            return;
        }
        case 0x39:  // make directory
            reply(file_services_.make_directory(path_at(c.ds, c.dx)));
            return;
        case 0x3A:  // remove directory
            reply(file_services_.remove_directory(path_at(c.ds, c.dx)));
            return;
        case 0x3B:  // change directory
            reply(DosResult<>(files_.change_directory(path_at(c.ds, c.dx))));
            return;
        case 0x3C:  // create file
            reply(file_services_.create(current_psp_, path_at(c.ds, c.dx), c.cx));
            return;
        case 0x3D:  // open file
            // Only the low three bits, the access mode, are passed on; the sharing and inheritance
            // bits are dropped. AL = 42h opens with mode 2.
            reply(file_services_.open(current_psp_, path_at(c.ds, c.dx), c.al() & 0x07));
            return;
        case 0x3E:  // close file
            reply(file_services_.close(current_psp_, c.bx));
            return;
        case 0x3F:  // read
            reply(file_services_.read(current_psp_, c.bx, platform::FarPointer::at(c.ds, c.dx),
                                      c.cx));
            return;
        case 0x40:  // write
            reply(file_services_.write(current_psp_, c.bx, platform::FarPointer::at(c.ds, c.dx),
                                       c.cx));
            return;
        case 0x41:  // delete file
            reply(file_services_.remove(path_at(c.ds, c.dx)));
            return;
        case 0x42:  // move file pointer
            // CX is the high half of the offset and DX the low half. The new position returns the
            // other way round, in DX:AX: 00012345h gives DX = 0001h and AX = 2345h.
            reply(file_services_.seek(current_psp_, c.bx, c.al(),
                                      static_cast<std::uint32_t>(c.cx) << 16 | c.dx),
                  [&c](std::uint32_t at) {
                      c.ax = static_cast<std::uint16_t>(at);
                      c.dx = static_cast<std::uint16_t>(at >> 16);
                  });
            return;
        case 0x43:  // get or set attributes
            if (c.al() == 0x01) {
                reply(file_services_.set_attributes(path_at(c.ds, c.dx), c.cl()));
                return;
            }
            // The attributes are fetched before AL is checked, so an unknown subfunction on a path
            // that cannot be read reports the path's error, not invalid_function.
            reply(file_services_.attributes(path_at(c.ds, c.dx)), [this, &c](std::uint8_t a) {
                if (c.al() == 0x00) {
                    c.cx = a;
                } else {
                    fail(DosError::invalid_function);
                }
            });
            return;
        case 0x44:  // device control: only "get device information"
            reply(file_services_.device_information(current_psp_, c.bx, c.al()),
                  [&c](std::uint16_t word) {
                      c.dx = word;
                      c.ax = word;
                  });
            return;
        case 0x45:  // duplicate handle
            reply(file_services_.duplicate(current_psp_, c.bx));
            return;
        case 0x46:  // force duplicate
            reply(file_services_.force_duplicate(current_psp_, c.bx, c.cx));
            return;
        case 0x47:  // current directory
            reply(file_services_.current_directory(c.dl()), [this, &c](const std::string& text) {
                // The caller's buffer at DS:SI must have room for 64 bytes, the zero included.
                write_asciiz(platform::FarPointer::at(c.ds, c.si), text, 64);
                c.ax = 0x0100;
            });
            return;
        case 0x4E:  // find first
            // Only CL counts as the attribute mask. Find next is given nothing but the transfer
            // address, so a program has to have the same one set when it continues the search.
            reply(file_services_.find_first(dta_, path_at(c.ds, c.dx),
                                            static_cast<std::uint8_t>(c.cx)),
                  [&c](Done) { c.ax = 0; });
            return;
        case 0x4F:  // find next
            reply(file_services_.find_next(dta_), [&c](Done) { c.ax = 0; });
            return;
        case 0x56:  // rename
            reply(file_services_.rename(path_at(c.ds, c.dx), path_at(c.es, c.di)));
            return;
        case 0x57:  // file date and time: 00h reads them, 01h sets them
            if (c.al() == 0x01) {
                reply(file_services_.set_file_stamp(current_psp_, c.bx, {c.cx, c.dx}));
                return;
            }
            reply(file_services_.file_stamp(current_psp_, c.bx),
                  [&c](const std::optional<FileStamp>& stamp) {
                      // A handle without a stamp, or an AL other than 00h and 01h, still succeeds
                      // and leaves CX and DX as they were.
                      if (c.al() == 0x00 && stamp) {
                          c.cx = stamp->time;
                          c.dx = stamp->date;
                      }
                  });
            return;
        case 0x48:
        case 0x49:
        case 0x4A:
        case 0x58:
            function_memory(function);
            return;
        case 0x31:
        case 0x4B:
        case 0x4C:
        case 0x4D:
        case 0x50:
        case 0x51:
        case 0x62:
            // Some of these end the program and do not come back; the InDosEntry in dispatch then
            // does the counting down.
            function_process(function);
            return;
        case 0x52:  // list of lists: the first memory control block lies below it
            c.es = segment;
            c.bx = list_of_lists_offset;
            return;
        case 0x54:  // verify flag
            c.set_al(0);
            return;
        case 0x59:  // extended error
            // Zero until a call has failed. Reading it does not clear it, and carry stays clear
            // although AX holds an error code.
            c.ax = last_error_;
            c.bx = 0x0101;
            c.set_ch(1);
            return;
        default:
            // Unknown functions return AL = 0 and change nothing else.
            machine_.log("DOS: unknown function " + hex2(function) + "h (AX=" + hex4(c.ax) + ")");
            c.set_al(0);
            return;
    }
}

}  // namespace pc
