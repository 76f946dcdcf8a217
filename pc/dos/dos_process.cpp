// Memory and programs: allocation, the loader (environment, prefix, image,
// routines, entry), termination with or without keeping memory, exit codes.

#include <algorithm>

#include "pc/dos/dos.h"
#include "pc/hook_routine.h"

namespace pc {

namespace {

// Rounds up to whole 16-byte paragraphs and stops at FFFFh, the most a 16-bit size can hold: 257
// bytes give (257 + 15) / 16 = 17 paragraphs.
std::uint16_t paragraphs_for(std::uint32_t bytes) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>((bytes + 15u) / 16u, 0xFFFFu));
}

// The least a resident program keeps, in paragraphs (96 bytes); terminate_resident raises smaller
// requests to it.
constexpr std::uint16_t minimum_resident_paragraphs = 6;
// Used by environment_for when the source segment is 0, as for a program started by run_program.
// The closing zeros are added there, not stored here.
const std::vector<std::string> master_environment = {"COMSPEC=Z:\\COMMAND.COM", "PATH=Z:\\",
                                                     "PROMPT=$P$G"};

}  // namespace

void Dos::function_memory(std::uint8_t function) {
    platform::Registers& c = machine_.cpu;
    switch (function) {
        case 0x48: {  // allocate memory
            // With no program running the prefix is 0, which in a DOS arena marks a free block, so
            // DOS itself is named as the owner.
            const AllocationResult r =
                arena_.allocate(c.bx, current_psp_ == 0 ? MemoryArena::owner_dos : current_psp_);
            if (r.error != DosError::none) {
                fail(r.error);
                // A caller may ask for FFFFh paragraphs only to fail and learn from BX how much it
                // can have.
                c.bx = r.largest_available;
                return;
            }
            c.ax = r.segment;
            return;
        }
        case 0x49: {  // free memory
            const DosError e = arena_.free(c.es);
            if (e != DosError::none) {
                fail(e);
            }
            return;
        }
        case 0x4A: {  // resize memory block
            const AllocationResult r = arena_.resize(c.es, c.bx);
            if (r.error != DosError::none) {
                fail(r.error);
                c.bx = r.largest_available;
            }
            return;
        }
        case 0x58:
            memory_setting();
            return;
        default:
            return;
    }
}

// Function 58h: the allocation strategy (00h, 01h) and, from DOS 5, the link
// of the upper memory blocks (02h, 03h). Without upper memory only an unlink
// succeeds.
void Dos::memory_setting() {
    platform::Registers& c = machine_.cpu;
    const bool dos_5 = settings_.major >= 5;
    switch (c.al()) {
        case 0x00:
            c.ax = arena_.allocation_strategy();
            succeed();
            return;
        case 0x01:
            if (!arena_.set_allocation_strategy(c.bx)) {
                fail(DosError::invalid_function);
                return;
            }
            succeed();
            return;
        case 0x02:
            if (!dos_5) {
                break;
            }
            c.ax = arena_.upper_memory_linked() ? 1 : 0;
            succeed();
            return;
        case 0x03:
            // Unlinking (BX = 0) needs only DOS 5; linking (BX = 1) also needs upper memory to
            // exist. Other values of BX fail with the shared error below the switch.
            if (!dos_5 || c.bx > 1 || (c.bx == 1 && !arena_.has_upper_memory())) {
                break;
            }
            arena_.link_upper_memory(c.bx == 1);
            succeed();
            return;
        default:
            break;
    }
    fail(DosError::invalid_function);
}

