/*
 * Translates between the host's file system and DOS: errno values become DOS errors, and DOS dates
 * become host timestamps written as both access and modification time. KeepFolderTime brackets a
 * change inside a folder: its constructor reads the folder's times and its destructor writes them
 * back.
 */
#include "pc/dos/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>

namespace pc {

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
        // Whatever is not listed ends here, 0 included, so call this only after a host call has
        // failed.
        default:
            return DosError::general_failure;
    }
}

timespec host_time_of(const DosDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    // Integer division comes first, so 59 gives 29 and then 58.
    tm.tm_sec = t.second / 2 * 2;
    // -1 lets mktime work out from the host's zone whether daylight saving applied on that date.
    tm.tm_isdst = -1;
    return timespec{std::mktime(&tm), 0};
}

void set_host_time(int descriptor, const DosDateTime& t) {
    const timespec time = host_time_of(t);
    const timespec times[2] = {time, time};
    ::futimens(descriptor, times);
}

void set_host_time(const std::filesystem::path& host, const DosDateTime& t) {
    const timespec time = host_time_of(t);
    const timespec times[2] = {time, time};
    ::utimensat(AT_FDCWD, host.c_str(), times, 0);
}

// Must be constructed before the entry changes, or the new folder time is what gets kept. If stat
// fails, the destructor does nothing.
KeepFolderTime::KeepFolderTime(const std::filesystem::path& entry) : folder_(entry.parent_path()) {
    struct stat st {};
    kept_ = ::stat(folder_.c_str(), &st) == 0;
    if (kept_) {
        times_[0] = st.st_atim;
        times_[1] = st.st_mtim;
    }
}

KeepFolderTime::~KeepFolderTime() {
    if (kept_) {
        ::utimensat(AT_FDCWD, folder_.c_str(), times_, 0);
    }
}

}  // namespace pc
