// DOS files on the drive folders: handles, create, open, read, write, close,
// delete, seek, attributes, rename, directories and directory searches.
// Every host error becomes a DOS error code; none reaches the program as
// anything else.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

#include <algorithm>
#include <cctype>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/dos_names.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

// Turns a host errno into a DOS code, with general_failure for whatever is not listed, so a raw
// host number is not handed back. Several host refusals share access_denied: ENOTEMPTY gives it
// when 3Ah removes a folder with entries, and ELOOP when open_path meets a link under O_NOFOLLOW.
DosError error_of_errno(int e) {
    switch (e) {
        case ENOENT:
            return DosError::file_not_found;
        case ENOTDIR:
            return DosError::path_not_found;
        case EMFILE:
        case ENFILE:
            return DosError::too_many_open_files;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case EEXIST:
        case ENOTEMPTY:
        case ELOOP:
        case ETXTBSY:
            return DosError::access_denied;
        default:
            return DosError::general_failure;
    }
}

OpenFileKind device_kind(const std::string& device) {
    if (device == "CON")
        return OpenFileKind::console;
    if (device == "AUX" || device == "COM1")
        return OpenFileKind::aux;
    if (device == "PRN" || device == "LPT1")
        return OpenFileKind::printer;
    // The fallthrough covers NUL, but also a device name that is not tested above. A new device
    // must be added here as well as in is_device_name, or it would silently swallow output.
    return OpenFileKind::null_device;
}

// The host time of a DOS date and time, in the host's local time as DIR
// shows host files; DOS keeps seconds in steps of two.
timespec host_time_of(const DosDateTime& t) {
    // Zeroed first because mktime reads fields that are not set below.
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    // Integer division drops the odd second: 37 / 2 is 18, and 18 * 2 gives 36.
    tm.tm_sec = t.second / 2 * 2;
    // A negative value makes mktime work out from the date whether daylight saving time applies. A
    // fixed 0 would put summer times an hour off.
    tm.tm_isdst = -1;
    return timespec{std::mktime(&tm), 0};
}

// DOS dates a directory when it is made, and never again when entries come
// and go in it; the host would move the folder's time on each change.
class KeepFolderTime {
  public:
    // Takes the path of the entry about to change, not of its folder. It must be constructed
    // before the host call, since it saves the folder's times as they stand at that moment.
    explicit KeepFolderTime(const fs::path& entry) : folder_(entry.parent_path()) {
        struct stat st {};
        // When the folder cannot be read, nothing was saved, and the destructor must not write the
        // zeroed times_ back.
        kept_ = ::stat(folder_.c_str(), &st) == 0;
        if (kept_) {
            times_[0] = st.st_atim;
            times_[1] = st.st_mtim;
        }
    }
    // Puts the times back on each way out of the scope, early error returns included. A return
    // value built from errno is computed before this runs, so the calls made here do not disturb
    // it.
    ~KeepFolderTime() {
        if (kept_) {
            ::utimensat(AT_FDCWD, folder_.c_str(), times_, 0);
        }
    }
    // A copy would restore the same folder a second time, perhaps after a later change that was
    // meant to date it.
    KeepFolderTime(const KeepFolderTime&) = delete;
    KeepFolderTime& operator=(const KeepFolderTime&) = delete;

  private:
    fs::path folder_;
    timespec times_[2]{};
    bool kept_ = false;
};

// Byte offsets in the program's disk transfer area. The first two hold the search's own state
// between 4Eh and the calls that continue it; the others are the result fields that the program
// reads. The size takes four bytes, 26 to 29, and the name follows at 30.
constexpr std::uint16_t dta_search_id = 13;
constexpr std::uint16_t dta_next_index = 15;
constexpr std::uint16_t dta_attribute = 21;
constexpr std::uint16_t dta_time = 22;
constexpr std::uint16_t dta_date = 24;
constexpr std::uint16_t dta_size = 26;
constexpr std::uint16_t dta_name = 30;
// A program may drop a search without running it to its end, so the stored lists need a limit.
constexpr std::size_t max_searches = 64;

}  // namespace

RealAddress Dos::handle_table_of(std::uint16_t psp) const {
    // The PSP holds a far pointer to the table, offset word first and segment word two bytes on.
    // Reading it afresh on each call follows a program that has pointed it at a table elsewhere.
    const RealAddress pointer{psp, psp_field::handle_table_pointer};
    return RealAddress{machine_.memory.read16(pointer.plus(2)), machine_.memory.read16(pointer)};
}