// Termination leaves this function by exception, the other calls by an ordinary return. Function
// 4Bh runs the whole child inside the call, so it comes back only when the child has ended or an
// exception passes through.
void Dos::function_process(std::uint8_t function) {
    platform::Registers& c = machine_.cpu;
    switch (function) {
        case 0x31:  // terminate and stay resident, DX paragraphs
            // Does not run on into the next case: terminate_resident ends in a throw, as terminate
            // does.
            terminate_resident(current_psp_, c.dx, c.al());
        case 0x4C:  // terminate with exit code
            terminate(c.al(), TerminationType::normal);
        case 0x4D:  // exit code of the last child, reported once
            // The high byte is the termination type and the low byte the exit code, as execute
            // packed them; a second call reads 0.
            c.ax = pending_return_code_;
            pending_return_code_ = 0;
            return;
        case 0x50:  // set current prefix
            current_psp_ = c.bx;
            return;
        case 0x51:
        case 0x62:  // current prefix
            c.bx = current_psp_;
            return;
        case 0x4B: {  // load and execute a program
            if (c.al() != 0x00) {
                fail(DosError::invalid_function);
                return;
            }
            // The file must be there; its name picks the program that runs.
            const std::string path = read_asciiz(platform::FarPointer::at(c.ds, c.dx));
            const ResolveResult file = files_.resolve(path);
            if (file.error != DosError::none || !file.path.exists || file.path.is_directory ||
                file.path.device) {
                // Only a bad path gives error 3; a missing file, a directory and a device name all
                // give error 2.
                fail(file.error == DosError::path_not_found ? DosError::path_not_found
                                                            : DosError::file_not_found);
                return;
            }
            // The file on disk is only a condition for running; the code comes from the registry,
            // so a file with no registered program counts as a bad format.
            const ProgramDefinition* program = programs_.find(path);
            if (program == nullptr) {
                fail(DosError::bad_format);
                return;
            }
            // The parameter block: the environment segment at offset 0, then the far pointer to
            // the command tail, offset at 2 and segment at 4.
            const platform::FarPointer block = platform::FarPointer::at(c.es, c.bx);
            std::uint16_t environment = machine_.memory.read16(block);
            // If no program is running either, the segment stays 0 and the child gets the master
            // environment.
            if (environment == 0 && current_psp_ != 0) {
                // No environment given: the child gets a copy of its parent's.
                environment = machine_.memory.read16(
                    platform::FarPointer::at(current_psp_, platform::psp_field::environment));
            }
            const platform::FarPointer tail = platform::FarPointer::at(
                machine_.memory.read16(block.plus(4)), machine_.memory.read16(block.plus(2)));
            // The tail starts with its length byte. The count is capped at what a prefix can hold,
            // and a carriage return inside it ends the text early.
            const std::uint8_t length =
                std::min<std::uint8_t>(machine_.memory.read8(tail), max_tail_length);
            std::string tail_text;
            for (std::uint16_t i = 0; i < length; ++i) {
                const std::uint8_t b =
                    machine_.memory.read8(tail.plus(static_cast<std::uint16_t>(1 + i)));
                if (b == 0x0D) {
                    break;
                }
                tail_text += static_cast<char>(b);
            }
            // The parent's call is not in progress while the child runs: the
            // child makes DOS calls of its own.
            const platform::Registers parent = machine_.cpu;
            // Kept so that the same function number can be entered again after the child, on the
            // normal path and when an exception passes through.
            const std::uint8_t busy = in_progress_.empty() ? 0x4B : in_progress_.back();
            leave_function();
            ExecResult result;
            try {
                result =
                    execute(*program, file.path.dos_text(), tail_text, environment, current_psp_);
            } catch (...) {
                enter_function(busy);
                throw;
            }
            enter_function(busy);
            // This replaces the whole register set, so it must come before fail or succeed: a
            // result put in the registers earlier would be lost.
            machine_.cpu = parent;
            if (result.error != DosError::none) {
                fail(result.error);
                return;
            }
            succeed();
            return;
        }
        default:
            return;
    }
}

// A program with a maximum gets that much, or the largest block when less
// is free (at least its minimum), where the strategy finds it; one without
// gets the whole first block that holds its minimum.
AllocationResult Dos::allocate_program_block(const ProgramDefinition& program,
                                             std::uint32_t needed) {
    // The minimum includes the prefix, since the caller has already added it to the needed bytes.
    const std::uint16_t minimum = paragraphs_for(needed);
    if (program.maximum_bytes == 0) {
        return arena_.allocate_whole_block(minimum, MemoryArena::owner_dos);
    }
    // The prefix comes on top of the program's own maximum: 4096 bytes and a 256-byte prefix make
    // 272 paragraphs. A maximum below the needed size is raised to it.
    const std::uint16_t most =
        paragraphs_for(std::max(needed, program.maximum_bytes + platform::psp_field::size));
    // A request meant to fail: only the size of the largest free block is wanted from it.
    const std::uint16_t largest = arena_.allocate(0xFFFF, MemoryArena::owner_dos).largest_available;
    if (largest < minimum) {
        return AllocationResult{DosError::not_enough_memory, 0, largest};
    }
    // With a minimum of 144 paragraphs, a maximum of 272 and a largest block of 200, the program
    // gets 200.
    return arena_.allocate(std::min(most, largest), MemoryArena::owner_dos);
}

