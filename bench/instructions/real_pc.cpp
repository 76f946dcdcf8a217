#include "bench/instructions/real_pc.h"

#include <elf.h>
#include <unicorn/unicorn.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace quorvel_real {
namespace {

// Room for the highest real-mode address, FFFF:FFFF, which is 10FFEFh, and for the second byte of
// a word there.
constexpr std::uint32_t memory_size = 0x110000;
constexpr std::uint16_t stand_in_segment = 0xF000;
constexpr std::uint16_t environment_segment = 0x0F00;
constexpr std::uint16_t indos_segment = 0x0050;
constexpr std::uint16_t caller_code_segment = 0x0600;  // a HLT where every call returns to
constexpr std::uint16_t caller_stack_segment = 0x0800;
constexpr std::uint16_t caller_stack_top = 0x1000;
// Ends a run that loops. Unicorn reports no error for it, so run_program() and call() find out
// from the state they are left with.
constexpr std::uint64_t instruction_limit = 20'000'000;

// Addresses above 1 MB are not wrapped: FFFF:0010 gives 100000h, not 0.
constexpr std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return (std::uint32_t{segment} << 4) + offset;
}

// The stand-in handler of interrupt n: INT n (which the emulator's hook
// serves on the host) and IRET, or IRET alone where nothing is asked.
constexpr std::uint16_t stand_in_offset(std::uint32_t number) {
    // Eight bytes for each handler, of which at most three are used. INT 21h's is at 0108h and the
    // last, FFh's, at 07F8h, below the break jump at 0900h.
    return static_cast<std::uint16_t>(number * 8);
}
// The stand-in extended memory driver's entry: INT xms_service_number,
// served on the host, and RETF.
constexpr std::uint8_t xms_service_number = 0xF0;
// Where the stand-in DOS enters the program's interrupt 23h from: a far jump.
constexpr std::uint16_t break_trampoline = 0x0900;
// Each number named here has its case in on_interrupt(); one added without a case would return to
// its caller with nothing done.
bool served(std::uint32_t number) {
    return number == 0x10 || number == 0x11 || number == 0x16 || number == 0x21 || number == 0x2F ||
           number == xms_service_number;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw EmulatorError("cannot read " + path);
    }
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

// Finds a symbol's value by walking the section headers to a symbol table and comparing names.
// Headers and entries are copied out with memcpy because their places in the byte buffer need not
// be aligned. The first match wins, and a missing name throws.
std::uint32_t elf_symbol(const std::string& path, std::string_view name) {
    const std::vector<std::uint8_t> elf = read_file(path);
    Elf32_Ehdr header;
    std::memcpy(&header, elf.data(), sizeof header);
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf32_Shdr section;
        std::memcpy(&section, elf.data() + header.e_shoff + i * header.e_shentsize, sizeof section);
        if (section.sh_type != SHT_SYMTAB) {
            continue;
        }
        Elf32_Shdr strings;
        // A symbol table's sh_link is the index of the section with its names; st_name is an
        // offset into that section.
        std::memcpy(&strings, elf.data() + header.e_shoff + section.sh_link * header.e_shentsize,
                    sizeof strings);
        for (std::uint32_t at = 0; at + sizeof(Elf32_Sym) <= section.sh_size;
             at += sizeof(Elf32_Sym)) {
            Elf32_Sym symbol;
            std::memcpy(&symbol, elf.data() + section.sh_offset + at, sizeof symbol);
            const char* text =
                reinterpret_cast<const char*>(elf.data() + strings.sh_offset + symbol.st_name);
            if (name == text) {
                return symbol.st_value;
            }
        }
    }
    throw EmulatorError("no symbol " + std::string(name) + " in " + path);
}

void check(uc_err error, const char* what) {
    if (error != UC_ERR_OK) {
        throw EmulatorError(std::string(what) + ": " + uc_strerror(error));
    }
}