std::optional<std::uint8_t> Dos::free_handle_slot(std::uint16_t psp) {
    const RealAddress table = handle_table_of(psp);
    // Capped at 255 so that the highest slot returned is 254 and fits the byte result, even if the
    // program has set a larger count.
    const std::uint16_t count = std::min<std::uint16_t>(
        machine_.memory.read16(RealAddress{psp, psp_field::handle_count}), 255);
    // Scans from zero, so the lowest free handle is given out. Programs rely on this when they
    // close a standard handle and open a file to take its place.
    for (std::uint16_t h = 0; h < count; ++h) {
        if (machine_.memory.read8(table.plus(h)) == psp_field::closed_handle) {
            return static_cast<std::uint8_t>(h);
        }
    }
    return std::nullopt;
}

// Finds the open file behind a handle by way of the program's handle table, or null when there is
// none. If index is given, it receives the entry's number in the open-file table, which the
// duplicate calls need in order to share it.
OpenFile* Dos::file_of_handle(std::uint16_t handle, std::uint8_t* index) {
    if (current_psp_ == 0) {
        // No program yet: the standard handles are the devices.
        const std::uint8_t device = handle <= 2   ? OpenFileTable::console_index
                                    : handle == 3 ? OpenFileTable::aux_index
                                                  : OpenFileTable::printer_index;
        // The choice above sends every number over 3 to the printer, so this test must come before
        // device is used: handle 7 ends here.
        if (handle > 4) {
            return nullptr;
        }
        if (index)
            *index = device;
        return open_files_.at(device);
    }
    const std::uint16_t count =
        machine_.memory.read16(RealAddress{current_psp_, psp_field::handle_count});
    // The count must be checked before the table is read, since bytes beyond its end are ordinary
    // program memory and could look like an entry.
    if (handle >= count) {
        return nullptr;
    }
    const std::uint8_t entry = machine_.memory.read8(handle_table_of(current_psp_).plus(handle));
    if (entry == psp_field::closed_handle) {
        return nullptr;
    }
    if (index)
        *index = entry;
    return open_files_.at(entry);
}

// Serves both create (3Ch) and open (3Dh). It resolves the name, makes sure a handle can be given,
// checks the DOS rules, opens the host file, and last enters it in the open-file table and the
// program's handle table. The handle argument is set only on success.
DosError Dos::open_path(const std::string& path, std::uint8_t access, bool create,
                        std::uint8_t attributes, std::uint16_t& handle) {
    const ResolveResult r = files_.resolve(path);
    if (r.error != DosError::none) {
        return r.error;
    }
    const ResolvedPath& p = r.path;
    // Without a current program there is no handle table to write to, so the slot stays empty and
    // the call fails below.
    const auto slot = current_psp_ == 0 ? std::nullopt : free_handle_slot(current_psp_);
    // Checked before the host file is touched. A create that found no free handle only afterwards
    // would already have emptied an existing file.
    if (!slot || !open_files_.has_room()) {
        return DosError::too_many_open_files;
    }
    OpenFile file;
    file.access = access;
    file.drive = p.drive;
    if (p.device) {
        file.kind = device_kind(*p.device);
    } else {
        if (p.is_directory) {
            return DosError::access_denied;
        }
        // The order of these tests decides the error: for a hidden path that does not exist, an
        // open stops here with file_not_found, while a create goes on to access_denied.
        if (!create && !p.exists) {
            return DosError::file_not_found;
        }
        if (p.hidden) {
            return DosError::access_denied;
        }
        // Create counts as writing whatever the access mode, because it truncates the file.
        // Opening a read-only file for reading is allowed.
        if (p.exists && (create || access != access_mode::read) && files_.is_read_only(p)) {
            return DosError::access_denied;
        }
        fs::path host = p.host;
        std::error_code ec;
        // The open below refuses a link as the last part of the path, so an existing link is
        // replaced by its target first.
        if (p.exists && fs::is_symlink(host, ec)) {
            host = fs::canonical(host, ec);  // checked to lie inside the drive
            if (ec) {
                return DosError::file_not_found;
            }
        }
        // O_NOFOLLOW makes the open fail if the last part is a link by now, even though the path
        // was checked earlier. O_CLOEXEC keeps the descriptor out of programs the host process may
        // start.
        int flags = O_CLOEXEC | O_NOFOLLOW;
        flags |= access == access_mode::read    ? O_RDONLY
                 : access == access_mode::write ? O_WRONLY
                                                : O_RDWR;
        if (create) {
            // Without O_EXCL, create succeeds on an existing file and cuts it to length zero, as
            // DOS create does.
            flags |= O_CREAT | O_TRUNC;
        }
        // Held in an optional so that it lives past the open below yet is filled only when a new
        // entry appears. Truncating an existing file adds no entry to the folder.
        std::optional<KeepFolderTime> folder_time;
        if (create && !p.exists) {
            folder_time.emplace(host);
        }
        const int fd = ::open(host.c_str(), flags, 0644);
        if (fd < 0) {
            return error_of_errno(errno);
        }
        if (create) {
            // Replaces the host's timestamps with the time from now(), so a new file carries the
            // DOS date.
            stamp_file(fd);
        }
        file.kind = OpenFileKind::disk;
        file.descriptor = fd;
        file.host = host;
        if (create) {
            // Attributes kept under this path belong to the earlier contents. They go first, so
            // that a create with attributes 0 does not inherit an old setting.
            files_.forget_attributes(host);
            if (attributes != 0) {
                // The resolved path is constant and was taken before the open: it may still say
                // the file does not exist, and its host path may be the link rather than the
                // target.
                ResolvedPath created = p;
                created.host = host;
                created.exists = true;
                files_.set_attributes(created, attributes);
            }
        }
    }
    const auto index = open_files_.add(std::move(file));
    if (!index) {
        return DosError::too_many_open_files;
    }
    // Written last, so a failure above leaves the program's handle table as it was. The slot holds
    // the number of the open-file entry, while the program gets the slot's own number.
    machine_.memory.write8(handle_table_of(current_psp_).plus(*slot), *index);
    handle = *slot;
    return DosError::none;
}