// Builds the block as bytes, so that execute knows its size before it allocates. A source of 0
// selects the master strings; otherwise they are read from the start of that segment.
std::vector<std::uint8_t> Dos::environment_for(std::uint16_t source,
                                               const std::string& program_path) const {
    std::vector<std::uint8_t> bytes;
    if (source != 0) {
        // Copy the strings up to the double zero.
        const platform::FarPointer at = platform::FarPointer::at(source, 0);
        for (std::uint16_t i = 0; i < 0x7FFF; ++i) {
            const std::uint8_t b = machine_.memory.read8(at.plus(i));
            // A zero after a zero, or at the very start, ends the list and is not copied. Each
            // string thus keeps its own zero, and the final one is added below for both sources.
            // The loop limit bounds a block that has no double zero.
            if (b == 0 && (bytes.empty() || bytes.back() == 0)) {
                break;
            }
            bytes.push_back(b);
        }
    } else {
        for (const auto& s : master_environment) {
            bytes.insert(bytes.end(), s.begin(), s.end());
            bytes.push_back(0);
        }
    }
    // An empty environment still needs two zeros in a row, or a reader looking for the double zero
    // would run into the count and the path.
    if (bytes.empty()) {
        bytes.push_back(0);
    }
    bytes.push_back(0);
    // DOS 3 and later: a count of 1 and the program's own path.
    bytes.push_back(1);
    // The high byte of the count, which is a 16-bit word stored low byte first.
    bytes.push_back(0);
    bytes.insert(bytes.end(), program_path.begin(), program_path.end());
    bytes.push_back(0);
    return bytes;
}