// Unicorn hands back the pointer given at registration, the RealPc itself, so the object has to
// stay at one address while the engine is open.
void interrupt_hook(uc_engine*, std::uint32_t number, void* user) {
    static_cast<RealPc*>(user)->on_interrupt(number);
}
void code_hook(uc_engine*, std::uint64_t address, std::uint32_t, void* user) {
    static_cast<RealPc*>(user)->on_instruction(address);
}
// The display's status port reports vertical retrace; nothing else answers.
std::uint32_t port_in_hook(uc_engine*, std::uint32_t port, int, void*) {
    // The answer never changes, so a loop that waits for the retrace bit ends at its first read.
    return port == 0x3DA ? 0x09 : 0xFF;
}
void port_out_hook(uc_engine*, std::uint32_t, int, std::uint32_t, void*) {}

// registers() and load_registers() pair this list with their own by index, so all three have to
// keep the same order.
const int general_registers[] = {UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX,
                                 UC_X86_REG_DX, UC_X86_REG_SI, UC_X86_REG_DI,
                                 UC_X86_REG_BP, UC_X86_REG_DS, UC_X86_REG_ES};

}  // namespace

RealPc::RealPc(const std::string& exe_path, const std::string& elf_path) : memory_(memory_size, 0) {
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
    // The emulated processor works directly on this buffer, so host writes to memory_ are seen by
    // the program at once. The vector must not be resized afterwards, or the mapping would point
    // at freed memory.
    check(uc_mem_map_ptr(uc_, 0, memory_size, UC_PROT_ALL, memory_.data()), "uc_mem_map_ptr");
    uc_hook hook;
    // A range from 1 to 0, its end before its start, makes Unicorn apply a hook to all addresses.
    check(
        uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(interrupt_hook), this, 1, 0),
        "interrupt hook");
    check(uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(code_hook), this, 1, 0),
          "code hook");
    check(uc_hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(port_in_hook), this, 1, 0,
                      UC_X86_INS_IN),
          "port hook");
    check(uc_hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(port_out_hook), this, 1, 0,
                      UC_X86_INS_OUT),
          "port hook");
    // The symbol's value is taken as an offset from the load segment and cut to 16 bits.
    shared_entry_ =
        linear(load_segment, static_cast<std::uint16_t>(elf_symbol(elf_path, "realpc_hook_entry")));

    // The vectors lead to the stand-ins; the BIOS data area has 25 rows.
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint8_t* code = memory_.data() + linear(stand_in_segment, stand_in_offset(n));
        if (served(n)) {
            code[0] = 0xCD;
            code[1] = static_cast<std::uint8_t>(n);
            // The driver is entered by a far call, which leaves no flags on the stack, so it
            // returns with RETF (CBh) where the interrupts use IRET (CFh).
            code[2] = n == xms_service_number ? 0xCB : 0xCF;
        } else {
            code[0] = 0xCF;
        }
        // A vector is the offset and then the segment, four bytes in all: INT 16h's lie at 0058h
        // and 005Ah.
        write16(0, static_cast<std::uint16_t>(n * 4), stand_in_offset(n));
        write16(0, static_cast<std::uint16_t>(n * 4 + 2), stand_in_segment);
    }
    memory_[linear(0x40, 0x84)] = 24;
    write16(0x40, 0x10, 0x0021);
    memory_[linear(caller_code_segment, 0)] = 0xF4;  // HLT

    // The program as DOS loads an EXE: its prefix, then the load module.
    const std::vector<std::uint8_t> exe = read_file(exe_path);
    if (exe.size() < 32 || exe[0] != 'M' || exe[1] != 'Z') {
        throw EmulatorError(exe_path + " is not an EXE");
    }
    // The header gives its own size in paragraphs of 16 bytes: a value of 2 puts the load module
    // at byte 32.
    const std::size_t header_bytes = (exe[8] | exe[9] << 8) * 16u;
    start_sp_ = static_cast<std::uint16_t>(exe[16] | exe[17] << 8);
    // The module is copied as it stands, with no relocations applied. The header's SS, CS and IP
    // are not read either: run_program() enters at offset 0 of the load segment and puts the stack
    // in that segment.
    std::memcpy(block(), exe.data() + header_bytes, exe.size() - header_bytes);
    std::uint8_t* prefix = memory_.data() + linear(prefix_segment, 0);
    prefix[0] = 0xCD;
    prefix[1] = 0x20;
    write16(prefix_segment, 0x2C, environment_segment);
    // The second zero in a row ends the variables; the word 1 and the program's full path follow,
    // as DOS lays them out. sizeof takes in the literal's closing zero, which ends the path.
    const char environment[] = "PATH=C:\\\0\0\1\0C:\\QUORVEL.EXE";
    std::memcpy(memory_.data() + linear(environment_segment, 0), environment, sizeof environment);
}

