/*
 * Maps DOS paths on lettered drives onto host folders and answers directory searches, attribute
 * queries and disk sizes from what lies there. A DOS path goes through resolve, which walks it one
 * component at a time with find_entry; change_directory and search work from the result, and the
 * attribute calls take the resolved path. The folder, medium and current directory of a drive are
 * set together when it is mounted, under its upper-case letter, and resolve relies on that. DOS
 * attributes are kept apart from the host files, keyed by host path, so whoever deletes or renames
 * a file has to forget or move them as well.
 */
#include "pc/dos/file_system.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

#include "pc/dos/dos_names.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

// The cast matters: toupper is undefined for a negative char, which a byte above 127 may be.
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Compares whole components, not text, so /dos/c2 is not inside /dos/c although the string begins
// the same way. The root counts as inside itself. Both paths must already be canonical, since a
// ".." would be compared as a plain name.
bool inside(const fs::path& candidate, const fs::path& root) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (c == candidate.end() || *c != *r) {
            return false;
        }
    }
    return true;
}

// Whether a host link leads to an entry that exists inside the drive folder
// (the root is canonical). A link out of the drive, a dangling link and a
// loop of links do not: DOS is never shown such a name.
bool link_stays_inside(const fs::path& link, const fs::path& root) {
    std::error_code ec;
    const fs::path target = fs::canonical(link, ec);
    return !ec && inside(target, root);
}

// The caller has already removed a leading separator. "A\\B" with a doubled separator gives A, an
// empty part and B, and sets bad. One trailing empty part is dropped, but a lone separator gives
// two empty parts, keeps one, and is still bad.
std::vector<std::string> split_components(const std::string& text, bool& bad) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (is_separator(c)) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    // "SUB\" names SUB; an empty component anywhere else is a malformed path.
    if (parts.size() > 1 && parts.back().empty()) {
        parts.pop_back();
    }
    bad = std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); });
    return parts;
}

}  // namespace

std::string ResolvedPath::dos_text() const {
    std::string text{drive, ':'};
    if (components.empty()) {
        return text + "\\";
    }
    for (const auto& c : components) {
        text += "\\" + c;
    }
    return text;
}

// Keeps the canonical folder because link_stays_inside compares canonical link targets with it. On
// failure nothing is stored, so an earlier mount of the letter stays as it was; on success the
// drive's current directory goes back to the root.
bool FileSystem::mount(char drive, const fs::path& host_folder, DriveMedium medium) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(host_folder, ec);
    if (ec || !fs::is_directory(canonical, ec)) {
        return false;
    }
    drive = upper(drive);
    folders_[drive] = canonical;
    media_[drive] = medium;
    current_[drive] = {};
    return true;
}

// An empty path marks a drive that exists without a disk: has_drive says yes, while resolve
// answers path_not_found before it touches the host.
void FileSystem::mount_empty(char drive) {
    drive = upper(drive);
    folders_[drive] = fs::path{};
    media_[drive] = DriveMedium::empty;
    current_[drive] = {};
}

// A letter that was never mounted reports writable, so ask has_drive first where the difference
// matters.
DriveMedium FileSystem::medium(char drive) const {
    auto it = media_.find(upper(drive));
    return it == media_.end() ? DriveMedium::writable : it->second;
}

// Does nothing for a drive without a folder, so a drive made by mount_empty stays empty until
// mount gives it one.
void FileSystem::set_medium(char drive, DriveMedium medium) {
    drive = upper(drive);
    if (has_drive(drive) && !drive_folder(drive).empty()) {
        media_[drive] = medium;
    }
}

bool FileSystem::has_drive(char drive) const {
    return folders_.count(upper(drive)) != 0;
}

std::vector<char> FileSystem::drives() const {
    std::vector<char> result;
    for (const auto& [letter, folder] : folders_) {
        result.push_back(letter);
    }
    return result;
}

// The result is empty both for an unknown letter and for a drive without a disk.
fs::path FileSystem::drive_folder(char drive) const {
    auto it = folders_.find(upper(drive));
    return it == folders_.end() ? fs::path{} : it->second;
}

