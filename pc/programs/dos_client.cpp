/*
 * Turns C++ calls into DOS function requests and DOS answers back into typed results. Every
 * request leaves through call(), which sets the function number in AX and hands the registers to
 * the program context. Paths, file data and search results travel through fixed areas of the
 * program's own segment, so a later request that uses the same area overwrites what an earlier one
 * left there. Failure is read from the carry flag.
 */
#include "pc/programs/dos_client.h"

#include "platform/search_block.h"

namespace pc {

namespace {

template <typename T>
DosResult<T> result_of(const platform::Registers& r, T value) {
    // AX has two meanings: with carry set it is an error code, so the value the caller already
    // took from the registers is dropped.
    if (r.carry()) {
        return error_of(r);
    }
    return value;
}

DosResult<> status_of(const platform::Registers& r) {
    return error_of(r);
}

// For functions that count drives from 1, where 0 means the default drive: 'A' gives 1, 'C' gives
// 3. Expects a capital letter.
std::uint8_t drive_number(char drive) {
    return static_cast<std::uint8_t>(drive - 'A' + 1);
}

}  // namespace

DosError error_of(const platform::Registers& result) {
    return result.carry() ? static_cast<DosError>(result.ax) : DosError::none;
}

platform::Registers DosClient::call(std::uint16_t ax, platform::Registers r) {
    r.ax = ax;
    return context_.dos(r);
}

// Shared by the functions that take one path at DS:DX. The path is cut to 127 characters before it
// goes into path_a, and cx carries an extra argument such as the search attributes of find_first.
platform::Registers DosClient::path_call(std::uint16_t ax, const std::string& path,
                                         std::uint16_t cx) {
    context_.put_string(ProgramContext::path_a, path.substr(0, 127));
    platform::Registers r;
    r.cx = cx;
    r.ds = context_.own_segment();
    r.dx = ProgramContext::path_a;
    return call(ax, r);
}

char DosClient::current_drive() {
    return static_cast<char>('A' + call(0x1900).al());
}

// Function 0Eh does not report a bad drive through carry, so success is judged by asking for the
// current drive afterwards. Drives count from 0 here: 'C' is 2.
bool DosClient::select_drive(char drive) {
    platform::Registers r;
    r.dx = static_cast<std::uint16_t>(drive - 'A');
    call(0x0E00, r);
    return current_drive() == drive;
}

DosResult<std::string> DosClient::current_directory(char drive) {
    platform::Registers r;
    r.dx = drive_number(drive);
    r.ds = context_.own_segment();
    r.si = ProgramContext::path_b;
    const platform::Registers result = call(0x4700, r);
    // DOS gives the path without drive or leading backslash, so both are put in front: "DOS\BIN"
    // on C becomes "C:\DOS\BIN", and the empty answer for the root becomes "C:\".
    return result_of(
        result, std::string{drive, ':', '\\'} + context_.get_string(ProgramContext::path_b, 64));
}

DosResult<> DosClient::change_directory(const std::string& path) {
    return status_of(path_call(0x3B00, path));
}

DosResult<> DosClient::make_directory(const std::string& path) {
    return status_of(path_call(0x3900, path));
}

DosResult<> DosClient::remove_directory(const std::string& path) {
    return status_of(path_call(0x3A00, path));
}

std::uint64_t DosClient::free_bytes(char drive) {
    platform::Registers r;
    r.dx = drive_number(drive);
    const platform::Registers s = call(0x3600, r);
    // Sectors per cluster times free clusters times bytes per sector, widened first so the product
    // is computed in 64 bits: 8 * 20000 * 512 = 81,920,000.
    return static_cast<std::uint64_t>(s.ax) * s.bx * s.cx;
}

DosResult<std::uint16_t> DosClient::open(const std::string& path, std::uint8_t access) {
    const platform::Registers r = path_call(static_cast<std::uint16_t>(0x3D00 | access), path);
    return result_of(r, r.ax);
}

DosResult<std::uint16_t> DosClient::create(const std::string& path) {
    const platform::Registers r = path_call(0x3C00, path);
    return result_of(r, r.ax);
}

DosResult<> DosClient::close(std::uint16_t handle) {
    platform::Registers r;
    r.bx = handle;
    return status_of(call(0x3E00, r));
}

DosResult<std::uint16_t> DosClient::read(std::uint16_t handle, std::uint16_t count) {
    return transfer(0x3F00, handle, count);
}

DosResult<std::uint16_t> DosClient::write(std::uint16_t handle, std::uint16_t count) {
    return transfer(0x4000, handle, count);
}

// Data passes through io_buffer: fill it before a write, take the data out after a read before the
// next transfer. The result is the count really moved; a read gives 0 at end of file, and a write
// to a full disk can give less than asked without an error.
DosResult<std::uint16_t> DosClient::transfer(std::uint16_t ax, std::uint16_t handle,
                                             std::uint16_t count) {
    platform::Registers r;
    r.bx = handle;
    r.cx = count;
    r.ds = context_.own_segment();
    r.dx = ProgramContext::io_buffer;
    const platform::Registers result = call(ax, r);
    return result_of(result, result.ax);
}

DosResult<std::uint32_t> DosClient::seek(std::uint16_t handle, SeekOrigin origin,
                                         std::int32_t distance) {
    platform::Registers r;
    r.bx = handle;
    // The signed distance is split into CX:DX, so -2 goes out as FFFF:FFFE. The new position comes
    // back in DX:AX, which makes a seek of 0 from the end yield the file size.
    r.cx = static_cast<std::uint16_t>(static_cast<std::uint32_t>(distance) >> 16);
    r.dx = static_cast<std::uint16_t>(distance);
    const platform::Registers result =
        call(static_cast<std::uint16_t>(0x4200 | static_cast<std::uint8_t>(origin)), r);
    return result_of(result, static_cast<std::uint32_t>(result.dx) << 16 | result.ax);
}

DosResult<std::uint16_t> DosClient::duplicate(std::uint16_t handle) {
    platform::Registers r;
    r.bx = handle;
    const platform::Registers result = call(0x4500, r);
    return result_of(result, result.ax);
}

DosResult<std::uint16_t> DosClient::memory_setting(std::uint8_t subfunction, std::uint16_t value) {
    platform::Registers r;
    r.bx = value;
    const platform::Registers result = call(platform::make_word(0x58, subfunction), r);
    return result_of(result, result.ax);
}

// DOS closes whatever target referred to before pointing it at handle's file, so a caller who
// wants the old target back must duplicate() it first.
DosResult<> DosClient::force_duplicate(std::uint16_t handle, std::uint16_t target) {
    platform::Registers r;
    r.bx = handle;
    r.cx = target;
    return status_of(call(0x4600, r));
}

DosResult<FileStamp> DosClient::file_stamp(std::uint16_t handle) {
    platform::Registers r;
    r.bx = handle;
    const platform::Registers result = call(0x5700, r);
    return result_of(result, FileStamp{result.cx, result.dx});
}

DosResult<> DosClient::set_file_stamp(std::uint16_t handle, FileStamp stamp) {
    platform::Registers r;
    r.bx = handle;
    r.cx = stamp.time;
    r.dx = stamp.date;
    return status_of(call(0x5701, r));
}

DosResult<std::uint8_t> DosClient::attributes(const std::string& path) {
    const platform::Registers r = path_call(0x4300, path);
    return result_of(r, static_cast<std::uint8_t>(r.cx));
}

// A path whose attributes cannot be read also gives false, so false does not prove that a file is
// there.
bool DosClient::is_directory(const std::string& path) {
    const DosResult<std::uint8_t> a = attributes(path);
    return a.ok() && (a.value() & attribute::directory) != 0;
}

DosResult<> DosClient::remove(const std::string& path) {
    return status_of(path_call(0x4100, path));
}

// DOS needs both names at once, the new one at ES:DI, hence the second path area.
DosResult<> DosClient::rename(const std::string& from, const std::string& to) {
    context_.put_string(ProgramContext::path_b, to);
    context_.put_string(ProgramContext::path_a, from);
    platform::Registers r;
    r.ds = context_.own_segment();
    r.dx = ProgramContext::path_a;
    r.es = context_.own_segment();
    r.di = ProgramContext::path_b;
    return status_of(call(0x5600, r));
}

DosResult<FoundEntry> DosClient::find_first(const std::string& pattern, std::uint8_t attributes) {
    return found(path_call(0x4E00, pattern, attributes));
}

// Passes no pattern: DOS continues from the state find_first left in the transfer area, which must
// stay unchanged between the calls.
DosResult<FoundEntry> DosClient::find_next() {
    return found(call(0x4F00));
}

// Reads the entry from search_block, so set_transfer_area must have pointed DOS there before the
// search began.
DosResult<FoundEntry> DosClient::found(const platform::Registers& result) const {
    if (result.carry()) {
        return error_of(result);
    }
    const Memory& m = context_.machine().memory;
    const platform::FarPointer block =
        platform::FarPointer::at(context_.own_segment(), ProgramContext::search_block);
    FoundEntry entry;
    entry.name = context_.get_string(ProgramContext::search_block + platform::search_block::name,
                                     platform::search_block::name_length);
    entry.attributes = m.read8(block.plus(platform::search_block::attribute));
    entry.time = m.read16(block.plus(platform::search_block::time));
    entry.date = m.read16(block.plus(platform::search_block::date));
    // The size is stored low word first: words 86A0h and 0001h make 100,000.
    entry.size = m.read16(block.plus(platform::search_block::size)) |
                 static_cast<std::uint32_t>(m.read16(block.plus(platform::search_block::size + 2)))
                     << 16;
    return entry;
}

void DosClient::set_transfer_area(std::uint16_t offset) {
    platform::Registers r;
    r.ds = context_.own_segment();
    r.dx = offset;
    call(0x1A00, r);
}

// The parameter block at this offset in the own segment must be filled in beforehand. With AL 0
// DOS loads and runs the program.
DosResult<> DosClient::execute(const std::string& path, std::uint16_t block) {
    context_.put_string(ProgramContext::path_a, path.substr(0, 127));
    platform::Registers r;
    r.ds = context_.own_segment();
    r.dx = ProgramContext::path_a;
    r.es = context_.own_segment();
    r.bx = block;
    return status_of(call(0x4B00, r));
}

// Meant to be asked once after execute, since DOS hands the code out a single time. AH, which
// tells how the program ended, is dropped.
std::uint8_t DosClient::return_code() {
    return call(0x4D00).al();
}

DosVersion DosClient::version() {
    const platform::Registers v = call(0x3000);
    return {v.al(), v.ah()};
}

}  // namespace pc