// Builds the child's memory, runs it to its end inside this call and records its exit code. A
// child that executes another program nests a further call, with running_ as the matching stack.
// The registers are overwritten, so a caller that needs them must save them, as function_process
// and run_program do.
ExecResult Dos::execute(const ProgramDefinition& program, const std::string& path,
                        const std::string& tail, std::uint16_t environment_source,
                        std::uint16_t parent_psp) {
    ExecResult result;
    if (!program.entry) {
        result.error = DosError::bad_format;
        return result;
    }
    const std::string name = ProgramRegistry::program_name_of(program.name);
    const std::vector<std::uint8_t> environment = environment_for(environment_source, path);
    // The block belongs to DOS at first, because the child's prefix segment is not known until the
    // second allocation succeeds.
    const AllocationResult env = arena_.allocate(
        paragraphs_for(static_cast<std::uint32_t>(environment.size())), MemoryArena::owner_dos);
    if (env.error != DosError::none) {
        result.error = DosError::not_enough_memory;
        return result;
    }
    // The larger of the declared minimum and the image, plus the prefix in front of it.
    const std::uint32_t needed =
        std::max<std::uint32_t>(program.minimum_bytes,
                                static_cast<std::uint32_t>(program.image.size())) +
        platform::psp_field::size;
    const AllocationResult block = allocate_program_block(program, needed);
    if (block.error != DosError::none) {
        // The environment has no program to be freed with yet, so it is given back by hand.
        arena_.free(env.segment);
        result.error = DosError::not_enough_memory;
        return result;
    }
    const std::uint16_t psp = block.segment;
    // The size is read back from the arena because a program without a maximum gets the whole
    // block, not just what was asked for.
    const std::uint16_t paragraphs = arena_.block_at(psp)->paragraphs;
    // From here both blocks carry the child's prefix as owner, which is what lets end_program free
    // them with one call.
    arena_.set_owner(env.segment, psp);
    arena_.set_owner(psp, psp);
    arena_.set_name(env.segment, name);
    arena_.set_name(psp, name);
    Memory& m = machine_.memory;
    m.copy_in(platform::FarPointer::at(env.segment, 0).linear(), environment.data(),
              static_cast<std::uint32_t>(environment.size()));

    // The program segment prefix.
    const std::uint32_t base = platform::FarPointer::at(psp, 0).linear();
    m.fill(base, platform::psp_field::size, 0);
    // CDh 20h is the instruction INT 20h, so a jump to offset 0 of the prefix ends the program.
    m.write8(base + platform::psp_field::int20, 0xCD);
    m.write8(base + platform::psp_field::int20 + 1, 0x20);
    // The segment just past the block, from which a program can work out how much memory it has.
    m.write16(base + platform::psp_field::memory_top, static_cast<std::uint16_t>(psp + paragraphs));
    auto store_vector = [&](std::uint16_t offset, std::uint8_t number) {
        const platform::FarPointer v = machine_.vector(number);
        m.write16(base + offset, v.offset);
        m.write16(base + offset + 2, v.segment);
    };
    // These copies are what end_program puts back into the vectors, so they must be taken before
    // the child runs.
    store_vector(platform::psp_field::terminate_vector, 0x22);
    store_vector(platform::psp_field::break_vector, 0x23);
    store_vector(platform::psp_field::critical_error_vector, 0x24);
    const bool first_program = parent_psp == 0;
    // The first program has no parent and is entered as its own.
    m.write16(base + platform::psp_field::parent, first_program ? psp : parent_psp);
    // The handle table: the parent's handles are inherited, or the
    // standard devices for the first program.
    for (std::uint8_t h = 0; h < platform::psp_field::handles; ++h) {
        std::uint8_t entry = platform::psp_field::closed_handle;
        if (first_program) {
            entry = h <= 2   ? OpenFileTable::console_index
                    : h == 3 ? OpenFileTable::aux_index
                    : h == 4 ? OpenFileTable::printer_index
                             : platform::psp_field::closed_handle;
        } else {
            // The parent's table may be shorter than the child's; handles beyond its count start
            // closed.
            const std::uint16_t count =
                m.read16(platform::FarPointer::at(parent_psp, platform::psp_field::handle_count));
            if (h < count) {
                entry = m.read8(file_services_.handle_table_of(parent_psp).plus(h));
            }
        }
        // Each inherited handle adds a reference, which the close in end_program gives back, so
        // the child's end does not take the file from its parent. An entry with no open file
        // behind it becomes closed.
        if (entry != platform::psp_field::closed_handle && open_files_.at(entry) != nullptr) {
            open_files_.add_reference(entry);
        } else {
            entry = platform::psp_field::closed_handle;
        }
        m.write8(base + platform::psp_field::handle_table + h, entry);
    }
    m.write16(base + platform::psp_field::environment, env.segment);
    m.write16(base + platform::psp_field::handle_count, platform::psp_field::handles);
    m.write16(base + platform::psp_field::handle_table_pointer, platform::psp_field::handle_table);
    m.write16(base + platform::psp_field::handle_table_pointer + 2, psp);
    m.write16(base + 0x38, 0xFFFF);
    m.write16(base + 0x3A, 0xFFFF);
    m.write8(base + platform::psp_field::dos_version, settings_.major);
    m.write8(base + platform::psp_field::dos_version + 1, settings_.minor);
    // INT 21h followed by a far return: a far call to this field makes a DOS call.
    m.write8(base + platform::psp_field::dos_call, 0xCD);
    m.write8(base + platform::psp_field::dos_call + 1, 0x21);
    m.write8(base + platform::psp_field::dos_call + 2, 0xCB);
    // Both file control blocks get blank names; their drive bytes stay 0 from the fill above.
    m.fill(base + platform::psp_field::fcb1 + 1, 11, ' ');
    m.fill(base + platform::psp_field::fcb2 + 1, 11, ' ');
    // run_program passes its tail uncut, so the limit is applied here too. The length byte does
    // not count the carriage return written after the text.
    const std::string text = tail.substr(0, max_tail_length);
    m.write8(base + platform::psp_field::tail_length, static_cast<std::uint8_t>(text.size()));
    m.copy_in(base + platform::psp_field::tail_text, text.data(),
              static_cast<std::uint32_t>(text.size()));
    m.write8(base + platform::psp_field::tail_text + static_cast<std::uint32_t>(text.size()), 0x0D);

    // The image at the own segment; the rest of the memory it asked for is clear.
    const auto own = static_cast<std::uint16_t>(psp + 0x10);
    const std::uint32_t own_base = platform::FarPointer::at(own, 0).linear();
    const std::uint32_t block_bytes =
        static_cast<std::uint32_t>(paragraphs) * 16u - platform::psp_field::size;
    // Clears up to 64 KiB, or the declared minimum if that is more, but never past the block. A
    // block of 2000h paragraphs with a minimum of 4096 bytes has 65536 bytes cleared. The image
    // must be copied afterwards, or this would wipe it.
    m.fill(own_base,
           std::min<std::uint32_t>(block_bytes,
                                   std::max<std::uint32_t>(program.minimum_bytes, 0x10000)),
           0);
    m.copy_in(own_base, program.image.data(), static_cast<std::uint32_t>(program.image.size()));
    // Ties the program's routine to its entry address; the jump below goes to this same address.
    machine_.register_routine(platform::FarPointer::at(own, program.entry_offset), program.entry,
                              name + " entry");
    for (const platform::RoutineEntry& hook : program.hooks) {
        machine_.register_routine(platform::FarPointer::at(own, hook.offset),
                                  make_hook_routine(machine_, hook.function),
                                  name + " routine at " + hex4(hook.offset));
    }

    // Pushed before the jump, because terminate takes an empty stack as a fault. The caller's
    // transfer area is saved with it for end_program to restore.
    running_.push_back(RunningProgram{psp, env.segment, dta_});
    current_psp_ = psp;
    // The default transfer area starts at the command tail, so a DOS call that fills it overwrites
    // the tail; a program must read its tail first.
    dta_ = platform::FarPointer::at(psp, platform::psp_field::tail_length);

    // The entry: CS = own segment, DS = ES = prefix, the stack at the top of
    // the first 64 KiB of the block with a zero word on it, interrupts on.
    platform::Registers& c = machine_.cpu;
    c = platform::Registers{};
    c.cs = own;
    c.ip = program.entry_offset;
    c.ds = psp;
    c.es = psp;
    c.ss = psp;
    const std::uint32_t total_bytes = static_cast<std::uint32_t>(paragraphs) * 16u;
    // A block of 200h paragraphs gives SP = 2000h. From 64 KiB up SP is 0, and the first push
    // wraps to FFFEh, the top word of the segment.
    c.sp = total_bytes >= 0x10000 ? 0 : static_cast<std::uint16_t>(total_bytes & ~1u);
    // Bit 9 enables interrupts; bit 1 reads as set on these processors.
    c.flags = 0x0202;
    machine_.push(0);
    TerminationType type = TerminationType::normal;
    std::uint8_t exit_code = 0;
    // A program ends by throwing ProgramTermination, which unwinds whatever routines it is in and
    // arrives here.
    try {
        machine_.jump(platform::FarPointer::at(own, program.entry_offset));
        // An entry that returns ends as a return to the INT 20h at PSP:0 would.
        machine_.log("DOS: " + name + " returned from its entry; ended with exit code 0");
    } catch (const ProgramTermination& t) {
        // Function 50h can make another prefix current before the program terminates. This program
        // is then closed down as well, and the exception goes on to an outer execute.
        if (t.psp != psp) {
            end_program(running_.back(), TerminationType::normal);
            throw;
        }
        type = t.type;
        exit_code = t.exit_code;
    } catch (...) {
        // A fault or the end of the session: the program is gone with it.
        if (!running_.empty() && running_.back().psp == psp) {
            // Done only if this program is still on top of the stack; one already removed must not
            // cause its parent to be ended in its place.
            end_program(running_.back(), TerminationType::normal);
        }
        throw;
    }
    end_program(running_.back(), type);
    result.exit_code = exit_code;
    result.type = type;
    last_exit_code_ = exit_code;
    last_termination_ = type;
    // The form that function 4Dh returns: a type of value 3 with exit code 5 is stored as 0305h. A
    // program that could not be started leaves the earlier code as it was.
    pending_return_code_ =
        static_cast<std::uint16_t>(static_cast<std::uint16_t>(type) << 8 | exit_code);
    return result;
}