void FileSystem::back_to_roots() {
    for (auto& [drive, components] : current_) {
        components.clear();
    }
    current_drive_ = 'C';
}

bool FileSystem::set_current_drive(char drive) {
    if (!has_drive(drive)) {
        return false;
    }
    current_drive_ = upper(drive);
    return true;
}

// Gives the form without drive letter or leading backslash, such as SUB\DEEP. The root and an
// unknown drive both give an empty string.
std::string FileSystem::current_directory(char drive) const {
    auto it = current_.find(upper(drive));
    std::string text;
    if (it == current_.end()) {
        return text;
    }
    for (const auto& c : it->second) {
        text += (text.empty() ? "" : "\\") + c;
    }
    return text;
}

char FileSystem::drive_of(const std::string& dos_path) const {
    if (dos_path.size() >= 2 && dos_path[1] == ':') {
        return upper(dos_path[0]);
    }
    return current_drive_;
}

// Reads the folder and compares DOS names, because the host's spelling may differ from the DOS one
// and cannot be built from it. The name passed in must already be in canonical DOS form. When a
// matching link is refused, hidden tells the caller that the host name is taken even though the
// entry is not shown.
std::optional<fs::path> FileSystem::find_entry(const fs::path& folder, const fs::path& root,
                                               const std::string& canonical, bool* hidden) const {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return std::nullopt;
    }
    std::optional<fs::path> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        const auto name = dos_name_of_host_entry(it->path().filename().string());
        if (!name || *name != canonical) {
            continue;
        }
        if (it->is_symlink(ec) && !link_stays_inside(it->path(), root)) {
            if (hidden != nullptr) {
                *hidden = true;
            }
            continue;
        }
        // Two host names that differ only in case: the first in name order wins.
        if (!found || it->path() < *found) {
            found = it->path();
        }
    }
    return found;
}

// Success does not mean that the file exists. A missing directory on the way is path_not_found,
// but a missing last component comes back without an error, with exists false and the host path
// where it could be created.
ResolveResult FileSystem::resolve(const std::string& dos_path) const {
    ResolveResult result;
    std::string rest = dos_path;
    char drive = current_drive_;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = upper(rest[0]);
        rest = rest.substr(2);
    }
    auto folder_it = folders_.find(drive);
    if (folder_it == folders_.end() || folder_it->second.empty()) {
        // No such drive, or no disk in it: nothing of the host is reached.
        result.error = DosError::path_not_found;
        return result;
    }
    const fs::path& root = folder_it->second;
    std::vector<std::string> components;
    if (rest.empty() || !is_separator(rest[0])) {
        // Each drive has its own current directory: with GAMES current on D, "D:X.TXT" becomes
        // GAMES, X.TXT whatever the current drive is. The lookup with at finds an entry because
        // mounting fills both maps.
        components = current_.at(drive);
    } else {
        rest = rest.substr(1);
    }
    // Walk the current components again to be sure they still exist.
    fs::path host = root;
    // Moves host one level down, and only on success. A link is followed only after find_entry has
    // accepted it, so the walk cannot leave the drive folder.
    auto descend = [&](const std::string& name) -> bool {
        auto entry = find_entry(host, root, name);
        std::error_code ec;
        if (!entry || !fs::is_directory(*entry, ec)) {
            return false;
        }
        host = *entry;
        return true;
    };
    for (const auto& c : components) {
        if (!descend(c)) {
            result.error = DosError::path_not_found;
            return result;
        }
    }
    result.path.drive = drive;
    // Nothing is left for "C:", "\" or an empty path, which name the directory reached so far.
    if (rest.empty()) {
        result.path.components = components;
        result.path.host = host;
        result.path.exists = true;
        result.path.is_directory = true;
        return result;
    }
    // A device may be named with a colon: "CON:", "C:\\SUB\\NUL:".
    if (rest.size() > 1 && rest.back() == ':') {
        const std::size_t separator = rest.find_last_of("\\/");
        const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
        // For "C:\SUB\NUL:" the rest is "SUB\NUL:", eight characters with the separator at 3, so
        // start is 4 and the three characters NUL are tested. The colon is dropped only for a
        // device; with another name it stays for the check below.
        const auto device = canonical_dos_name(
            std::string_view(rest).substr(start, rest.size() - 1 - start), Wildcards::refused);
        if (device && is_device_name(*device)) {
            rest.pop_back();
        }
    }
    bool bad = false;
    const std::vector<std::string> parts = split_components(rest, bad);
    if (bad) {
        result.error = DosError::path_not_found;
        return result;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const auto name = canonical_dos_name(parts[i], Wildcards::refused);
        if (!name) {
            result.error = last ? DosError::file_not_found : DosError::path_not_found;
            if (last) {
                // A name DOS cannot hold cannot be created either.
                result.error = DosError::path_not_found;
            }
            return result;
        }
        if (*name == ".") {
            continue;
        }
        if (*name == "..") {
            // The parent of the root is the root.
            if (!components.empty()) {
                // Both must step back together. The host path holds a link under its own name, not
                // its target, so its parent is the DOS parent too. The test above keeps host from
                // climbing over the drive's root.
                components.pop_back();
                host = host.parent_path();
            }
            continue;
        }
        // Tested only after the directories before it were found, so a device in a missing
        // directory is path_not_found. No host entry is looked up, so a host file with the
        // device's name is not reached this way.
        if (last && is_device_name(*name)) {
            result.path.components = components;
            result.path.components.push_back(*name);
            result.path.device = name->substr(0, name->find('.'));
            result.path.exists = true;
            result.path.host = host / *name;
            return result;
        }
        if (!last) {
            if (!descend(*name)) {
                result.error = DosError::path_not_found;
                return result;
            }
            components.push_back(*name);
            continue;
        }
        components.push_back(*name);
        auto entry = find_entry(host, root, *name, &result.path.hidden);
        if (entry) {
            std::error_code ec;
            result.path.host = *entry;
            result.path.exists = true;
            result.path.is_directory = fs::is_directory(*entry, ec);
        } else {
            // A file created from this result gets the canonical DOS name as its host name.
            result.path.host = host / *name;
        }
        result.path.components = components;
        return result;
    }
    // The path ended in "." or "..": it names a directory.
    result.path.components = components;
    result.path.host = host;
    result.path.exists = true;
    result.path.is_directory = true;
    return result;
}

