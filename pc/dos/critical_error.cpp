// DOS's critical errors: a drive with no disk in it is not ready for any
// access, and a write-protected disk refuses every write. DOS then calls
// interrupt 24h through the vector table, on the caller's stack below its
// saved registers, and does what the handler answers.

#include <initializer_list>

#include "pc/dos/dos.h"
#include "pc/dos/dos_names.h"

namespace pc {

namespace {

// The device driver's error codes, as DI carries them.
namespace device_error {
inline constexpr std::uint8_t write_protect = 0x00;
inline constexpr std::uint8_t not_ready = 0x02;
}  // namespace device_error

// AH: bit 0 a write, bits 1 and 2 the disk area; from DOS 3.10 on, the
// answers the handler may give beside Abort.
namespace critical_bits {
inline constexpr std::uint8_t fail_allowed = 0x08;
inline constexpr std::uint8_t retry_allowed = 0x10;
inline constexpr std::uint8_t ignore_allowed = 0x20;
inline constexpr std::uint8_t answers = fail_allowed | retry_allowed | ignore_allowed;
}  // namespace critical_bits

namespace answer {
inline constexpr std::uint8_t ignore = 0;
inline constexpr std::uint8_t retry = 1;
inline constexpr std::uint8_t abort = 2;
inline constexpr std::uint8_t fail = 3;
}  // namespace answer

// An answer that AH did not allow is taken as the next harsher one: Ignore
// and Retry as Fail, Fail as Abort.
std::uint8_t answer_taken(std::uint8_t given, std::uint8_t allowed) {
    if ((given == answer::ignore && (allowed & critical_bits::ignore_allowed) == 0) ||
        (given == answer::retry && (allowed & critical_bits::retry_allowed) == 0)) {
        given = answer::fail;
    }
    if (given == answer::fail && (allowed & critical_bits::fail_allowed) == 0) {
        given = answer::abort;
    }
    return given;
}

// A name that is a device, whatever the drive before it: "A:NUL" needs no disk.
bool names_a_device(const std::string& path) {
    const std::size_t start = path.find_last_of("\\:");
    std::string last = start == std::string::npos ? path : path.substr(start + 1);
    last = last.substr(0, last.find('.'));
    const std::optional<std::string> name = canonical_dos_name(last, Wildcards::refused);
    return name && is_device_name(*name);
}

}  // namespace

void Dos::allow_critical_answers(std::uint8_t allowed) {
    critical_answers_ = static_cast<std::uint8_t>(allowed & critical_bits::answers);
}

bool Dos::in_critical_error() const {
    return machine_.memory.read8(platform::FarPointer::at(segment, critical_error_offset)) != 0;
}

bool Dos::disk_access_allowed(std::uint8_t function) {
    platform::Registers& c = machine_.cpu;
    switch (function) {
        case 0x36: {  // free disk space: reads the FAT; AX = FFFFh when it cannot
            const char drive =
                c.dl() == 0 ? files_.current_drive() : static_cast<char>('A' + c.dl() - 1);
            if (!files_.has_drive(drive) ||
                drive_ready(drive, DiskAccess::reading, DiskArea::fat)) {
                return true;
            }
            c.ax = 0xFFFF;
            return false;
        }
        case 0x39:  // make directory
        case 0x3A:  // remove directory
        case 0x3C:  // create
        case 0x41:  // delete
        case 0x56:  // rename
            return path_ready(path_at(c.ds, c.dx), DiskAccess::writing);
        case 0x3B:  // change directory
        case 0x3D:  // open
        case 0x4E:  // find first
            return path_ready(path_at(c.ds, c.dx), DiskAccess::reading);
        case 0x43:  // attributes: 01h sets them
            return path_ready(path_at(c.ds, c.dx),
                              c.al() == 0x01 ? DiskAccess::writing : DiskAccess::reading);
        case 0x3F:
            return handle_ready(c.bx, DiskAccess::reading);
        case 0x40:
            return handle_ready(c.bx, DiskAccess::writing);
        case 0x57:  // 01h sets a file's date and time
            return c.al() != 0x01 || handle_ready(c.bx, DiskAccess::writing);
        default:
            return true;
    }
}

bool Dos::path_ready(const std::string& path, DiskAccess access) {
    const char drive = files_.drive_of(path);
    if (!files_.has_drive(drive) || names_a_device(path)) {
        return true;
    }
    return drive_ready(drive, access, DiskArea::directory);
}

bool Dos::handle_ready(std::uint16_t handle, DiskAccess access) {
    const OpenFile* file = file_services_.file_of_handle(current_psp_, handle);
    if (file == nullptr || file->kind != OpenFileKind::disk) {
        return true;
    }
    return drive_ready(file->drive, access, DiskArea::data);
}

bool Dos::drive_ready(char drive, DiskAccess access, DiskArea area) {
    for (;;) {
        std::uint8_t error = 0;
        switch (files_.medium(drive)) {
            case DriveMedium::empty:
                error = device_error::not_ready;
                break;
            case DriveMedium::write_protected:
                if (access != DiskAccess::writing) {
                    return true;
                }
                error = device_error::write_protect;
                break;
            case DriveMedium::writable:
                return true;
        }
        switch (raise_critical_error(drive, error, access, area)) {
            case answer::retry:
                continue;
            case answer::abort:
                terminate(0, TerminationType::critical_error);
            default:
                // Fail, or Ignore: this DOS skips no disk access and reports
                // no success it did not have, so the call fails either way.
                fail(DosError::failed_on_critical_error);
                return false;
        }
    }
}

std::uint8_t Dos::raise_critical_error(char drive, std::uint8_t error_code, DiskAccess access,
                                       DiskArea area) {
    platform::Registers& c = machine_.cpu;
    const platform::Registers at_call = c;
    // The caller's registers, AX nearest the handler's frame.
    for (std::uint16_t word : {c.es, c.ds, c.bp, c.di, c.si, c.dx, c.cx, c.bx, c.ax}) {
        machine_.push(word);
    }
    auto ah = static_cast<std::uint8_t>(static_cast<std::uint8_t>(access) |
                                        static_cast<std::uint8_t>(area) << 1);
    const bool marks_answers =
        settings_.major > 3 || (settings_.major == 3 && settings_.minor >= 10);
    if (marks_answers) {
        ah |= critical_answers_;
    }
    c.set_ah(ah);
    c.set_al(static_cast<std::uint8_t>(drive - 'A'));
    c.di = error_code;
    c.bp = segment;
    c.si = disk_device_header_offset;
    const platform::FarPointer mode = platform::FarPointer::at(segment, critical_error_offset);
    struct ErrorMode {
        Memory& memory;
        platform::FarPointer at;
        ~ErrorMode() { memory.write8(at, 0); }
    } in_error{machine_.memory, mode};
    machine_.memory.write8(mode, 1);
    machine_.software_interrupt(0x24);
    const std::uint8_t given = marks_answers ? answer_taken(c.al(), ah) : c.al();
    c = at_call;
    return given;
}

}  // namespace pc
