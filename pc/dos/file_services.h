#pragma once
// DOS's file services: handles, paths and directory searches, without the
// registers. A handle belongs to a program: it indexes the handle table in
// the program's prefix, whose entries index the open files that all
// programs share. Prefix 0 stands for "no program yet", whose standard
// handles are the devices. The dispatcher of interrupt 21h turns registers
// into these calls and their results back into registers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/dos_date_time.h"
#include "pc/dos/dos_result.h"
#include "pc/dos/file_system.h"
#include "pc/dos/open_file_table.h"
#include "pc/memory.h"
#include "platform/prefix_fields.h"

namespace pc {

// Where a seek counts from.
enum class SeekOrigin : std::uint8_t { start = 0, current = 1, end = 2 };

// A file's packed DOS time and date.
struct FileStamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// What a drive holds, in the clusters DOS counts in.
struct DiskSpace {
    std::uint16_t sectors_per_cluster = 0;
    std::uint16_t free_clusters = 0;
    std::uint16_t bytes_per_sector = 0;
    std::uint16_t total_clusters = 0;
};

class FileServices {
  public:
    // What the services need from the rest of DOS.
    class Host {
      public:
        virtual ~Host() = default;
        // The console's line editor: an edited line, echoed, without its end.
        virtual std::string read_console_line(std::size_t limit) = 0;
        virtual void write_console(std::uint8_t byte) = 0;
        // DOS's date and time, for the files it creates and writes.
        virtual DosDateTime date_time_now() = 0;
        // Copying between a file and memory takes time.
        virtual void spend_copying(std::uint32_t bytes) = 0;
    };

    FileServices(Memory& memory, FileSystem& files, OpenFileTable& open_files, Host& host);

    // Handles of the program with the prefix `psp`.
    DosResult<std::uint16_t> open(std::uint16_t psp, const std::string& path, std::uint8_t access);
    DosResult<std::uint16_t> create(std::uint16_t psp, const std::string& path,
                                    std::uint16_t attributes);
    DosResult<> close(std::uint16_t psp, std::uint16_t handle);
    DosResult<std::uint16_t> read(std::uint16_t psp, std::uint16_t handle,
                                  platform::FarPointer buffer, std::uint16_t count);
    DosResult<std::uint16_t> write(std::uint16_t psp, std::uint16_t handle,
                                   platform::FarPointer buffer, std::uint16_t count);
    // The new position; `origin` is as a program gives it, checked here.
    DosResult<std::uint32_t> seek(std::uint16_t psp, std::uint16_t handle, std::uint8_t origin,
                                  std::uint32_t distance);
    // The device information word; only subfunction 0 is known.
    DosResult<std::uint16_t> device_information(std::uint16_t psp, std::uint16_t handle,
                                                std::uint8_t subfunction);
    DosResult<std::uint16_t> duplicate(std::uint16_t psp, std::uint16_t handle);
    DosResult<> force_duplicate(std::uint16_t psp, std::uint16_t handle, std::uint16_t target);
    // A disk file's stamp; empty for a device, which has none.
    DosResult<std::optional<FileStamp>> file_stamp(std::uint16_t psp, std::uint16_t handle);
    // Sets a disk file's stamp; a device keeps none.
    DosResult<> set_file_stamp(std::uint16_t psp, std::uint16_t handle, FileStamp stamp);

    // Paths.
    DosResult<> remove(const std::string& path);
    DosResult<> rename(const std::string& from, const std::string& to);
    DosResult<std::uint8_t> attributes(const std::string& path);
    DosResult<> set_attributes(const std::string& path, std::uint8_t attributes);
    DosResult<> make_directory(const std::string& path);
    DosResult<> remove_directory(const std::string& path);
    // Drive number 0 is the current drive, 1 is A:.
    DosResult<std::string> current_directory(std::uint8_t drive_number) const;
    std::optional<DiskSpace> disk_space(std::uint8_t drive_number) const;

    // Directory searches, kept in the search block at `block` (the transfer
    // area of the program searching).
    DosResult<> find_first(platform::FarPointer block, const std::string& pattern,
                           std::uint8_t attributes);
    DosResult<> find_next(platform::FarPointer block);

    // The open file behind a handle (and its index in the open files), or
    // null when the handle is closed.
    OpenFile* file_of_handle(std::uint16_t psp, std::uint16_t handle,
                             std::uint8_t* index = nullptr);
    platform::FarPointer handle_table_of(std::uint16_t psp) const;

  private:
    std::optional<std::uint8_t> free_handle_slot(std::uint16_t psp) const;
    std::uint16_t handle_count(std::uint16_t psp) const;
    enum class OpenMode { existing, create };
    DosResult<std::uint16_t> open_path(std::uint16_t psp, const std::string& path,
                                       std::uint8_t access, OpenMode mode, std::uint8_t attributes);
    DosResult<std::uint16_t> read_console(platform::FarPointer buffer, std::uint16_t count);
    // Dates a file that a program created or wrote with DOS's date and time.
    void stamp(int descriptor);
    char drive_of_number(std::uint8_t drive_number) const;
    DosResult<> fill_search_block(platform::FarPointer block, std::uint16_t id, std::uint16_t next);

    Memory& memory_;
    FileSystem& files_;
    OpenFileTable& open_files_;
    Host& host_;

    // Directory searches in progress, by the number kept in the search block.
    std::map<std::uint16_t, std::vector<DirectoryEntry>> searches_;
    std::uint16_t next_search_ = 1;
};

}  // namespace pc
