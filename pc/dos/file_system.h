#pragma once
// The drives of the virtual PC: each is a folder of the host. DOS paths are
// resolved here, component by component, against the host entries whose
// names are valid 8.3 names, case-insensitively. A path never leaves its
// drive's folder: ".." at the root stays at the root, and a host link that
// does not lead to an entry inside the folder is not shown, to any function. The DOS attributes
// that the host cannot keep for us (read-only when running as root, hidden, system) are kept here,
// by host path.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/dos/dos_error.h"

namespace pc {

namespace attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
}  // namespace attribute

// A DOS path resolved to a place in a drive folder.
struct ResolvedPath {
    char drive = 'C';
    std::vector<std::string> components;  // canonical names from the root
    std::filesystem::path host;           // where it is (or would be created)
    bool exists = false;
    bool is_directory = false;
    std::optional<std::string> device;  // CON, NUL, AUX, PRN...
    // Not there for DOS, but the host has a link of that name that is not
    // shown (out of the drive, dangling): nothing may be made in its place.
    bool hidden = false;

    std::string dos_text() const;  // "C:\SUB\FILE.TXT"
};

struct ResolveResult {
    DosError error = DosError::none;
    ResolvedPath path;
};

// One entry of a directory search.
struct DirectoryEntry {
    std::string name;  // canonical
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
};

// What is in a drive: a disk (the folder), a write-protected one, or none.
enum class DriveMedium : std::uint8_t { writable, write_protected, empty };

class FileSystem {
  public:
    // Returns false when the folder does not exist.
    bool mount(char drive, const std::filesystem::path& host_folder,
               DriveMedium medium = DriveMedium::writable);
    // A drive with no disk in it: it is there, but never ready.
    void mount_empty(char drive);
    DriveMedium medium(char drive) const;
    void set_medium(char drive, DriveMedium medium);
    bool has_drive(char drive) const;
    std::vector<char> drives() const;
    std::filesystem::path drive_folder(char drive) const;

    char current_drive() const { return current_drive_; }
    bool set_current_drive(char drive);
    // Without the drive and the leading backslash: "" at the root, "SUB\DIR".
    std::string current_directory(char drive) const;
    DosError change_directory(const std::string& dos_path);
    // Every drive at its root and C: current, as at boot.
    void back_to_roots();

    // Resolves a path. The last component may be missing (`exists` false);
    // a missing directory on the way is "path not found".
    ResolveResult resolve(const std::string& dos_path) const;
    // Resolves a search pattern: the directory it names and the pattern of
    // its last component.
    DosError search(const std::string& pattern, std::uint8_t attributes,
                    std::vector<DirectoryEntry>& found) const;

    std::uint8_t attributes_of(const ResolvedPath& path) const;
    bool is_read_only(const ResolvedPath& path) const;
    DosError set_attributes(const ResolvedPath& path, std::uint8_t attributes);
    // The kept attributes follow a file that is renamed or deleted.
    void forget_attributes(const std::filesystem::path& host);
    void move_attributes(const std::filesystem::path& from, const std::filesystem::path& to);

    // Capacity: 0 means the host's free space.
    void set_capacity(std::uint64_t bytes) { capacity_bytes_ = bytes; }
    std::uint64_t capacity() const { return capacity_bytes_; }
    std::uint64_t free_bytes(char drive) const;
    std::uint64_t total_bytes(char drive) const;
    // A read-only disk, as the programs' drive is: no room is free on it, and
    // it holds what its files take, whatever the host folder has.
    void set_full(char drive) { full_.insert(drive); }

    // The drive of a path's text, or the current one.
    char drive_of(const std::string& dos_path) const;

  private:
    // The host entry of a canonical name; `hidden` is set when a host link of
    // that name is there but is not shown.
    std::optional<std::filesystem::path> find_entry(const std::filesystem::path& folder,
                                                    const std::filesystem::path& root,
                                                    const std::string& canonical,
                                                    bool* hidden = nullptr) const;
    std::uint64_t used_bytes(char drive) const;

    std::map<char, std::filesystem::path> folders_;  // an empty drive has an empty path
    std::map<char, DriveMedium> media_;
    std::map<char, std::vector<std::string>> current_;
    std::map<std::string, std::uint8_t> attributes_;
    char current_drive_ = 'C';
    std::uint64_t capacity_bytes_ = 0;
    std::set<char> full_;
};

// DOS packed date and time of a host file time.
std::uint16_t dos_date_of(std::filesystem::file_time_type t);
std::uint16_t dos_time_of(std::filesystem::file_time_type t);

}  // namespace pc