// The PSP is a parameter rather than taken from current_psp_, so handles can be closed in a named
// program's table.
DosError Dos::close_handle(std::uint16_t psp, std::uint16_t handle) {
    const std::uint16_t count = machine_.memory.read16(RealAddress{psp, psp_field::handle_count});
    if (handle >= count) {
        return DosError::invalid_handle;
    }
    const RealAddress slot = handle_table_of(psp).plus(handle);
    const std::uint8_t entry = machine_.memory.read8(slot);
    // The table lies in program memory and may hold a number with no open file behind it, so the
    // entry is looked up as well.
    if (entry == psp_field::closed_handle || open_files_.at(entry) == nullptr) {
        return DosError::invalid_handle;
    }
    machine_.memory.write8(slot, psp_field::closed_handle);
    // Gives up this handle's reference. Duplicates made by 45h and 46h use the same entry, so the
    // file must not be closed directly here.
    open_files_.release(entry);
    return DosError::none;
}

// Reads into program memory and reports the bytes delivered in done. A result of none with done at
// 0 is how a program sees the end of a file.
DosError Dos::read_handle(std::uint16_t handle, RealAddress buffer, std::uint16_t count,
                          std::uint16_t& done) {
    done = 0;
    OpenFile* f = file_of_handle(handle);
    if (f == nullptr) {
        return DosError::invalid_handle;
    }
    switch (f->kind) {
        // The line length passed on leaves two places for CR LF within a limit of 128: a count of
        // 80 allows 78 characters, 500 allows 126, and 2 or less allows none.
        case OpenFileKind::console: {
            // Reading the console gives a whole edited line with CR LF.
            std::string line = console_line(
                std::min<std::size_t>(count, 128) > 2 ? std::min<std::size_t>(count, 128) - 2 : 0);
            // A line holding just the byte 03h is taken as an empty one, so the program receives
            // CR LF and not the control character.
            if (line.size() == 1 && line[0] == 0x03) {
                line.clear();
            }
            // Moves the screen to the next line. This is separate from the LF appended below,
            // which goes into the program's buffer.
            console_output(0x0A);
            line += "\r\n";
            const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(line.size(), count));
            for (std::uint16_t i = 0; i < n; ++i) {
                machine_.memory.write8(buffer.plus(i), static_cast<std::uint8_t>(line[i]));
            }
            done = n;
            return DosError::none;
        }
        // These devices deliver no input. With done still 0, the program sees end of file rather
        // than an error.
        case OpenFileKind::aux:
        case OpenFileKind::printer:
        case OpenFileKind::null_device:
            return DosError::none;
        case OpenFileKind::disk:
            break;
    }
    // Tested after the devices have returned, so the access mode matters for disk files alone.
    if (f->access == access_mode::write) {
        return DosError::access_denied;
    }
    std::vector<std::uint8_t> bytes(count);
    const ssize_t n = ::read(f->descriptor, bytes.data(), count);
    if (n < 0) {
        return error_of_errno(errno);
    }
    // The host returns no more than count, which is 16 bits wide, so the cast loses nothing.
    done = static_cast<std::uint16_t>(n);
    for (std::uint16_t i = 0; i < done; ++i) {
        machine_.memory.write8(buffer.plus(i), bytes[i]);
    }
    // Charges emulated time for the bytes really moved, not for the number asked for.
    machine_.spend(static_cast<std::uint32_t>(done) * cost::memory_byte);
    return DosError::none;
}