// Undoes what execute set up for the program on top of running_. Everything read from the prefix,
// the vectors and the handle table, must be read before its memory is freed. A resident program
// keeps its memory and open files but gives up its place on the stack like the others.
void Dos::end_program(const RunningProgram& program, TerminationType type) {
    // A copy, because callers pass running_.back() and the pop below would leave that reference
    // dangling.
    const RunningProgram ended = program;
    Memory& m = machine_.memory;
    const std::uint32_t base = platform::FarPointer::at(ended.psp, 0).linear();
    // The vectors the program could have changed for itself come back.
    for (auto [offset, number] :
         {std::pair<std::uint16_t, std::uint8_t>{platform::psp_field::terminate_vector, 0x22},
          {platform::psp_field::break_vector, 0x23},
          {platform::psp_field::critical_error_vector, 0x24}}) {
        // The values come from the prefix in memory, so a program that alters those fields also
        // alters what is restored.
        machine_.set_vector(number, platform::FarPointer::at(m.read16(base + offset + 2u),
                                                             m.read16(base + offset)));
    }
    if (type != TerminationType::resident) {
        for (std::uint16_t h = 0; h < platform::psp_field::handles; ++h) {
            (void)file_services_.close(ended.psp, h);
        }
        arena_.free_all_owned_by(ended.psp);
    }
    running_.pop_back();
    dta_ = ended.saved_dta;
    // Taken from the stack, not from a saved value, so a prefix set through function 50h does not
    // outlast the program.
    current_psp_ = running_.empty() ? 0 : running_.back().psp;
}