RealPc::~RealPc() {
    // The engine is closed here, before the members are destroyed, so the mapped memory outlives
    // it.
    uc_close(uc_);
}

std::uint16_t RealPc::reg(int id) const {
    // The zero matters for the 8-bit registers such as AH: Unicorn fills in only the low byte of
    // the value for them.
    std::uint16_t value = 0;
    uc_reg_read(uc_, id, &value);
    return value;
}
void RealPc::set_reg(int id, std::uint16_t value) {
    uc_reg_write(uc_, id, &value);
}

platform::Registers RealPc::registers() const {
    platform::Registers r;
    std::uint16_t* fields[] = {&r.ax, &r.bx, &r.cx, &r.dx, &r.si, &r.di, &r.bp, &r.ds, &r.es};
    for (std::size_t i = 0; i < std::size(general_registers); ++i) {
        *fields[i] = reg(general_registers[i]);
    }
    r.ss = reg(UC_X86_REG_SS);
    r.sp = reg(UC_X86_REG_SP);
    r.cs = reg(UC_X86_REG_CS);
    r.ip = reg(UC_X86_REG_IP);
    r.flags = reg(UC_X86_REG_FLAGS);
    return r;
}

// Leaves SS, SP, CS and IP alone: call() sets the stack after this, and run() the entry point.
void RealPc::load_registers(const platform::Registers& r) {
    const std::uint16_t fields[] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es};
    for (std::size_t i = 0; i < std::size(general_registers); ++i) {
        set_reg(general_registers[i], fields[i]);
    }
    std::uint32_t flags = r.flags;
    uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);
}

