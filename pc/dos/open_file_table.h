#pragma once
// The files DOS has open, shared by all programs: each program's handle
// table (in its prefix) holds indexes into this table. The three devices
// that back the standard handles are permanent entries.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace pc {

enum class OpenFileKind { console, aux, printer, null_device, disk };

namespace access_mode {
inline constexpr std::uint8_t read = 0;
inline constexpr std::uint8_t write = 1;
inline constexpr std::uint8_t read_write = 2;
}  // namespace access_mode

struct OpenFile {
    OpenFileKind kind = OpenFileKind::null_device;
    int descriptor = -1;  // host file descriptor of a disk file
    std::filesystem::path host;
    char drive = 'C';
    std::uint8_t access = access_mode::read_write;
    int references = 0;
    bool permanent = false;
};

class OpenFileTable {
  public:
    static constexpr std::size_t capacity = 40;
    static constexpr std::uint8_t console_index = 0;
    static constexpr std::uint8_t aux_index = 1;
    static constexpr std::uint8_t printer_index = 2;

    OpenFileTable();
    ~OpenFileTable();
    OpenFileTable(const OpenFileTable&) = delete;
    OpenFileTable& operator=(const OpenFileTable&) = delete;

    // The index of the new entry (with one reference), or empty when full.
    std::optional<std::uint8_t> add(OpenFile file);
    OpenFile* at(std::uint8_t index);
    void add_reference(std::uint8_t index);
    // Drops a reference; the host file is closed with the last one.
    void release(std::uint8_t index);
    bool has_room() const;
    // Closes every file; only the devices stay, as at boot.
    void close_all();
    std::size_t open_count() const;

  private:
    std::vector<std::optional<OpenFile>> entries_;
};

}  // namespace pc
