// DOS handle services: create, open, close, read, write, seek, device
// information, duplicates and file stamps.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <vector>

#include "pc/dos/file_services.h"
#include "pc/dos/host_files.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

// Matches the exact upper-case name that the resolver left in the path. A device name not listed
// here falls through to the null device, so reads from it give no bytes and writes to it are
// swallowed.
OpenFileKind device_kind(const std::string& device) {
    if (device == "CON")
        return OpenFileKind::console;
    if (device == "AUX" || device == "COM1")
        return OpenFileKind::aux;
    if (device == "PRN" || device == "LPT1")
        return OpenFileKind::printer;
    return OpenFileKind::null_device;
}

// Device information words: character devices, with the console's
// standard input and output bits and the null device's bit.
namespace device_word {
inline constexpr std::uint16_t console = 0x80D3;
inline constexpr std::uint16_t null_device = 0x8084;
inline constexpr std::uint16_t other_device = 0x80C0;
}  // namespace device_word

}  // namespace

FileServices::FileServices(Memory& memory, FileSystem& files, OpenFileTable& open_files, Host& host)
    : memory_(memory), files_(files), open_files_(open_files), host_(host) {}

// The table is found through the far pointer stored in the PSP, offset word first and segment word
// two bytes later, so a table that lies elsewhere is followed as well. The pointer is read again
// on each call because the program can change it in its own memory.
platform::FarPointer FileServices::handle_table_of(std::uint16_t psp) const {
    const platform::FarPointer pointer =
        platform::FarPointer::at(psp, platform::psp_field::handle_table_pointer);
    return platform::FarPointer::at(memory_.read16(pointer.plus(2)), memory_.read16(pointer));
}

// This is the exclusive upper limit for handles: callers must compare a handle with it before they
// index the table, since nothing else marks the table's end.
std::uint16_t FileServices::handle_count(std::uint16_t psp) const {
    return memory_.read16(platform::FarPointer::at(psp, platform::psp_field::handle_count));
}

// Scans upwards, so the lowest closed handle wins. DOS programs count on this: after closing
// handle 1, the next open or duplicate gets 1. Returns nothing when no slot is closed.
std::optional<std::uint8_t> FileServices::free_handle_slot(std::uint16_t psp) const {
    const platform::FarPointer table = handle_table_of(psp);
    // With the cap at 255 the highest slot returned is 254, so the cast to a byte below loses
    // nothing, however large the count in the PSP is.
    const std::uint16_t count = std::min<std::uint16_t>(handle_count(psp), 255);
    for (std::uint16_t h = 0; h < count; ++h) {
        if (memory_.read8(table.plus(h)) == platform::psp_field::closed_handle) {
            return static_cast<std::uint8_t>(h);
        }
    }
    return std::nullopt;
}

// Goes from a program's handle to a table byte, and from that byte to an entry of the open file
// table. Null means the handle is not usable. `index`, if given, receives the entry number that
// duplicates need; it can be written even when the result is null, so test the result first.
OpenFile* FileServices::file_of_handle(std::uint16_t psp, std::uint16_t handle,
                                       std::uint8_t* index) {
    if (psp == 0) {
        // No program yet: the standard handles are the devices.
        const std::uint8_t device = handle <= 2   ? OpenFileTable::console_index
                                    : handle == 3 ? OpenFileTable::aux_index
                                                  : OpenFileTable::printer_index;
        // Without a program only handles 0 to 4 exist: 0, 1 and 2 are the console, 3 is aux and 4
        // the printer. The printer index picked above for a larger handle is dropped here.
        if (handle > 4) {
            return nullptr;
        }
        if (index)
            *index = device;
        return open_files_.at(device);
    }
    if (handle >= handle_count(psp)) {
        return nullptr;
    }
    const std::uint8_t entry = memory_.read8(handle_table_of(psp).plus(handle));
    if (entry == platform::psp_field::closed_handle) {
        return nullptr;
    }
    if (index)
        *index = entry;
    return open_files_.at(entry);
}