// Writes from program memory. A full disk is not an error here: the call returns none with done
// below count, and the program must compare the two.
DosError Dos::write_handle(std::uint16_t handle, RealAddress buffer, std::uint16_t count,
                           std::uint16_t& done) {
    done = 0;
    OpenFile* f = file_of_handle(handle);
    if (f == nullptr) {
        return DosError::invalid_handle;
    }
    switch (f->kind) {
        case OpenFileKind::console:
            for (std::uint16_t i = 0; i < count; ++i) {
                console_output(machine_.memory.read8(buffer.plus(i)));
            }
            done = count;
            return DosError::none;
        // Output to these devices is dropped but reported as fully written, so that a program does
        // not take it for a full disk or retry.
        case OpenFileKind::aux:
        case OpenFileKind::printer:
        case OpenFileKind::null_device:
            done = count;
            return DosError::none;
        case OpenFileKind::disk:
            break;
    }
    if (f->access == access_mode::read) {
        return DosError::access_denied;
    }
    // Position and size are both needed to tell how far the write will make the file grow. The
    // fstat below is skipped if this fails, so errno belongs to the call that went wrong.
    const off_t position = ::lseek(f->descriptor, 0, SEEK_CUR);
    struct stat st {};
    if (position < 0 || ::fstat(f->descriptor, &st) != 0) {
        return error_of_errno(errno);
    }
    // Must come before the room calculation, since it can shorten the file or lengthen it to the
    // current position.
    if (count == 0) {
        // A write of no bytes sets the file's length to the position.
        if (::ftruncate(f->descriptor, position) != 0) {
            return error_of_errno(errno);
        }
        stamp_file(f->descriptor);
        return DosError::none;
    }
    // A full drive takes only what fits: the write comes back short.
    const std::uint64_t end = static_cast<std::uint64_t>(position) + count;
    // A write past the end also fills the gap before it, which takes room too.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // Overwriting existing bytes takes no room. With size 100, position 150 and count 10, end is
    // 160 and growth is 60: the gap of 50 and the 10 new bytes.
    const std::uint64_t growth = end > size ? end - size : 0;
    const std::uint64_t room = files_.free_bytes(f->drive);
    std::uint16_t allowed = count;
    if (growth > room) {
        const std::uint64_t excess = growth - room;
        // Continuing those numbers, room 55 gives an excess of 5, so 5 bytes are allowed. With
        // room 45 the excess of 15 is more than the count: the gap alone does not fit, and nothing
        // is written.
        allowed = excess >= count ? 0 : static_cast<std::uint16_t>(count - excess);
    }
    std::vector<std::uint8_t> bytes(allowed);
    for (std::uint16_t i = 0; i < allowed; ++i) {
        bytes[i] = machine_.memory.read8(buffer.plus(i));
    }
    std::size_t written = 0;
    // The host may take fewer bytes than offered, so the rest is offered again from where it
    // stopped.
    while (written < allowed) {
        const ssize_t n = ::write(f->descriptor, bytes.data() + written, allowed - written);
        if (n < 0) {
            // The host running out of room is treated like the drive limit above: a short count,
            // even when that count is zero.
            if (errno == ENOSPC || errno == EFBIG) {
                break;
            }
            // Once some bytes are in the file, the count is reported instead of the error, so that
            // the program knows how far the file pointer moved.
            if (written == 0) {
                return error_of_errno(errno);
            }
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    done = static_cast<std::uint16_t>(written);
    // A write that stored nothing leaves the file's date alone.
    if (done > 0) {
        stamp_file(f->descriptor);
    }
    machine_.spend(static_cast<std::uint32_t>(done) * cost::memory_byte);
    return DosError::none;
}

// Sets both the access and the modified time of an open file from now(), in place of those the
// host set by its own clock.
void Dos::stamp_file(int descriptor) {
    const timespec t = host_time_of(now());
    const timespec times[2] = {t, t};
    ::futimens(descriptor, times);
}

// Carries out the handle and file calls. Arguments come from the registers; a result goes back in
// them, and an error goes through fail, after which each case must return so that no result
// register is set over it.
void Dos::function_files(std::uint8_t function) {
    platform::Registers& c = machine_.cpu;
    switch (function) {
        case 0x3C: {  // create file
            const std::uint8_t allowed =
                attribute::read_only | attribute::hidden | attribute::system | attribute::archive;
            // The whole of CX is tested, high byte included. The directory and volume label bits
            // are not in the allowed set, so CX = 0010h cannot make a directory through this call.
            if (c.cx & ~allowed) {
                fail(DosError::access_denied);
                return;
            }
            std::uint16_t handle = 0;
            const DosError e = open_path(read_asciiz({c.ds, c.dx}), access_mode::read_write, true,
                                         static_cast<std::uint8_t>(c.cx), handle);
            if (e != DosError::none) {
                fail(e);
                return;
            }
            c.ax = handle;
            return;
        }
        case 0x3D: {  // open file
            // Bits 0 to 2 hold the access mode; the higher bits of AL, for sharing and
            // inheritance, are ignored. AL = 42h therefore opens for reading and writing.
            const std::uint8_t access = c.al() & 0x07;
            if (access > access_mode::read_write) {
                fail(DosError::invalid_access);
                return;
            }
            std::uint16_t handle = 0;
            const DosError e = open_path(read_asciiz({c.ds, c.dx}), access, false, 0, handle);
            if (e != DosError::none) {
                fail(e);
                return;
            }
            c.ax = handle;
            return;
        }
        case 0x3E: {  // close file
            const DosError e =
                current_psp_ == 0 ? DosError::invalid_handle : close_handle(current_psp_, c.bx);
            if (e != DosError::none) {
                fail(e);
            }
            return;
        }
        case 0x3F:
        case 0x40: {  // read, write
            std::uint16_t done = 0;
            const DosError e = function == 0x3F ? read_handle(c.bx, {c.ds, c.dx}, c.cx, done)
                                                : write_handle(c.bx, {c.ds, c.dx}, c.cx, done);
            if (e != DosError::none) {
                fail(e);
                return;
            }
            c.ax = done;
            return;
        }
        case 0x41: {  // delete file
            const ResolveResult r = files_.resolve(read_asciiz({c.ds, c.dx}));
            if (r.error != DosError::none) {
                fail(r.error);
                return;
            }
            if (!r.path.exists) {
                fail(DosError::file_not_found);
                return;
            }
            if (r.path.device || r.path.is_directory || files_.is_read_only(r.path)) {
                fail(DosError::access_denied);
                return;
            }
            // Must stand before the unlink, which changes the folder's time.
            const KeepFolderTime folder_time(r.path.host);
            if (::unlink(r.path.host.c_str()) != 0) {
                fail(error_of_errno(errno));
                return;
            }
            // Otherwise a later file of the same name would take over the deleted file's
            // attributes.
            files_.forget_attributes(r.path.host);
            return;
        }
        case 0x42: {  // move file pointer
            OpenFile* f = file_of_handle(c.bx);
            if (f == nullptr) {
                fail(DosError::invalid_handle);
                return;
            }
            if (c.al() > 2) {
                fail(DosError::invalid_function);
                return;
            }
            // Devices have no position, so a seek on one succeeds and reports 0.
            if (f->kind != OpenFileKind::disk) {
                c.ax = 0;
                c.dx = 0;
                return;
            }
            // CX:DX is one 32-bit signed distance: FFFFh:FFF6h is -10, which moves back ten bytes
            // from the current position or the end.
            const auto distance =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(c.cx) << 16 | c.dx);
            const int whence = c.al() == 0 ? SEEK_SET : c.al() == 1 ? SEEK_CUR : SEEK_END;
            // From the start of the file the distance is read as unsigned, so 8000h:0000h seeks to
            // 2 GB instead of to a negative position.
            const off_t at = ::lseek(
                f->descriptor,
                c.al() == 0 ? static_cast<off_t>(static_cast<std::uint32_t>(distance)) : distance,
                whence);
            if (at < 0) {
                fail(DosError::general_failure);
                return;
            }
            // The new position goes back with its low word in AX and its high word in DX: 12345h
            // gives AX = 2345h and DX = 0001h. Seeking 0 bytes from the end is thus how a program
            // learns a file's size.
            c.ax = static_cast<std::uint16_t>(at);
            c.dx = static_cast<std::uint16_t>(at >> 16);
            return;
        }
        case 0x43: {  // get or set attributes
            const ResolveResult r = files_.resolve(read_asciiz({c.ds, c.dx}));
            if (r.error != DosError::none) {
                fail(r.error);
                return;
            }
            if (!r.path.exists || r.path.device) {
                fail(DosError::file_not_found);
                return;
            }
            if (c.al() == 0x00) {
                c.cx = files_.attributes_of(r.path);
                return;
            }
            if (c.al() != 0x01) {
                fail(DosError::invalid_function);
                return;
            }
            // A directory's attributes can be read above but not set.
            const DosError e = r.path.is_directory
                                   ? DosError::access_denied
                                   : files_.set_attributes(r.path, static_cast<std::uint8_t>(c.cx));
            if (e != DosError::none) {
                fail(e);
            }
            return;
        }
        case 0x44: {  // device control: only "get device information"
            OpenFile* f = file_of_handle(c.bx);
            if (f == nullptr) {
                fail(DosError::invalid_handle);
                return;
            }
            if (c.al() != 0x00) {
                fail(DosError::invalid_function);
                return;
            }
            // Programs test bit 7 of this word to tell a device from a file. It is set in the
            // three device values and clear for a disk file, whose low bits give the drive: 0 for
            // A, 2 for C.
            switch (f->kind) {
                case OpenFileKind::console:
                    c.dx = 0x80D3;
                    break;
                case OpenFileKind::null_device:
                    c.dx = 0x8084;
                    break;
                case OpenFileKind::aux:
                case OpenFileKind::printer:
                    c.dx = 0x80C0;
                    break;
                case OpenFileKind::disk:
                    c.dx = static_cast<std::uint16_t>(f->drive - 'A');
                    break;
            }
            c.ax = c.dx;
            return;
        }
        // Both calls put an existing open-file entry into a second slot of the handle table. The
        // two handles then share one descriptor, so a read or seek through one moves the file
        // pointer of the other.
        case 0x45:
        case 0x46: {  // duplicate handle, force duplicate
            std::uint8_t entry = 0;
            if (current_psp_ == 0 || file_of_handle(c.bx, &entry) == nullptr) {
                fail(DosError::invalid_handle);
                return;
            }
            std::uint16_t target = 0;
            if (function == 0x45) {
                const auto slot = free_handle_slot(current_psp_);
                if (!slot) {
                    fail(DosError::too_many_open_files);
                    return;
                }
                target = *slot;
            } else {
                target = c.cx;
                const std::uint16_t count =
                    machine_.memory.read16(RealAddress{current_psp_, psp_field::handle_count});
                // For 46h the program picks the slot itself, so it must be checked against the
                // table's size before anything is written there.
                if (target >= count) {
                    fail(DosError::invalid_handle);
                    return;
                }
                if (file_of_handle(target) != nullptr) {
                    close_handle(current_psp_, target);
                }
            }
            open_files_.add_reference(entry);
            machine_.memory.write8(handle_table_of(current_psp_).plus(target), entry);
            // 46h returns no handle, as the program already knows the number.
            if (function == 0x45) {
                c.ax = target;
            }
            return;
        }
        case 0x56: {  // rename
            const ResolveResult from = files_.resolve(read_asciiz({c.ds, c.dx}));
            const ResolveResult to = files_.resolve(read_asciiz({c.es, c.di}));
            // Both names are resolved before either error is looked at; when both are bad, the
            // source's error is the one reported.
            if (from.error != DosError::none) {
                fail(from.error);
                return;
            }
            if (to.error != DosError::none) {
                fail(to.error);
                return;
            }
            if (!from.path.exists) {
                fail(DosError::file_not_found);
                return;
            }
            if (from.path.drive != to.path.drive) {
                fail(DosError::not_same_device);
                return;
            }
            // A host rename would silently replace an existing target, while DOS refuses it, so
            // this must be settled before the call.
            if (to.path.exists || to.path.hidden || from.path.device || to.path.device ||
                files_.is_read_only(from.path)) {
                fail(DosError::access_denied);
                return;
            }
            // Two guards, because a rename may move the entry from one folder to another and
            // change both. Within one folder they restore the same saved times twice, which does
            // no harm.
            const KeepFolderTime from_folder_time(from.path.host);
            const KeepFolderTime to_folder_time(to.path.host);
            std::error_code ec;
            fs::rename(from.path.host, to.path.host, ec);
            if (ec) {
                fail(error_of_errno(ec.value()));
                return;
            }
            // Attributes are kept by path, so they have to follow the file to its new name.
            files_.move_attributes(from.path.host, to.path.host);
            return;
        }
        case 0x57: {  // file date and time: 00h reads them, 01h sets them
            OpenFile* f = file_of_handle(c.bx);
            if (f == nullptr) {
                fail(DosError::invalid_handle);
                return;
            }
            if (c.al() == 0x00 && f->kind == OpenFileKind::disk) {
                std::error_code ec;
                const auto t = fs::last_write_time(f->host, ec);
                c.cx = ec ? 0 : dos_time_of(t);
                c.dx = ec ? 0 : dos_date_of(t);
            } else if (c.al() == 0x01 && f->kind == OpenFileKind::disk) {
                // Unpacks the DOS words: the date has 7 bits of years from 1980, 4 of month and 5
                // of day; the time has 5 of hours, 6 of minutes and 5 of two-second steps. DX =
                // 5A21h is 1 January 2025 and CX = 6000h is 12:00:00.
                const DosDateTime when{(c.dx >> 9) + 1980, (c.dx >> 5) & 0x0F, c.dx & 0x1F,
                                       c.cx >> 11,         (c.cx >> 5) & 0x3F, (c.cx & 0x1F) * 2};
                const timespec t = host_time_of(when);
                const timespec times[2] = {t, t};
                ::futimens(f->descriptor, times);
            }
            return;
        }
        default:
            return;
    }
}

// Carries out the drive and directory calls. Drive numbers differ between them: 0Eh and 19h count
// A as 0, while 36h and 47h use 0 for the current drive and 1 for A.
void Dos::function_directories(std::uint8_t function) {
    platform::Registers& c = machine_.cpu;
    switch (function) {
        case 0x0E:  // select disk
            files_.set_current_drive(static_cast<char>('A' + c.dl()));
            c.set_al(5);  // drives A: to E: are lettered
            return;
        case 0x19:  // current disk
            c.set_al(static_cast<std::uint8_t>(files_.current_drive() - 'A'));
            return;
        case 0x36: {  // free disk space
            const char drive =
                c.dl() == 0 ? files_.current_drive() : static_cast<char>('A' + c.dl() - 1);
            if (!files_.has_drive(drive)) {
                // This call reports a bad drive by FFFFh in AX and does not go through fail.
                c.ax = 0xFFFF;
                return;
            }
            // As a DOS 5 drive can be at most: 16-bit FAT, 65524 clusters of
            // 64 sectors. A larger host folder shows as that, as DOS 5 shows
            // a drive it cannot hold whole.
            constexpr std::uint64_t most_clusters = 65524;
            constexpr std::uint64_t most_sectors_per_cluster = 64;
            const std::uint64_t free = files_.free_bytes(drive);
            const std::uint64_t total = files_.total_bytes(drive);
            std::uint64_t sectors_per_cluster = 1;
            // Doubles the cluster size until the count fits in 16 bits or the limit is reached.
            // For 1 GB there are 2097152 sectors; 32 per cluster still gives 65536 clusters, just
            // too many, so it ends at 64 with 32768 clusters.
            while (total / (512 * sectors_per_cluster) > most_clusters &&
                   sectors_per_cluster < most_sectors_per_cluster) {
                sectors_per_cluster *= 2;
            }
            const std::uint64_t cluster = 512 * sectors_per_cluster;
            c.ax = static_cast<std::uint16_t>(sectors_per_cluster);
            // At 64 sectors per cluster a large host folder can still exceed the limit. Without
            // the clamp the cast would keep the low 16 bits and could show a huge drive as nearly
            // full.
            c.bx = static_cast<std::uint16_t>(std::min(free / cluster, most_clusters));
            c.cx = 512;
            c.dx = static_cast<std::uint16_t>(std::min(total / cluster, most_clusters));
            return;
        }
        case 0x39: {  // make directory
            const ResolveResult r = files_.resolve(read_asciiz({c.ds, c.dx}));
            if (r.error != DosError::none) {
                fail(r.error);
                return;
            }
            // An empty component list is the drive's root, which cannot be made.
            if (r.path.exists || r.path.device || r.path.components.empty()) {
                fail(DosError::access_denied);
                return;
            }
            const KeepFolderTime folder_time(r.path.host);
            if (::mkdir(r.path.host.c_str(), 0755) != 0) {
                // For mkdir, ENOENT means that a folder above the new one is missing, hence a path
                // error here instead of the usual file_not_found.
                fail(errno == ENOENT ? DosError::path_not_found : error_of_errno(errno));
                return;
            }
            // Dates the new directory itself by the DOS clock, while the guard above keeps the
            // date of the folder it was made in.
            const timespec t = host_time_of(now());
            const timespec times[2] = {t, t};
            ::utimensat(AT_FDCWD, r.path.host.c_str(), times, 0);
            return;
        }
        case 0x3A: {  // remove directory
            const ResolveResult r = files_.resolve(read_asciiz({c.ds, c.dx}));
            if (r.error != DosError::none) {
                fail(r.error);
                return;
            }
            if (!r.path.exists || !r.path.is_directory || r.path.device) {
                fail(DosError::path_not_found);
                return;
            }
            if (r.path.components.empty()) {
                fail(DosError::access_denied);
                return;
            }
            const std::string current = files_.current_directory(r.path.drive);
            std::string named;
            // Joins the parts with backslashes and no drive letter or leading backslash, for
            // comparison with the text from current_directory.
            for (const auto& part : r.path.components) {
                named += (named.empty() ? "" : "\\") + part;
            }
            // Refuses the current directory and those above it. The added backslash keeps whole
            // names apart: with GAMES\SAVE current, GAMES cannot be removed, but with GAMES2
            // current it can.
            if (current == named || current.rfind(named + "\\", 0) == 0) {
                fail(DosError::remove_current_directory);
                return;
            }
            const KeepFolderTime folder_time(r.path.host);
            if (::rmdir(r.path.host.c_str()) != 0) {
                fail(error_of_errno(errno));
            }
            return;
        }
        case 0x3B: {  // change directory
            const DosError e = files_.change_directory(read_asciiz({c.ds, c.dx}));
            if (e != DosError::none) {
                fail(e);
            }
            return;
        }
        case 0x47: {  // current directory
            const char drive =
                c.dl() == 0 ? files_.current_drive() : static_cast<char>('A' + c.dl() - 1);
            if (!files_.has_drive(drive)) {
                fail(DosError::invalid_drive);
                return;
            }
            const std::string text = files_.current_directory(drive);
            const RealAddress out{c.ds, c.si};
            // Runs one step past the text to write the ending zero, and stops at 64 bytes so that
            // it does not write beyond the program's buffer.
            for (std::size_t i = 0; i <= text.size() && i < 64; ++i) {
                machine_.memory.write8(out.plus(static_cast<std::uint16_t>(i)),
                                       i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
            }
            c.ax = 0x0100;
            return;
        }
        default:
            return;
    }
}

// 4Eh collects the whole result at once and stores it under a number; later calls find the list
// and their place in it from the transfer area. Searches with separate transfer areas can
// therefore be interleaved, and files made or deleted meanwhile do not disturb the order.
void Dos::function_search(std::uint8_t function) {
    platform::Registers& c = machine_.cpu;
    const RealAddress dta = dta_;
    std::uint16_t id = 0;
    std::uint16_t next = 0;
    if (function == 0x4E) {
        std::vector<DirectoryEntry> found;
        const DosError e =
            files_.search(read_asciiz({c.ds, c.dx}), static_cast<std::uint8_t>(c.cx), found);
        if (e != DosError::none) {
            fail(e);
            return;
        }
        id = next_search_++;
        // The 16-bit number wraps after 65535. Zero is skipped, so a zeroed transfer area does not
        // name a stored search.
        if (next_search_ == 0) {
            next_search_ = 1;
        }
        // Makes room before the new list goes in. A program that continues the search dropped here
        // gets no_more_files.
        if (searches_.size() >= max_searches) {
            searches_.erase(searches_.begin());
        }
        searches_[id] = std::move(found);
        machine_.memory.write8(dta, static_cast<std::uint8_t>(files_.current_drive() - 'A' + 1));
        machine_.memory.write16(dta.plus(dta_search_id), id);
    } else {
        // Both values come from program memory, so they are checked below against the stored lists
        // before use.
        id = machine_.memory.read16(dta.plus(dta_search_id));
        next = machine_.memory.read16(dta.plus(dta_next_index));
    }
    auto it = searches_.find(id);
    // Also the way out for a first search that found nothing. The finished list is freed at once;
    // a further call then misses the number and gets the same error.
    if (it == searches_.end() || next >= it->second.size()) {
        if (it != searches_.end()) {
            searches_.erase(it);
        }
        fail(DosError::no_more_files);
        return;
    }
    const DirectoryEntry& e = it->second[next];
    // Stores the place of the following entry, so that the next call carries on from there.
    machine_.memory.write16(dta.plus(dta_next_index), static_cast<std::uint16_t>(next + 1));
    machine_.memory.write8(dta.plus(dta_attribute), e.attributes);
    machine_.memory.write16(dta.plus(dta_time), e.dos_time);
    machine_.memory.write16(dta.plus(dta_date), e.dos_date);
    // The 32-bit size is stored low word first, the high word two bytes on.
    machine_.memory.write16(dta.plus(dta_size), static_cast<std::uint16_t>(e.size));
    machine_.memory.write16(dta.plus(dta_size + 2), static_cast<std::uint16_t>(e.size >> 16));
    // Thirteen bytes hold the longest name, 8 + 1 + 3 characters, and its ending zero. Filling the
    // rest with zeros clears what a longer name left from the call before.
    for (std::size_t i = 0; i < 13; ++i) {
        machine_.memory.write8(dta.plus(static_cast<std::uint16_t>(dta_name + i)),
                               i < e.name.size() ? static_cast<std::uint8_t>(e.name[i]) : 0);
    }
    c.ax = 0;
}

}  // namespace pc
