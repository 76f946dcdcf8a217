// DOS path services: delete, rename, attributes, directories, free space
// and directory searches.

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>

#include "pc/dos/file_services.h"
#include "pc/dos/host_files.h"
#include "platform/search_block.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

// A program can drop a search without reading it to the end, so the number of result lists held at
// once is bounded.
constexpr std::size_t max_searches = 64;

}  // namespace

// 0 means the current drive and 1 is A, so 3 gives 'C'. The letter is not checked here; the
// callers ask has_drive() about it.
char FileServices::drive_of_number(std::uint8_t drive_number) const {
    return drive_number == 0 ? files_.current_drive() : static_cast<char>('A' + drive_number - 1);
}

DosResult<> FileServices::remove(const std::string& path) {
    const ResolveResult r = files_.resolve(path);
    if (r.error != DosError::none) {
        return r.error;
    }
    if (!r.path.exists) {
        return DosError::file_not_found;
    }
    // These cases are refused before the host is touched: on its own, unlink() goes by the
    // permissions of the folder, not by those of the file.
    if (r.path.device || r.path.is_directory || files_.is_read_only(r.path)) {
        return DosError::access_denied;
    }
    const KeepFolderTime folder_time(r.path.host);
    if (::unlink(r.path.host.c_str()) != 0) {
        return error_of_errno(errno);
    }
    // Comes after the unlink has worked, so a failed delete leaves the stored attributes as they
    // were.
    files_.forget_attributes(r.path.host);
    return done;
}

DosResult<> FileServices::rename(const std::string& from_path, const std::string& to_path) {
    const ResolveResult from = files_.resolve(from_path);
    const ResolveResult to = files_.resolve(to_path);
    if (from.error != DosError::none) {
        return from.error;
    }
    if (to.error != DosError::none) {
        return to.error;
    }
    if (!from.path.exists) {
        return DosError::file_not_found;
    }
    if (from.path.drive != to.path.drive) {
        return DosError::not_same_device;
    }
    // A host rename silently replaces a file that already has the new name, so a taken target must
    // be refused here.
    if (to.path.exists || to.path.hidden || from.path.device || to.path.device ||
        files_.is_read_only(from.path)) {
        return DosError::access_denied;
    }
    const KeepFolderTime from_folder_time(from.path.host);
    const KeepFolderTime to_folder_time(to.path.host);
    // With an error code passed in, the rename reports a host failure through it instead of
    // throwing.
    std::error_code ec;
    fs::rename(from.path.host, to.path.host, ec);
    if (ec) {
        return error_of_errno(ec.value());
    }
    files_.move_attributes(from.path.host, to.path.host);
    return done;
}

DosResult<std::uint8_t> FileServices::attributes(const std::string& path) {
    const ResolveResult r = files_.resolve(path);
    if (r.error != DosError::none) {
        return r.error;
    }
    if (!r.path.exists || r.path.device) {
        return DosError::file_not_found;
    }
    return files_.attributes_of(r.path);
}

DosResult<> FileServices::set_attributes(const std::string& path, std::uint8_t attributes) {
    const ResolveResult r = files_.resolve(path);
    if (r.error != DosError::none) {
        return r.error;
    }
    if (!r.path.exists || r.path.device) {
        return DosError::file_not_found;
    }
    // A directory's attributes can be read through attributes(), but setting them is refused.
    if (r.path.is_directory) {
        return DosError::access_denied;
    }
    return files_.set_attributes(r.path, attributes);
}

DosResult<> FileServices::make_directory(const std::string& path) {
    const ResolveResult r = files_.resolve(path);
    if (r.error != DosError::none) {
        return r.error;
    }
    // A path without components is the root of the drive, which cannot be made.
    if (r.path.exists || r.path.device || r.path.components.empty()) {
        return DosError::access_denied;
    }
    const KeepFolderTime folder_time(r.path.host);
    if (::mkdir(r.path.host.c_str(), 0755) != 0) {
        // ENOENT from mkdir() means that a parent folder is missing, so it is reported as a bad
        // path without going through the general mapping.
        return errno == ENOENT ? DosError::path_not_found : error_of_errno(errno);
    }
    set_host_time(r.path.host, host_.date_time_now());
    return done;
}

DosResult<> FileServices::remove_directory(const std::string& path) {
    const ResolveResult r = files_.resolve(path);
    if (r.error != DosError::none) {
        return r.error;
    }
    if (!r.path.exists || !r.path.is_directory || r.path.device) {
        return DosError::path_not_found;
    }
    if (r.path.components.empty()) {
        return DosError::access_denied;
    }
    // The components are joined into the form current_directory() uses, such as WORK\SUB, so that
    // the two can be compared as text.
    const std::string current = files_.current_directory(r.path.drive);
    std::string named;
    for (const auto& part : r.path.components) {
        named += (named.empty() ? "" : "\\") + part;
    }
    // Refuses the current directory and every directory above it. With WORK\SUB current, removing
    // WORK matches the prefix "WORK\"; the added backslash keeps a current directory WORKS from
    // matching WORK.
    if (current == named || current.rfind(named + "\\", 0) == 0) {
        return DosError::remove_current_directory;
    }
    const KeepFolderTime folder_time(r.path.host);
    if (::rmdir(r.path.host.c_str()) != 0) {
        return error_of_errno(errno);
    }
    return done;
}