DosResult<std::uint16_t> FileServices::open(std::uint16_t psp, const std::string& path,
                                            std::uint8_t access) {
    // Once this has passed, open_path can take whatever is neither read nor write as read_write.
    if (access > access_mode::read_write) {
        return DosError::invalid_access;
    }
    return open_path(psp, path, access, OpenMode::existing, 0);
}

DosResult<std::uint16_t> FileServices::create(std::uint16_t psp, const std::string& path,
                                              std::uint16_t attributes) {
    // The mask is 0x27, so 0x21 (archive and read-only) passes, while 0x10 (directory) or 0x08
    // (volume) is refused. Since the high byte must be zero too, the narrowing cast below is
    // exact.
    const std::uint8_t allowed =
        attribute::read_only | attribute::hidden | attribute::system | attribute::archive;
    if (attributes & ~allowed) {
        return DosError::access_denied;
    }
    return open_path(psp, path, access_mode::read_write, OpenMode::create,
                     static_cast<std::uint8_t>(attributes));
}

// Shared by open and create. All checks, including those for a free handle and a free open file
// entry, come before the host call, because a create truncates: a refusal after it would already
// have emptied the file. The handle table is written last, so a failed call leaves the program's
// handles as they were.
DosResult<std::uint16_t> FileServices::open_path(std::uint16_t psp, const std::string& path,
                                                 std::uint8_t access, OpenMode mode,
                                                 std::uint8_t attributes) {
    const bool create = mode == OpenMode::create;
    const ResolveResult r = files_.resolve(path);
    if (r.error != DosError::none) {
        return r.error;
    }
    const ResolvedPath& p = r.path;
    // PSP 0 has no handle table to store into, so with it the call ends as too_many_open_files.
    const auto slot = psp == 0 ? std::nullopt : free_handle_slot(psp);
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
        if (!create && !p.exists) {
            return DosError::file_not_found;
        }
        // Only a create gets here with a hidden link, as a plain open has already ended as
        // file_not_found.
        if (p.hidden) {
            return DosError::access_denied;
        }
        // Creating over an existing file empties it, so it counts as writing whatever the access.
        // A read-only file can still be opened for reading.
        if (p.exists && (create || access != access_mode::read) && files_.is_read_only(p)) {
            return DosError::access_denied;
        }
        fs::path host = p.host;
        std::error_code ec;
        // O_NOFOLLOW below makes the host refuse a path whose last component is a link, so a shown
        // link is replaced by its target first. The target's path is then also the one used for
        // the kept attributes and for the file's stamp.
        if (p.exists && fs::is_symlink(host, ec)) {
            host = fs::canonical(host, ec);  // checked to lie inside the drive
            if (ec) {
                return DosError::file_not_found;
            }
        }
        int flags = O_CLOEXEC | O_NOFOLLOW;
        flags |= access == access_mode::read    ? O_RDONLY
                 : access == access_mode::write ? O_WRONLY
                                                : O_RDWR;
        if (create) {
            flags |= O_CREAT | O_TRUNC;
        }
        std::optional<KeepFolderTime> folder_time;
        // Adding an entry changes the folder's own modification time on the host; truncating a
        // file that is already there does not. The object has to exist before the open and lives
        // until the end of this block.
        if (create && !p.exists) {
            folder_time.emplace(host);
        }
        const int fd = ::open(host.c_str(), flags, 0644);
        if (fd < 0) {
            return error_of_errno(errno);
        }
        if (create) {
            stamp(fd);
        }
        file.kind = OpenFileKind::disk;
        file.descriptor = fd;
        file.host = host;
        if (create) {
            // Attributes are kept by host path, so those of the overwritten file would otherwise
            // pass to the new one. They must be dropped before the new ones are set.
            files_.forget_attributes(host);
            if (attributes != 0) {
                // The resolved path still describes the state before the open, so a copy is
                // corrected to say that the file now exists. Setting read-only at this point does
                // not stop writes through the descriptor, because the host checks permissions when
                // a file is opened.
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
    memory_.write8(handle_table_of(psp).plus(*slot), *index);
    return std::uint16_t{*slot};
}

// Frees the handle's slot and gives up one reference to the open file entry, which duplicates may
// share. With PSP 0 the standard handles can be used but not closed.
DosResult<> FileServices::close(std::uint16_t psp, std::uint16_t handle) {
    if (psp == 0 || handle >= handle_count(psp)) {
        return DosError::invalid_handle;
    }
    const platform::FarPointer slot = handle_table_of(psp).plus(handle);
    const std::uint8_t entry = memory_.read8(slot);
    if (entry == platform::psp_field::closed_handle || open_files_.at(entry) == nullptr) {
        return DosError::invalid_handle;
    }
    memory_.write8(slot, platform::psp_field::closed_handle);
    open_files_.release(entry);
    return done;
}

DosResult<std::uint16_t> FileServices::read_console(platform::FarPointer buffer,
                                                    std::uint16_t count) {
    // Reading the console gives a whole edited line with CR LF.
    const std::size_t room = std::min<std::size_t>(count, 128);
    // Two places are held back for CR LF: a count of 10 asks for 8 characters, and typing DIR then
    // returns 5 bytes. Counts above 128 ask for 126.
    std::string line = host_.read_console_line(room > 2 ? room - 2 : 0);
    // A line made up of the single character 0x03 is delivered as an empty one, so the program
    // sees just CR LF.
    if (line.size() == 1 && line[0] == 0x03) {
        line.clear();
    }
    host_.write_console(0x0A);
    line += "\r\n";
    // The limit matters for counts below 2, where CR LF itself does not fit: a count of 1 returns
    // the CR alone. What is cut off is not kept for the next read.
    const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(line.size(), count));
    for (std::uint16_t i = 0; i < n; ++i) {
        memory_.write8(buffer.plus(i), static_cast<std::uint8_t>(line[i]));
    }
    return n;
}

DosResult<std::uint16_t> FileServices::read(std::uint16_t psp, std::uint16_t handle,
                                            platform::FarPointer buffer, std::uint16_t count) {
    OpenFile* f = file_of_handle(psp, handle);
    if (f == nullptr) {
        return DosError::invalid_handle;
    }
    switch (f->kind) {
        case OpenFileKind::console:
            return read_console(buffer, count);
        case OpenFileKind::aux:
        case OpenFileKind::printer:
        case OpenFileKind::null_device:
            // Zero bytes without an error is how DOS reports end of file, so a program reading one
            // of these devices stops at once.
            return std::uint16_t{0};
        case OpenFileKind::disk:
            break;
    }
    if (f->access == access_mode::write) {
        return DosError::access_denied;
    }
    std::vector<std::uint8_t> bytes(count);
    // A short count near the end of the file, or 0 at the end, is a success. The bytes go through
    // a host buffer first, so a failed read leaves the program's memory untouched.
    const ssize_t n = ::read(f->descriptor, bytes.data(), count);
    if (n < 0) {
        return error_of_errno(errno);
    }
    const auto got = static_cast<std::uint16_t>(n);
    for (std::uint16_t i = 0; i < got; ++i) {
        memory_.write8(buffer.plus(i), bytes[i]);
    }
    host_.spend_copying(got);
    return got;
}

DosResult<std::uint16_t> FileServices::write(std::uint16_t psp, std::uint16_t handle,
                                             platform::FarPointer buffer, std::uint16_t count) {
    OpenFile* f = file_of_handle(psp, handle);
    if (f == nullptr) {
        return DosError::invalid_handle;
    }
    switch (f->kind) {
        case OpenFileKind::console:
            for (std::uint16_t i = 0; i < count; ++i) {
                host_.write_console(memory_.read8(buffer.plus(i)));
            }
            return count;
        case OpenFileKind::aux:
        case OpenFileKind::printer:
        case OpenFileKind::null_device:
            // The bytes are dropped, but the full count is returned, because programs take a
            // smaller one as a full disk.
            return count;
        case OpenFileKind::disk:
            break;
    }
    if (f->access == access_mode::read) {
        return DosError::access_denied;
    }
    const off_t position = ::lseek(f->descriptor, 0, SEEK_CUR);
    struct stat st {};
    if (position < 0 || ::fstat(f->descriptor, &st) != 0) {
        return error_of_errno(errno);
    }
    // In a file of 300 bytes, seeking to 100 and writing nothing leaves 100 bytes. This has to be
    // handled before the normal path, where a count of 0 would do nothing.
    if (count == 0) {
        // A write of no bytes sets the file's length to the position.
        if (::ftruncate(f->descriptor, position) != 0) {
            return error_of_errno(errno);
        }
        stamp(f->descriptor);
        return std::uint16_t{0};
    }
    // A full drive takes only what fits: the write comes back short.
    const std::uint64_t end = static_cast<std::uint64_t>(position) + count;
    // A write past the end also fills the gap before it, which takes room too.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t growth = end > size ? end - size : 0;
    const std::uint64_t room = files_.free_bytes(f->drive);
    std::uint16_t allowed = count;
    // With a size of 100, a position of 150 and a count of 20, the end is 170 and the growth 70.
    // If 60 bytes are free, the excess is 10 and 10 bytes are written; if 40 are free, the excess
    // of 30 exceeds the count and nothing is. Overwriting inside the file has no growth and passes
    // even on a full drive.
    if (growth > room) {
        const std::uint64_t excess = growth - room;
        allowed = excess >= count ? 0 : static_cast<std::uint16_t>(count - excess);
    }
    std::vector<std::uint8_t> bytes(allowed);
    for (std::uint16_t i = 0; i < allowed; ++i) {
        bytes[i] = memory_.read8(buffer.plus(i));
    }
    std::size_t written = 0;
    // The host may take fewer bytes than asked, so the rest is offered again. Running out of room
    // ends the loop as a short write, not an error. Another error is reported only if nothing was
    // written; otherwise the count tells the program what did reach the file.
    while (written < allowed) {
        const ssize_t n = ::write(f->descriptor, bytes.data() + written, allowed - written);
        if (n < 0) {
            if (errno == ENOSPC || errno == EFBIG) {
                break;
            }
            if (written == 0) {
                return error_of_errno(errno);
            }
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const auto put = static_cast<std::uint16_t>(written);
    if (put > 0) {
        stamp(f->descriptor);
    }
    host_.spend_copying(put);
    return put;
}

// Returns the new position from the start of the file. Devices have no position and answer 0 for
// any valid origin.
DosResult<std::uint32_t> FileServices::seek(std::uint16_t psp, std::uint16_t handle,
                                            std::uint8_t origin, std::uint32_t distance) {
    OpenFile* f = file_of_handle(psp, handle);
    if (f == nullptr) {
        return DosError::invalid_handle;
    }
    if (origin > static_cast<std::uint8_t>(SeekOrigin::end)) {
        return DosError::invalid_function;
    }
    if (f->kind != OpenFileKind::disk) {
        return std::uint32_t{0};
    }
    // From the start the distance is unsigned; from elsewhere it may go back.
    const auto from = static_cast<SeekOrigin>(origin);
    // The distance 0xFFFFFFFF means 4294967295 from the start, but one byte back from the current
    // position or the end.
    const off_t offset = from == SeekOrigin::start ? static_cast<off_t>(distance)
                                                   : static_cast<std::int32_t>(distance);
    const int whence = from == SeekOrigin::start     ? SEEK_SET
                       : from == SeekOrigin::current ? SEEK_CUR
                                                     : SEEK_END;
    // Moving beyond the end is allowed and does not change the file's size; a position before the
    // start makes the host call fail.
    const off_t at = ::lseek(f->descriptor, offset, whence);
    if (at < 0) {
        return DosError::general_failure;
    }
    return static_cast<std::uint32_t>(at);
}

DosResult<std::uint16_t> FileServices::device_information(std::uint16_t psp, std::uint16_t handle,
                                                          std::uint8_t subfunction) {
    OpenFile* f = file_of_handle(psp, handle);
    if (f == nullptr) {
        return DosError::invalid_handle;
    }
    if (subfunction != 0x00) {
        return DosError::invalid_function;
    }
    switch (f->kind) {
        case OpenFileKind::console:
            return device_word::console;
        case OpenFileKind::null_device:
            return device_word::null_device;
        case OpenFileKind::aux:
        case OpenFileKind::printer:
            return device_word::other_device;
        case OpenFileKind::disk:
            break;
    }
    // Drive A gives 0 and C gives 2. Bit 7 (0x80) stays clear here and is set in all three device
    // words, which is how a program tells a file from a device.
    return static_cast<std::uint16_t>(f->drive - 'A');
}

// The new handle names the same open file entry, so both share one file position and access mode.
// The added reference keeps the entry open when one of the two is closed.
DosResult<std::uint16_t> FileServices::duplicate(std::uint16_t psp, std::uint16_t handle) {
    std::uint8_t entry = 0;
    if (psp == 0 || file_of_handle(psp, handle, &entry) == nullptr) {
        return DosError::invalid_handle;
    }
    const auto slot = free_handle_slot(psp);
    if (!slot) {
        return DosError::too_many_open_files;
    }
    open_files_.add_reference(entry);
    memory_.write8(handle_table_of(psp).plus(*slot), entry);
    return std::uint16_t{*slot};
}

// Like duplicate, but the caller picks the slot, which is how output is redirected: forcing a
// file's handle onto 1 sends standard output to that file. An open target is closed first, since
// overwriting its slot alone would leave its entry with a reference that no handle can release.
DosResult<> FileServices::force_duplicate(std::uint16_t psp, std::uint16_t handle,
                                          std::uint16_t target) {
    std::uint8_t entry = 0;
    if (psp == 0 || file_of_handle(psp, handle, &entry) == nullptr || target >= handle_count(psp)) {
        return DosError::invalid_handle;
    }
    if (file_of_handle(psp, target) != nullptr) {
        (void)close(psp, target);
    }
    open_files_.add_reference(entry);
    memory_.write8(handle_table_of(psp).plus(target), entry);
    return done;
}

// There are three outcomes: an error for a bad handle, success with no stamp for a device, and
// success with a stamp for a disk file. If the host cannot give the time, the stamp is a default
// one and not an error.
DosResult<std::optional<FileStamp>> FileServices::file_stamp(std::uint16_t psp,
                                                             std::uint16_t handle) {
    OpenFile* f = file_of_handle(psp, handle);
    if (f == nullptr) {
        return DosError::invalid_handle;
    }
    if (f->kind != OpenFileKind::disk) {
        return std::optional<FileStamp>{};
    }
    std::error_code ec;
    const auto t = fs::last_write_time(f->host, ec);
    return std::optional<FileStamp>{ec ? FileStamp{} : FileStamp{dos_time_of(t), dos_date_of(t)}};
}

DosResult<> FileServices::set_file_stamp(std::uint16_t psp, std::uint16_t handle, FileStamp stamp) {
    OpenFile* f = file_of_handle(psp, handle);
    if (f == nullptr) {
        return DosError::invalid_handle;
    }
    if (f->kind == OpenFileKind::disk) {
        const std::uint16_t d = stamp.date;
        const std::uint16_t t = stamp.time;
        // The date 0x5A6F unpacks to year 45 + 1980 = 2025, month 3, day 15. The time 0x6BD0 gives
        // 13:30 and a seconds field of 16, doubled to 32, as DOS stores seconds in steps of two.
        set_host_time(f->descriptor, DosDateTime{(d >> 9) + 1980, (d >> 5) & 0x0F, d & 0x1F,
                                                 t >> 11, (t >> 5) & 0x3F, (t & 0x1F) * 2});
    }
    return done;
}

// The host sets a file's time from its own clock when the file is created or written. Calling this
// afterwards replaces that with the time `host_` reports, so it must follow the change to the
// file.
void FileServices::stamp(int descriptor) {
    set_host_time(descriptor, host_.date_time_now());
}

}  // namespace pc
