#pragma once
// The DOS calls the shell and the small programs make, typed: each still
// goes through interrupt 21h from the program, so that whatever hooks the
// interrupt (QUORVEL's DOS-call hook) sees every call. Paths and data pass
// through the buffers of the program's own segment.

#include <cstdint>
#include <string>

#include "pc/dos/dos_result.h"
#include "pc/dos/file_services.h"
#include "pc/programs/program_context.h"

namespace pc {

// An entry a directory search found, as the search block holds it.
struct FoundEntry {
    std::string name;
    std::uint8_t attributes = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t size = 0;

    bool is_directory() const { return (attributes & attribute::directory) != 0; }
};

struct DosVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

class DosClient {
  public:
    explicit DosClient(ProgramContext& context) : context_(context) {}

    // Drives and directories. A drive is a letter.
    char current_drive();
    // Selects a drive; false when DOS has no such drive.
    bool select_drive(char drive);
    // "C:\SUB" for drive C: in SUB.
    DosResult<std::string> current_directory(char drive);
    DosResult<> change_directory(const std::string& path);
    DosResult<> make_directory(const std::string& path);
    DosResult<> remove_directory(const std::string& path);
    // Free bytes as DOS counts them (clusters times their size).
    std::uint64_t free_bytes(char drive);

    // Files.
    DosResult<std::uint16_t> open(const std::string& path, std::uint8_t access);
    DosResult<std::uint16_t> create(const std::string& path);
    DosResult<> close(std::uint16_t handle);
    // Through the program's I/O buffer.
    DosResult<std::uint16_t> read(std::uint16_t handle, std::uint16_t count);
    DosResult<std::uint16_t> write(std::uint16_t handle, std::uint16_t count);
    DosResult<std::uint32_t> seek(std::uint16_t handle, SeekOrigin origin,
                                  std::int32_t distance = 0);
    DosResult<std::uint16_t> duplicate(std::uint16_t handle);
    DosResult<> force_duplicate(std::uint16_t handle, std::uint16_t target);
    DosResult<FileStamp> file_stamp(std::uint16_t handle);
    DosResult<> set_file_stamp(std::uint16_t handle, FileStamp stamp);

    // Paths.
    DosResult<std::uint8_t> attributes(const std::string& path);
    bool is_directory(const std::string& path);
    DosResult<> remove(const std::string& path);
    DosResult<> rename(const std::string& from, const std::string& to);
    // Searches in the program's search block.
    DosResult<FoundEntry> find_first(const std::string& pattern, std::uint8_t attributes);
    DosResult<FoundEntry> find_next();

    // Memory: function 58h's allocation strategy (00h reads it, 01h sets it)
    // and upper memory link (02h reads it in AL, 03h sets it); AX, or the error.
    DosResult<std::uint16_t> memory_setting(std::uint8_t subfunction, std::uint16_t value = 0);

    // Programs.
    void set_transfer_area(std::uint16_t offset);
    // Runs the program at `path` with the parameter block at `block`.
    DosResult<> execute(const std::string& path, std::uint16_t block);
    std::uint8_t return_code();
    DosVersion version();

  private:
    platform::Registers call(std::uint16_t ax, platform::Registers r = {});
    // A call with DS:DX at `path` in the own segment.
    platform::Registers path_call(std::uint16_t ax, const std::string& path, std::uint16_t cx = 0);
    // A read (3Fh) or write (40h) through the I/O buffer.
    DosResult<std::uint16_t> transfer(std::uint16_t ax, std::uint16_t handle, std::uint16_t count);
    DosResult<FoundEntry> found(const platform::Registers& result) const;

    ProgramContext& context_;
};

// The DOS error a failed call left in AX, or none.
DosError error_of(const platform::Registers& result);

}  // namespace pc
