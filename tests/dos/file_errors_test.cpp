// The DOS error codes of the file functions, and the short write of a full
// drive, as one table: each case prepares the drive, makes one call and
// checks carry and AX.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// The cases name their fields with designated initializers, which must follow the order of
// declaration here; a field left out takes its default.
struct FileCase {
    const char* name;
    std::function<void(TemporaryFolder&)> prepare = {};  // nothing to lay out when empty
    std::function<platform::Registers(ProgramContext&)> call;
    bool carry;
    // With carry set this is the DOS error code; for a write that succeeds it is the number of
    // bytes written.
    std::uint16_t ax;
    // Bytes the drive can hold, handed to the configuration. A value other than zero also makes
    // the test compare AX when carry is clear.
    std::uint64_t capacity = 0;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of a
// dump of its bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// Returns all registers, since a short write shows only in AX while carry stays clear. The data is
// whatever io_buffer holds at the time.
platform::Registers write_bytes(ProgramContext& c, std::uint16_t handle, std::uint16_t count) {
    platform::Registers r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    r.ds = c.own_segment();
    r.dx = ProgramContext::io_buffer;
    return c.dos(r);
}

// Function 4301h sets the attributes from CX, where bit 0 is read-only. It goes through DOS
// because the attribute belongs to the machine, so preparing the host folder could not set it.
platform::Registers set_read_only(ProgramContext& c, const std::string& path) {
    return path_call(c, 0x4301, path, 0x01);
}

// The codes that recur are 2 for a missing file, 3 for a missing path and 5 for access denied. A
// missing last name gives 2, while a missing folder or drive before it gives 3.
const FileCase file_cases[] = {
    {.name = "OpenMissingFile",
     .call = [](ProgramContext& c) { return path_call(c, 0x3D00, "NOFILE.TXT"); },
     .carry = true,
     .ax = 2},
    {.name = "OpenInMissingDirectory",
     .call = [](ProgramContext& c) { return path_call(c, 0x3D00, "NODIR\\A.TXT"); },
     .carry = true,
     .ax = 3},
    {.name = "CreateInMissingDirectory",
     .call = [](ProgramContext& c) { return path_call(c, 0x3C00, "NODIR\\A.TXT"); },
     .carry = true,
     .ax = 3},
    {.name = "OpenUnknownDrive",
     .call = [](ProgramContext& c) { return path_call(c, 0x3D00, "Q:\\A.TXT"); },
     .carry = true,
     .ax = 3},
    {.name = "OpenDirectory",
     .prepare = [](TemporaryFolder& f) { std::filesystem::create_directory(f.path() / "SUB"); },
     .call = [](ProgramContext& c) { return path_call(c, 0x3D00, "SUB"); },
     .carry = true,
     .ax = 5},
    {.name = "CreateOverDirectory",
     .prepare = [](TemporaryFolder& f) { std::filesystem::create_directory(f.path() / "SUB"); },
     .call = [](ProgramContext& c) { return path_call(c, 0x3C00, "SUB"); },
     .carry = true,
     .ax = 5},
    {.name = "CreateOverReadOnlyFile",
     .prepare = [](TemporaryFolder& f) { f.write("RO.TXT", "x"); },
     .call =
         [](ProgramContext& c) {
             set_read_only(c, "RO.TXT");
             // Creating an existing file would empty it, so the read-only attribute has to stop
             // this call as it stops an open for writing.
             return path_call(c, 0x3C00, "RO.TXT");
         },
     .carry = true,
     .ax = 5},
    {.name = "OpenReadOnlyFileForWriting",
     .prepare = [](TemporaryFolder& f) { f.write("RO.TXT", "x"); },
     .call =
         [](ProgramContext& c) {
             // The attribute is set under the lower-case name and met under the upper-case one, so
             // it must be kept without regard to case.
             set_read_only(c, "ro.txt");
             return path_call(c, 0x3D01, "RO.TXT");
         },
     .carry = true,
     .ax = 5},
    {.name = "OpenReadOnlyFileForReading",
     .prepare = [](TemporaryFolder& f) { f.write("RO.TXT", "x"); },
     .call =
         [](ProgramContext& c) {
             set_read_only(c, "RO.TXT");
             // Success returns a handle in AX, and that number is not compared: carry is clear and
             // the case sets no capacity.
             return path_call(c, 0x3D00, "RO.TXT");
         },
     .carry = false,
     .ax = 5},
    {.name = "DeleteReadOnlyFile",
     .prepare = [](TemporaryFolder& f) { f.write("RO.TXT", "x"); },
     .call =
         [](ProgramContext& c) {
             set_read_only(c, "RO.TXT");
             return path_call(c, 0x4100, "RO.TXT");
         },
     .carry = true,
     .ax = 5},
    {.name = "DeleteMissingFile",
     .call = [](ProgramContext& c) { return path_call(c, 0x4100, "NOFILE"); },
     .carry = true,
     .ax = 2},
    {.name = "DeleteDirectory",
     .prepare = [](TemporaryFolder& f) { std::filesystem::create_directory(f.path() / "SUB"); },
     .call = [](ProgramContext& c) { return path_call(c, 0x4100, "SUB"); },
     .carry = true,
     .ax = 5},
    {.name = "NoHandleLeft",
     .prepare = [](TemporaryFolder& f) { f.write("A.TXT", "x"); },
     .call =
         [](ProgramContext& c) {
             // 20 handles, five of them standard: the 16th open fails.
             platform::Registers r;
             // The first fifteen opens take the free slots 5 to 19. Each turn overwrites `r`, so
             // the answer judged is that of the sixteenth.
             for (int i = 0; i < 16; ++i) {
                 r = path_call(c, 0x3D00, "A.TXT");
             }
             return r;
         },
     .carry = true,
     .ax = 4},
    {.name = "InvalidAccessMode",
     .prepare = [](TemporaryFolder& f) { f.write("A.TXT", "x"); },
     .call = [](ProgramContext& c) { return path_call(c, 0x3D07, "A.TXT"); },
     .carry = true,
     .ax = 12},
    {.name = "CloseBadHandle",
     .call =
         [](ProgramContext& c) {
             platform::Registers r;
             r.ax = 0x3E00;
             // 17 lies inside the table of 20 handles but was not opened, so the error comes from
             // a closed slot and not from a number out of range.
             r.bx = 17;
             return c.dos(r);
         },
     .carry = true,
     .ax = 6},
    {.name = "WriteToReadHandle",
     .prepare = [](TemporaryFolder& f) { f.write("A.TXT", "x"); },
     .call = [](ProgramContext& c) { return write_bytes(c, path_call(c, 0x3D00, "A.TXT").ax, 10); },
     .carry = true,
     .ax = 5},
    {.name = "MakeExistingDirectory",
     .prepare = [](TemporaryFolder& f) { std::filesystem::create_directory(f.path() / "SUB"); },
     .call = [](ProgramContext& c) { return path_call(c, 0x3900, "SUB"); },
     .carry = true,
     .ax = 5},
    {.name = "RemoveNonEmptyDirectory",
     .prepare = [](TemporaryFolder& f) { f.write("SUB/A.TXT", "x"); },
     .call = [](ProgramContext& c) { return path_call(c, 0x3A00, "SUB"); },
     .carry = true,
     .ax = 5},
    {.name = "RemoveMissingDirectory",
     .call = [](ProgramContext& c) { return path_call(c, 0x3A00, "SUB"); },
     .carry = true,
     .ax = 3},
    {.name = "ChangeToMissingDirectory",
     .call = [](ProgramContext& c) { return path_call(c, 0x3B00, "SUB"); },
     .carry = true,
     .ax = 3},
    {.name = "RenameOntoExistingFile",
     .prepare =
         [](TemporaryFolder& f) {
             // Both files must exist: without A.TXT the rename would fail for want of a source,
             // and without B.TXT nothing would stand in its way.
             f.write("A.TXT", "a");
             f.write("B.TXT", "b");
         },
     .call =
         [](ProgramContext& c) {
             c.put_string(ProgramContext::path_b, "B.TXT");
             c.put_string(ProgramContext::path_a, "A.TXT");
             platform::Registers r;
             r.ax = 0x5600;
             r.ds = r.es = c.own_segment();
             r.dx = ProgramContext::path_a;
             r.di = ProgramContext::path_b;
             return c.dos(r);
         },
     .carry = true,
     .ax = 5},
    {.name = "WriteWithRoom",
     .call =
         [](ProgramContext& c) { return write_bytes(c, path_call(c, 0x3C00, "OUT.BIN").ax, 900); },
     .carry = false,
     .ax = 900,
     .capacity = 1000},
    {.name = "ShortWriteOnFullDrive",
     .prepare = [](TemporaryFolder& f) { f.write("OLD.BIN", std::string(300, 'o')); },
     .call =
         [](ProgramContext& c) { return write_bytes(c, path_call(c, 0x3C00, "OUT.BIN").ax, 900); },
     .carry = false,
     .ax = 700,
     .capacity = 1000},
    {.name = "RewriteInPlaceNeedsNoRoom",
     .prepare = [](TemporaryFolder& f) { f.write("OUT.BIN", std::string(1000, 'o')); },
     .call =
         [](ProgramContext& c) { return write_bytes(c, path_call(c, 0x3D01, "OUT.BIN").ax, 1000); },
     .carry = false,
     .ax = 1000,
     .capacity = 1000},
    {.name = "WritePastTheEndOfAFullDrive",
     .call =
         [](ProgramContext& c) {
             const std::uint16_t h = path_call(c, 0x3C00, "OUT.BIN").ax;
             platform::Registers seek;
             // Function 4200h seeks from the start of the file with CX as the high word of the
             // offset, so CX = 1 means 65536.
             seek.ax = 0x4200;
             seek.bx = h;
             seek.cx = 0x0001;  // 64 KiB on: the gap alone is more than the drive holds
             c.dos(seek);
             // The 65536 bytes before the new position would need room too, and the drive holds
             // 1000. DOS reports this as a write of zero bytes with carry clear, not as an error.
             return write_bytes(c, h, 100);
         },
     .carry = false,
     .ax = 0,
     .capacity = 1000},
};

class FileErrors : public ::testing::TestWithParam<FileCase> {};

// The folder is laid out before the PC is built on it, and the case's single judged call then runs
// inside a program.
TEST_P(FileErrors, CarryAndCode) {
    const FileCase& fc = GetParam();
    TemporaryFolder c;
    // Calling an empty std::function throws, so cases without a `prepare` are skipped here.
    if (fc.prepare) {
        fc.prepare(c);
    }
    VirtualPcConfig config = config_on(c);
    // Files already in the folder count against this. In ShortWriteOnFullDrive, 1000 less the 300
    // bytes of OLD.BIN leaves 700 of the 900 asked for. In RewriteInPlaceNeedsNoRoom the file
    // fills all 1000, yet rewriting it adds nothing and the write is complete.
    config.drive_capacity_bytes = fc.capacity;
    VirtualPc pc(config);
    platform::Registers result;
    run_in_program(pc, [&](ProgramContext& context) { result = fc.call(context); });
    EXPECT_EQ(result.carry(), fc.carry);
    // AX is compared where it has a fixed meaning, as an error code or a byte count; for an open
    // that succeeds only carry is judged.
    if (fc.carry || fc.name == std::string("WriteWithRoom") || fc.capacity != 0) {
        EXPECT_EQ(result.ax, fc.ax);
    }
}

INSTANTIATE_TEST_SUITE_P(Dos, FileErrors, ::testing::ValuesIn(file_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A host file whose size cannot be read (here one at a path longer than
// the host allows) takes no room of the drive; the rest still counts.
TEST(DriveCapacity, AnEntryOfUnknownSizeTakesNoRoom) {
    TemporaryFolder c;
    c.write("KEPT.TXT", std::string(1000, 'k'));
    int folder = ::open(c.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // Each name stays below the usual limit of 255 characters, but 25 levels of 201 characters
    // with the slash come to 5025, more than the 4096 Linux allows for a path.
    const std::string step(200, 'd');
    for (int depth = 0; depth < 25; ++depth) {
        // The *at calls work from the open folder, so each call passes one short name. Building
        // the full path would fail before the tree was deep enough.
        ASSERT_EQ(::mkdirat(folder, step.c_str(), 0755), 0);
        const int inner = ::openat(folder, step.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        ASSERT_GE(inner, 0);
        // The parent's descriptor is closed above and the inner one takes its place, so one folder
        // is held open at a time.
        folder = inner;
    }
    const int file = ::openat(folder, "deep.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "deep", 4), 4);
    ::close(file);
    ::close(folder);
    VirtualPcConfig config = config_on(c);
    config.drive_capacity_bytes = 1024 * 1024;
    VirtualPc pc(config);
    const std::uint64_t free = pc.dos.files().free_bytes('C');
    // KEPT.TXT must be counted in full, so at most 1048576 - 1000 = 1047576 bytes are free.
    EXPECT_LE(free, 1024u * 1024u - 1000u);
    // The four bytes of deep.txt may be counted or not, which leaves 1047572 as the lowest right
    // answer. An unreadable size taken as a huge number would fall far below it.
    EXPECT_GE(free, 1024u * 1024u - 1004u);
    // The outermost folder still has a path short enough to name, so the whole tree is removed
    // from there.
    std::filesystem::remove_all(c.path() / step);
}

TEST(FileAttributes, ReadOnlyIsKeptByTheMachineNotTheHost) {
    TemporaryFolder c;
    c.write("RO.TXT", "x");
    VirtualPc pc(config_on(c));
    std::uint16_t attributes = 0;
    run_in_program(pc, [&](ProgramContext& context) {
        path_call(context, 0x4301, "RO.TXT", 0x01);
        // Function 4300h reads the attributes back in CX, not in AX.
        attributes = path_call(context, 0x4300, "RO.TXT").cx;
    });
    // Only bit 0 is looked at, because other attribute bits may be set as well.
    EXPECT_EQ(attributes & 0x01, 0x01);
    // The host file itself stays writable: the attribute is DOS's.
    EXPECT_NE(std::filesystem::status(c.path() / "RO.TXT").permissions() &
                  std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
}

TEST(FileData, WrittenBytesReadBack) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    std::string back;
    run_in_program(pc, [&](ProgramContext& context) {
        context.put_string(ProgramContext::io_buffer, "written by DOS");
        const std::uint16_t h = path_call(context, 0x3C00, "DATA.TXT").ax;
        // 14 is the length of the text without its closing zero.
        write_bytes(context, h, 14);
        platform::Registers close;
        close.ax = 0x3E00;
        // The writing handle is closed before the file is opened again, so the read depends on
        // what the file holds and not on the first handle.
        close.bx = h;
        context.dos(close);
        const std::uint16_t r = path_call(context, 0x3D00, "data.txt").ax;
        platform::Registers read;
        read.ax = 0x3F00;
        read.bx = r;
        // More is asked for than the file has; the read stops at the end and AX gives the true
        // count, 14.
        read.cx = 100;
        read.ds = context.own_segment();
        read.dx = ProgramContext::text_buffer + 0x100;
        const platform::Registers got = context.dos(read);
        // The length comes from AX, so a read that returned too few or too many bytes shows as a
        // different string.
        back = context.get_string(ProgramContext::text_buffer + 0x100, got.ax);
    });
    EXPECT_EQ(c.read("DATA.TXT"), "written by DOS");
    EXPECT_EQ(back, "written by DOS");
}

}  // namespace
}  // namespace quorvel_test