std::uint16_t RealPc::read16(std::uint16_t segment, std::uint16_t offset) const {
    const std::uint32_t at = linear(segment, offset);
    return static_cast<std::uint16_t>(memory_[at] | memory_[at + 1] << 8);
}
void RealPc::write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    const std::uint32_t at = linear(segment, offset);
    memory_[at] = static_cast<std::uint8_t>(value);
    memory_[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The flags that the stand-in's IRET gives back.
void RealPc::frame_flags(std::uint16_t set, std::uint16_t clear) {
    const std::uint16_t ss = reg(UC_X86_REG_SS);
    const std::uint16_t at = static_cast<std::uint16_t>(reg(UC_X86_REG_SP) + 4);
    write16(ss, at, static_cast<std::uint16_t>((read16(ss, at) | set) & ~clear));
}

// Runs until the linear address `until` is reached, `limit` instructions have passed or a hook
// stops the engine. The 0 means no time limit.
void RealPc::run(std::uint16_t cs, std::uint16_t ip, std::uint32_t until, std::uint64_t limit) {
    set_reg(UC_X86_REG_CS, cs);
    set_reg(UC_X86_REG_IP, ip);
    check(uc_emu_start(uc_, linear(cs, ip), until, 0, limit), "uc_emu_start");
}

std::uint64_t RealPc::install(std::string_view tail) {
    if (!run_program(tail)) {
        throw EmulatorError("QUORVEL.EXE did not stay resident");
    }
    return count_;
}

// Starts the program as DOS does, with the command tail in its prefix, and returns whether it
// ended by staying resident. For "T5" the length byte at 80h is 2 and the carriage return lands at
// 83h. At most 126 characters fit before the prefix's 256 bytes are used up.
bool RealPc::run_program(std::string_view tail) {
    std::uint8_t* prefix = memory_.data() + linear(prefix_segment, 0);
    prefix[0x80] = static_cast<std::uint8_t>(tail.size());
    std::memcpy(prefix + 0x81, tail.data(), tail.size());
    prefix[0x81 + tail.size()] = '\r';

    set_reg(UC_X86_REG_DS, prefix_segment);
    set_reg(UC_X86_REG_ES, prefix_segment);
    set_reg(UC_X86_REG_SS, load_segment);
    set_reg(UC_X86_REG_SP, start_sp_);
    counting_ = true;
    in_transient_run_ = true;
    transient_lowest_sp_ = start_sp_;
    count_ = 0;
    // Only INT 27h sets this, so an exit through function 4Ch or a run that reaches the
    // instruction limit counts as not resident.
    stopped_resident_ = false;
    // The end address lies outside the memory, so the run ends by a hook or by the limit.
    run(load_segment, 0, 0xFFFFFFFF, instruction_limit);
    counting_ = false;
    in_transient_run_ = false;
    return stopped_resident_;
}

InterruptRun RealPc::call(std::uint32_t previous, std::uint16_t segment, std::uint16_t offset,
                          const platform::Registers& regs) {
    // Kept for on_instruction(), which compares the registers with these when the previous handler
    // is entered.
    caller_ = regs;
    caller_.ss = caller_stack_segment;
    caller_.sp = static_cast<std::uint16_t>(caller_stack_top - 6);
    // Builds the frame an INT would push: IP 0, the caller's segment and the flags, lowest address
    // first. With the stack top at 1000h, SP is 0FFAh on entry.
    write16(caller_stack_segment, caller_.sp, 0);
    write16(caller_stack_segment, static_cast<std::uint16_t>(caller_.sp + 2), caller_code_segment);
    write16(caller_stack_segment, static_cast<std::uint16_t>(caller_.sp + 4), regs.flags);
    platform::Registers entry = regs;
    // An INT clears the interrupt and trap flags after pushing the old ones. A caller's 0202h
    // therefore enters the handler as 0002h, and the IRET gives 0202h back.
    entry.flags =
        static_cast<std::uint16_t>(regs.flags & ~(platform::interrupt_flag | platform::trap_flag));
    load_registers(entry);
    set_reg(UC_X86_REG_SS, caller_.ss);
    set_reg(UC_X86_REG_SP, caller_.sp);

    run_ = InterruptRun{};
    run_.lowest_sp = caller_.sp;
    previous_handler_ = previous;
    counting_ = true;
    count_ = 0;
    run(segment, offset, linear(caller_code_segment, 0), instruction_limit);
    counting_ = false;
    const platform::Registers after = registers();
    // Catches a call cut off by the instruction limit, or one that ended in a stray INT or a
    // program exit.
    if (linear(after.cs, after.ip) != linear(caller_code_segment, 0)) {
        throw EmulatorError("the call did not come back to its caller");
    }
    run_.instructions = count_;
    run_.after = after;
    return run_;
}

InterruptRun RealPc::interrupt(std::uint8_t number, const platform::Registers& regs) {
    const std::uint16_t offset = read16(0, static_cast<std::uint16_t>(number * 4));
    const std::uint16_t segment = read16(0, static_cast<std::uint16_t>(number * 4 + 2));
    return call(linear(stand_in_segment, stand_in_offset(number)), segment, offset, regs);
}

InterruptRun RealPc::bare(std::uint8_t number, const platform::Registers& regs) {
    return call(linear(stand_in_segment, stand_in_offset(number)), stand_in_segment,
                stand_in_offset(number), regs);
}

// Runs before each instruction and does the measuring for both kinds of run: the count for either,
// the lowest stack pointer of the installation, and for a call its stack depth and the way it
// reaches the previous handler.
void RealPc::on_instruction(std::uint64_t address) {
    if (!counting_) {
        return;
    }
    ++count_;
    if (address == shared_entry_) {
        run_.entered_shared_entry = true;
    }
    const std::uint16_t ss = reg(UC_X86_REG_SS);
    const std::uint16_t sp = reg(UC_X86_REG_SP);
    if (in_transient_run_) {
        // SP values compare only within one segment, so a moment on another stack is left out.
        if (ss == load_segment && sp < transient_lowest_sp_) {
            transient_lowest_sp_ = sp;
        }
        return;
    }
    if (ss == caller_.ss && sp < run_.lowest_sp) {
        run_.lowest_sp = sp;
    }
    if (address == previous_handler_) {
        // Counts each arrival at the handler's first instruction; the comparison below keeps the
        // result of the latest one. A bare call starts there and so counts one itself.
        ++run_.previous_handler_calls;
        const platform::Registers now = registers();
        run_.last_passed_on_unchanged =
            now.ss == caller_.ss && now.sp == caller_.sp && now.ax == caller_.ax &&
            now.bx == caller_.bx && now.cx == caller_.cx && now.dx == caller_.dx &&
            now.si == caller_.si && now.di == caller_.di && now.bp == caller_.bp &&
            now.ds == caller_.ds && now.es == caller_.es &&
            now.flags == static_cast<std::uint16_t>(
                             caller_.flags & ~(platform::interrupt_flag | platform::trap_flag));
    }
}

void RealPc::on_interrupt(std::uint32_t number) {
    if (reg(UC_X86_REG_CS) != stand_in_segment) {
        // The program's own INT 27h ends the installation.
        stopped_resident_ = number == 0x27;
        uc_emu_stop(uc_);
        return;
    }
    switch (number) {
        case 0x10:
            video_service();
            break;
        case 0x11:
            set_reg(UC_X86_REG_AX, 0x0021);
            break;
        case 0x16:
            keyboard_service();
            break;
        case 0x21:
            dos_service();
            break;
        case 0x2F:
            multiplex_service();
            break;
        case xms_service_number:
            xms_service();
            break;
        default:
            break;
    }
}

// Other multiplex calls come back with AL as it was, which tells the caller that nobody answered.
void RealPc::multiplex_service() {
    switch (reg(UC_X86_REG_AX)) {
        case 0x4300:  // an extended memory driver is there
            set_reg(UC_X86_REG_AX, 0x4380);
            break;
        case 0x4310:  // its entry
            set_reg(UC_X86_REG_ES, stand_in_segment);
            set_reg(UC_X86_REG_BX, stand_in_offset(xms_service_number));
            break;
        default:
            break;
    }
}

// All blocks share handle 1, and xms_blocks counts those not yet freed: after two allocations a
// third free fails. Functions without a case report success but move no data.
void RealPc::xms_service() {
    switch (reg(UC_X86_REG_AH)) {
        case 0x09:  // allocate
            ++xms_blocks;
            set_reg(UC_X86_REG_AX, 1);
            set_reg(UC_X86_REG_DX, 1);
            break;
        case 0x0A:  // free
            if (reg(UC_X86_REG_DX) == 1 && xms_blocks > 0) {
                --xms_blocks;
                set_reg(UC_X86_REG_AX, 1);
            } else {
                set_reg(UC_X86_REG_AX, 0);
                set_reg(UC_X86_REG_BL, 0xA2);  // invalid handle
            }
            break;
        default:
            set_reg(UC_X86_REG_AX, 1);
            break;
    }
}

void RealPc::print_string() {
    const std::uint16_t ds = reg(UC_X86_REG_DS);
    // The offset is 16 bits wide and wraps within the segment; the ending '$' is not printed.
    for (std::uint16_t at = reg(UC_X86_REG_DX);; ++at) {
        const char c = static_cast<char>(memory_[linear(ds, at)]);
        if (c == '$') {
            break;
        }
        printed += c;
    }
}

// As DOS does when it finds Ctrl-C: the program's interrupt 23h is entered
// with the registers and the stack of its call, and its IRET comes back to
// the stand-in's INT 21h, which makes the call again.
void RealPc::raise_break() {
    // Set first, so that the repeated INT 21h prints instead of raising the break again.
    break_raised_ = true;
    const std::uint16_t ss = reg(UC_X86_REG_SS);
    const auto sp = static_cast<std::uint16_t>(reg(UC_X86_REG_SP) - 6);
    write16(ss, sp, stand_in_offset(0x21));
    write16(ss, static_cast<std::uint16_t>(sp + 2), stand_in_segment);
    write16(ss, static_cast<std::uint16_t>(sp + 4), reg(UC_X86_REG_FLAGS));
    set_reg(UC_X86_REG_SP, sp);
    std::uint8_t* jump = memory_.data() + linear(stand_in_segment, break_trampoline);
    jump[0] = 0xEA;
    // A far jump's operand is an offset and then a segment, the same layout as the vector, so the
    // four bytes are copied as they are.
    std::memcpy(jump + 1, memory_.data() + 0x23 * 4, 4);
    set_reg(UC_X86_REG_IP, break_trampoline);
}

void RealPc::video_service() {
    switch (reg(UC_X86_REG_AH)) {
        case 0x0F:  // video state: mode 3, 80 columns, page 0
            set_reg(UC_X86_REG_AX, 0x5003);
            // Only BH, the page, is set to 0; BL stays the caller's.
            set_reg(UC_X86_REG_BX, static_cast<std::uint16_t>(reg(UC_X86_REG_BX) & 0x00FF));
            break;
        default:
            break;
    }
}

void RealPc::keyboard_service() {
    // A read with no key waiting returns Enter, so it never blocks. No call uses up waiting_key;
    // whoever set it has to clear it.
    const std::uint16_t key = waiting_key != 0 ? waiting_key : 0x1C0D;
    switch (reg(UC_X86_REG_AH)) {
        case 0x00:
        case 0x10:
            set_reg(UC_X86_REG_AX, key);
            break;
        case 0x01:
        case 0x11:
            if (waiting_key != 0) {
                set_reg(UC_X86_REG_AX, waiting_key);
                // The answer of a status call is the zero flag, which has to be changed in the
                // caller's frame: clear for a waiting key, set for none.
                frame_flags(0, platform::zero_flag);
            } else {
                frame_flags(platform::zero_flag, 0);
            }
            break;
        default:
            break;
    }
}

// Answers the DOS functions below; any other returns with its registers and flags as they came.
void RealPc::dos_service() {
    const std::uint16_t ax = reg(UC_X86_REG_AX);
    const std::uint8_t al = static_cast<std::uint8_t>(ax);
    switch (ax >> 8) {
        case 0x09:  // display string
            if (break_at_first_print && !break_raised_) {
                raise_break();
                return;
            }
            print_string();
            break;
        case 0x25:  // set vector
            // Changes the same table that interrupt() reads, so a vector set here takes effect at
            // the next call.
            write16(0, static_cast<std::uint16_t>(al * 4), reg(UC_X86_REG_DX));
            write16(0, static_cast<std::uint16_t>(al * 4 + 2), reg(UC_X86_REG_DS));
            break;
        case 0x2A:  // date
            set_reg(UC_X86_REG_CX, year);
            set_reg(UC_X86_REG_DX, platform::make_word(month, day));
            // Clears AL, the day of the week, so it is Sunday whatever the date.
            set_reg(UC_X86_REG_AX, static_cast<std::uint16_t>(ax & 0xFF00));
            break;
        case 0x2C:  // time
            set_reg(UC_X86_REG_CX, platform::make_word(hour, minute));
            set_reg(UC_X86_REG_DX, platform::make_word(second, 0));
            break;
        case 0x30:  // version 5.0
            // AL is the major version and AH the minor one.
            set_reg(UC_X86_REG_AX, 0x0005);
            break;
        case 0x34:  // InDOS address
            set_reg(UC_X86_REG_ES, indos_segment);
            set_reg(UC_X86_REG_BX, 0);
            break;
        case 0x35:  // get vector
            set_reg(UC_X86_REG_BX, read16(0, static_cast<std::uint16_t>(al * 4)));
            set_reg(UC_X86_REG_ES, read16(0, static_cast<std::uint16_t>(al * 4 + 2)));
            break;
        case 0x43:  // attributes: every path names a folder, the save folder among them
            set_reg(UC_X86_REG_CX, 0x0010);
            frame_flags(0, platform::carry_flag);
            break;
        case 0x49:  // free memory
            // Clear carry reports success, but nothing is released.
            frame_flags(0, platform::carry_flag);
            break;
        case 0x4C:
            exit_code = al;
            uc_emu_stop(uc_);
            break;
        default:
            break;
    }
}

}  // namespace quorvel_real