// Does not return: the exception carries the current prefix to execute, which compares it with the
// program it started.
void Dos::terminate(std::uint8_t exit_code, TerminationType type) {
    if (running_.empty()) {
        machine_.fault("program termination with no program running");
    }
    throw ProgramTermination{current_psp_, exit_code, type};
}

void Dos::terminate_resident(std::uint16_t psp, std::uint32_t paragraphs, std::uint8_t exit_code) {
    if (psp == 0) {
        machine_.fault("terminate and stay resident with no program running");
    }
    // A request for 2 paragraphs keeps 6; the upper limit makes an oversized request fit the
    // 16-bit size.
    const auto keep = static_cast<std::uint16_t>(
        std::clamp<std::uint32_t>(paragraphs, minimum_resident_paragraphs, 0xFFFF));
    // A failed resize is only logged, and the program still becomes resident.
    const AllocationResult r = arena_.resize(psp, keep);
    if (r.error != DosError::none) {
        // Asked for more than the block has: the whole block stays.
        machine_.log("DOS: resident size of " + hex4(keep) +
                     " paragraphs exceeds the program's block");
    }
    throw ProgramTermination{psp, exit_code, TerminationType::resident};
}

void Dos::terminate_interrupt_20() {
    terminate(0, TerminationType::normal);
}

// The INT pushed the flags, CS and IP, so the caller's CS lies at SP + 2. The byte count is
// rounded up: DX = 0105h is 261 bytes and keeps 17 paragraphs.
void Dos::terminate_interrupt_27() {
    // DX bytes from the start of the prefix, which is CS at the INT.
    const std::uint16_t caller_cs = machine_.memory.read16(
        platform::FarPointer::at(machine_.cpu.ss, static_cast<std::uint16_t>(machine_.cpu.sp + 2)));
    // A mismatch is only logged; the size is applied to the current prefix in either case.
    if (caller_cs != current_psp_) {
        machine_.log("DOS: INT 27h with CS " + hex4(caller_cs) + " that is not the prefix " +
                     hex4(current_psp_));
    }
    terminate_resident(current_psp_, (static_cast<std::uint32_t>(machine_.cpu.dx) + 15u) / 16u, 0);
}

// Starts a program from outside DOS code. The two zeros passed to execute select the master
// environment and mark it as a first program, with the standard devices as its handles.
ExecResult Dos::run_program(const std::string& name, const std::string& tail) {
    const ProgramDefinition* program = programs_.find(name);
    if (program == nullptr) {
        ExecResult r;
        r.error = DosError::file_not_found;
        return r;
    }
    const platform::Registers saved = machine_.cpu;
    ExecResult r = execute(
        *program, std::string(programs_drive_root) + ProgramRegistry::file_name_of(*program), tail,
        0, 0);
    machine_.cpu = saved;
    return r;
}

void Dos::restart() {
    // Must come before the arena and the file table are reset, since ending a program reads its
    // prefix, closes its handles and frees its blocks.
    abandon_running_programs();
    arena_.reset();
    open_files_.close_all();
    files_.back_to_roots();
    dta_ = {};
    last_exit_code_ = 0;
    last_termination_ = TerminationType::normal;
    pending_return_code_ = 0;
    last_error_ = 0;
    pending_scan_code_.reset();
    last_line_.clear();
    break_check_ = 0;
    // The last line of the boot before, most often its prompt, has no line
    // end yet: without one, output not taken before the restart would run
    // straight into the new boot's first line ("C:\>C:\>").
    if (!output_.empty() && output_.back() != '\n') {
        output_ += "\r\n";
    }
    // The DOS data and routines are laid down last, after the old programs are gone and the arena
    // is reset.
    lay_data();
    install_routines();
}

// Ends programs from the newest to the oldest, so that each one restores the vectors and transfer
// area that the one below it had. Resident programs have already left the stack and are not
// touched here.
void Dos::abandon_running_programs() {
    while (!running_.empty()) {
        end_program(running_.back(), TerminationType::normal);
    }
    // The list of calls in progress and the InDOS byte in memory are cleared together, since the
    // calls they stood for will not finish.
    in_progress_.clear();
    machine_.memory.write8(platform::FarPointer::at(segment, indos_offset), 0);
    // Needed even after the loop: with no program running, function 50h may still have set a
    // prefix.
    current_psp_ = 0;
}

}  // namespace pc