// Changes the directory of the drive named in the path, not the current drive. A device resolves
// as existing but is no directory, so it is refused; on failure the old directory stays.
DosError FileSystem::change_directory(const std::string& dos_path) {
    const ResolveResult r = resolve(dos_path);
    if (r.error != DosError::none || !r.path.exists || !r.path.is_directory) {
        return DosError::path_not_found;
    }
    current_[r.path.drive] = r.path.components;
    return DosError::none;
}

// Splits the pattern into a directory and a last part, resolves the first and matches the second
// against the entries. The attributes only widen the result: directories, hidden and system
// entries are added when asked for, while ordinary files are listed in any case.
DosError FileSystem::search(const std::string& pattern, std::uint8_t attributes,
                            std::vector<DirectoryEntry>& found) const {
    found.clear();
    std::size_t split = pattern.find_last_of("\\/");
    std::string directory;
    std::string last;
    if (split == std::string::npos) {
        // "D:*.TXT" splits after the colon into "D:" and "*.TXT". Without a drive the directory is
        // empty, which resolve takes as the current one.
        split = pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0;
        directory = pattern.substr(0, split);
        last = pattern.substr(split);
    } else {
        directory = pattern.substr(0, split + 1);
        last = pattern.substr(split + 1);
        if (directory.size() > 1 && directory.back() != ':' &&
            !(directory.size() == 3 && directory[1] == ':')) {
            directory.pop_back();  // "C:\SUB\" -> "C:\SUB", but keep "\" and "C:\"
        }
    }
    const ResolveResult dir = resolve(directory);
    if (dir.error != DosError::none || !dir.path.exists || !dir.path.is_directory) {
        return DosError::path_not_found;
    }
    if (last.empty()) {
        last = "*.*";
    }
    const auto wanted = canonical_dos_name(last, Wildcards::kept);
    if (!wanted) {
        return DosError::file_not_found;
    }
    const bool want_directories = (attributes & attribute::directory) != 0;
    const std::uint8_t shown_special = attributes & (attribute::hidden | attribute::system);
    std::error_code ec;
    // A size that cannot be read becomes 0 and one beyond 32 bits becomes 0xFFFFFFFF; an
    // unreadable time leaves the entry's default stamp.
    auto entry_of = [&](const std::string& name, const fs::path& host) {
        DirectoryEntry e;
        e.name = name;
        ResolvedPath p;
        p.host = host;
        p.exists = true;
        p.is_directory = fs::is_directory(host, ec);
        e.attributes = attributes_of(p);
        if (!p.is_directory) {
            const auto size = fs::file_size(host, ec);
            e.size =
                ec ? 0u : static_cast<std::uint32_t>(std::min<std::uintmax_t>(size, 0xFFFFFFFFu));
        }
        const auto t = fs::last_write_time(host, ec);
        if (!ec) {
            e.dos_time = dos_time_of(t);
            e.dos_date = dos_date_of(t);
        }
        return e;
    };
    if (want_directories && !dir.path.components.empty()) {
        for (const char* dots : {".", ".."}) {
            if (dos_name_matches(*wanted, dots)) {
                // Both dot entries take their stamp and attributes from the searched directory
                // itself, so ".." does not describe the parent.
                found.push_back(entry_of(dots, dir.path.host));
            }
        }
    }
    std::vector<DirectoryEntry> entries;
    const fs::path root = drive_folder(dir.path.drive);
    fs::directory_iterator it(dir.path.host, ec);
    // entry_of writes to the same ec, but increment sets it afresh before the loop tests it, so
    // one unreadable entry does not end the listing.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const auto name = dos_name_of_host_entry(it->path().filename().string());
        if (!name || !dos_name_matches(*wanted, *name)) {
            continue;
        }
        // Asks for the entry that resolve would pick for this name, so a listing and a later open
        // agree. With A.TXT and a.txt on the host only A.TXT is listed. Every match reads the
        // folder again.
        if (find_entry(dir.path.host, root, *name) != it->path()) {
            continue;  // a link out of the drive, or a second host name for it
        }
        DirectoryEntry e = entry_of(*name, it->path());
        if ((e.attributes & attribute::directory) && !want_directories) {
            continue;
        }
        // Every special attribute of the entry must be asked for: one that is both hidden and
        // system stays out when only hidden is requested.
        if ((e.attributes & (attribute::hidden | attribute::system)) & ~shown_special) {
            continue;
        }
        entries.push_back(e);
    }
    // The host lists entries in no promised order. The dot entries are already in found, so they
    // stay in front of the sorted names.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    found.insert(found.end(), entries.begin(), entries.end());
    return found.empty() ? DosError::no_more_files : DosError::none;
}