DosResult<std::string> FileServices::current_directory(std::uint8_t drive_number) const {
    const char drive = drive_of_number(drive_number);
    if (!files_.has_drive(drive)) {
        return DosError::invalid_drive;
    }
    return files_.current_directory(drive);
}

std::optional<DiskSpace> FileServices::disk_space(std::uint8_t drive_number) const {
    const char drive = drive_of_number(drive_number);
    if (!files_.has_drive(drive)) {
        return std::nullopt;
    }
    // As a DOS 5 drive can be at most: 16-bit FAT, 65524 clusters of 64
    // sectors. A larger host folder shows as that, as DOS 5 shows a drive
    // it cannot hold whole.
    constexpr std::uint64_t most_clusters = 65524;
    constexpr std::uint64_t most_sectors_per_cluster = 64;
    constexpr std::uint64_t sector = 512;
    const std::uint64_t free = files_.free_bytes(drive);
    const std::uint64_t total = files_.total_bytes(drive);
    // Doubles the cluster until the drive fits the cluster limit or the cluster reaches its
    // largest size. 1 GiB is 2097152 sectors: at 32 sectors a cluster that is still 65536
    // clusters, just over the limit, so it ends at 64 sectors and 32768 clusters.
    std::uint64_t sectors_per_cluster = 1;
    while (total / (sector * sectors_per_cluster) > most_clusters &&
           sectors_per_cluster < most_sectors_per_cluster) {
        sectors_per_cluster *= 2;
    }
    const std::uint64_t cluster = sector * sectors_per_cluster;
    // The counts are capped before they are narrowed to 16 bits; without that, 65536 clusters
    // would turn into 0. Both use the same cluster size, and a part of a cluster is dropped.
    return DiskSpace{
        .sectors_per_cluster = static_cast<std::uint16_t>(sectors_per_cluster),
        .free_clusters = static_cast<std::uint16_t>(std::min(free / cluster, most_clusters)),
        .bytes_per_sector = static_cast<std::uint16_t>(sector),
        .total_clusters = static_cast<std::uint16_t>(std::min(total / cluster, most_clusters)),
    };
}

// Runs the whole search at once and keeps the result list under an id. The caller's block holds
// just that id and the index of the next entry, which is all find_next() needs to go on.
DosResult<> FileServices::find_first(platform::FarPointer block, const std::string& pattern,
                                     std::uint8_t attributes) {
    std::vector<DirectoryEntry> found;
    const DosError e = files_.search(pattern, attributes, found);
    if (e != DosError::none) {
        return e;
    }
    // Ids count up through 65535 and then go on from 1, leaving out 0.
    const std::uint16_t id = next_search_++;
    if (next_search_ == 0) {
        next_search_ = 1;
    }
    // One older list makes room for the new one. A program still reading the dropped search is
    // told that there are no more files.
    if (searches_.size() >= max_searches) {
        searches_.erase(searches_.begin());
    }
    searches_[id] = std::move(found);
    memory_.write8(block.plus(platform::search_block::drive),
                   static_cast<std::uint8_t>(files_.current_drive() - 'A' + 1));
    memory_.write16(block.plus(platform::search_block::search_id), id);
    return fill_search_block(block, id, 0);
}

// The position comes from the block in the PC's memory, so several searches can run side by side,
// each with its own block.
DosResult<> FileServices::find_next(platform::FarPointer block) {
    return fill_search_block(block, memory_.read16(block.plus(platform::search_block::search_id)),
                             memory_.read16(block.plus(platform::search_block::next_index)));
}

DosResult<> FileServices::fill_search_block(platform::FarPointer block, std::uint16_t id,
                                            std::uint16_t next) {
    auto it = searches_.find(id);
    // Covers a search that is unknown or dropped, one that found nothing and one read to its end.
    // A finished list is freed here, so asking again gives the same answer through the unknown id.
    if (it == searches_.end() || next >= it->second.size()) {
        if (it != searches_.end()) {
            searches_.erase(it);
        }
        return DosError::no_more_files;
    }
    const DirectoryEntry& e = it->second[next];
    // Stored before the entry is handed out, so the next call goes on with the entry after this
    // one.
    memory_.write16(block.plus(platform::search_block::next_index),
                    static_cast<std::uint16_t>(next + 1));
    memory_.write8(block.plus(platform::search_block::attribute), e.attributes);
    memory_.write16(block.plus(platform::search_block::time), e.dos_time);
    memory_.write16(block.plus(platform::search_block::date), e.dos_date);
    // The size goes out as two words, low word first: 0x00012345 is written as 0x2345 and then
    // 0x0001.
    memory_.write16(block.plus(platform::search_block::size), static_cast<std::uint16_t>(e.size));
    memory_.write16(block.plus(platform::search_block::size + 2),
                    static_cast<std::uint16_t>(e.size >> 16));
    // The rest of the field is filled with zeros; otherwise A.C written after README.TXT would
    // keep the tail of the longer name.
    for (std::size_t i = 0; i < platform::search_block::name_length; ++i) {
        memory_.write8(block.plus(static_cast<std::uint16_t>(platform::search_block::name + i)),
                       i < e.name.size() ? static_cast<std::uint8_t>(e.name[i]) : 0);
    }
    return done;
}

}  // namespace pc
