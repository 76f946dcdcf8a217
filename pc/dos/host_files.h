#pragma once
// The host side of DOS files: host errors as DOS errors, DOS times as host
// file times, and folders that keep their time while entries come and go.

#include <ctime>
#include <filesystem>

#include "pc/dos/dos_date_time.h"
#include "pc/dos/dos_error.h"

namespace pc {

// Every host error becomes a DOS error; none reaches a program as anything else.
DosError error_of_errno(int e);

// The host time of a DOS date and time, in the host's local time as DIR
// shows host files; DOS keeps seconds in steps of two.
timespec host_time_of(const DosDateTime& t);

// Dates an open host file or a host path with a DOS date and time.
void set_host_time(int descriptor, const DosDateTime& t);
void set_host_time(const std::filesystem::path& host, const DosDateTime& t);

// DOS dates a directory when it is made, and never again when entries come
// and go in it; the host would move the folder's time on each change.
class KeepFolderTime {
  public:
    explicit KeepFolderTime(const std::filesystem::path& entry);
    ~KeepFolderTime();
    KeepFolderTime(const KeepFolderTime&) = delete;
    KeepFolderTime& operator=(const KeepFolderTime&) = delete;

  private:
    std::filesystem::path folder_;
    timespec times_[2]{};
    bool kept_ = false;
};

}  // namespace pc