// A file without stored attributes counts as archive. The key must be formed exactly as in
// set_attributes, forget_attributes and move_attributes, or the stored value is not found.
std::uint8_t FileSystem::attributes_of(const ResolvedPath& path) const {
    std::error_code ec;
    const auto key = path.host.lexically_normal().string();
    auto it = attributes_.find(key);
    if (path.is_directory) {
        return static_cast<std::uint8_t>(attribute::directory |
                                         (it == attributes_.end() ? 0 : it->second));
    }
    std::uint8_t a = it == attributes_.end() ? attribute::archive : it->second;
    const auto perms = fs::status(path.host, ec).permissions();
    // A file the host's owner may not write is read-only for DOS too, whatever was stored.
    if (!ec && (perms & fs::perms::owner_write) == fs::perms::none) {
        a |= attribute::read_only;
    }
    return a;
}

bool FileSystem::is_read_only(const ResolvedPath& path) const {
    return !path.is_directory && (attributes_of(path) & attribute::read_only) != 0;
}

DosError FileSystem::set_attributes(const ResolvedPath& path, std::uint8_t attributes) {
    if (!path.exists) {
        return DosError::file_not_found;
    }
    if (attributes & (attribute::directory | attribute::volume)) {
        return DosError::access_denied;
    }
    attributes_[path.host.lexically_normal().string()] = attributes;
    // Setting read-only is only remembered here and leaves the host file alone. Clearing it has to
    // restore the host's write permission, or attributes_of would go on reporting read-only.
    if (!(attributes & attribute::read_only) && !path.is_directory) {
        std::error_code ec;
        fs::permissions(path.host, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return DosError::none;
}

// Without this a new file at the same path would take over the attributes of the deleted one.
void FileSystem::forget_attributes(const fs::path& host) {
    attributes_.erase(host.lexically_normal().string());
}

void FileSystem::move_attributes(const fs::path& from, const fs::path& to) {
    auto it = attributes_.find(from.lexically_normal().string());
    if (it == attributes_.end()) {
        return;
    }
    // The value is copied first because erase invalidates the iterator. Erasing before storing
    // also keeps the entry when both paths have the same key.
    const std::uint8_t a = it->second;
    attributes_.erase(it);
    attributes_[to.lexically_normal().string()] = a;
}

// Adds up plain file sizes without rounding to clusters. Links are left out, and each call walks
// the whole drive folder.
std::uint64_t FileSystem::used_bytes(char drive) const {
    std::uint64_t used = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(drive_folder(drive), ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // An entry whose size cannot be read (gone meanwhile, a path too
        // long for the host) counts for nothing rather than for 2^64 - 1.
        std::error_code entry_error;
        if (it->is_regular_file(entry_error) && !it->is_symlink(entry_error)) {
            const std::uintmax_t size = it->file_size(entry_error);
            if (!entry_error) {
                used += size;
            }
        }
    }
    return used;
}

// A drive marked full comes first, then a set capacity, and only then the host's real free space.
// A capacity of 0 means that none is set.
std::uint64_t FileSystem::free_bytes(char drive) const {
    if (full_.count(drive) != 0) {
        return 0;
    }
    if (capacity_bytes_ != 0) {
        const std::uint64_t used = used_bytes(drive);
        // The comparison keeps the unsigned subtraction from wrapping: 1200 bytes used of 1000
        // gives 0, not a huge number.
        return used >= capacity_bytes_ ? 0 : capacity_bytes_ - used;
    }
    std::error_code ec;
    const auto space = fs::space(drive_folder(drive), ec);
    return ec ? 0 : space.available;
}

std::uint64_t FileSystem::total_bytes(char drive) const {
    if (full_.count(drive) != 0) {
        // Whole sectors, at least one, so that the disk has a cluster.
        constexpr std::uint64_t sector = 512;
        // 1000 bytes used become (1000 + 511) / 512 * 512 = 1024; an empty drive would give 0 and
        // is raised to 512.
        return std::max<std::uint64_t>(sector, (used_bytes(drive) + sector - 1) / sector * sector);
    }
    if (capacity_bytes_ != 0) {
        return capacity_bytes_;
    }
    std::error_code ec;
    const auto space = fs::space(drive_folder(drive), ec);
    return ec ? 0 : space.capacity;
}

namespace {
// The file clock may count from another epoch and in finer units than the system clock, hence the
// conversion and the cast. The result is local time, as DOS stamps carry no time zone.
std::tm local_time_of(fs::file_time_type t) {
    const auto system = std::chrono::file_clock::to_sys(t);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
    std::tm out{};
    localtime_r(&seconds, &out);
    return out;
}
}  // namespace

std::uint16_t dos_date_of(fs::file_time_type t) {
    const std::tm tm = local_time_of(t);
    // Seven bits hold the year as 0 to 127 from 1980, so years outside are clamped while month and
    // day stay. 15 March 2024 packs as 44 << 9 | 3 << 5 | 15 = 0x586F.
    const int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
    return static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// Five bits are left for the seconds, so they are kept in steps of two and an odd second is lost:
// 13:45:31 packs as 13 << 11 | 45 << 5 | 15 = 0x6DAF, which reads back as 13:45:30.
std::uint16_t dos_time_of(fs::file_time_type t) {
    const std::tm tm = local_time_of(t);
    return static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

}  // namespace pc
