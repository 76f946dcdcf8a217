// The file services on their own: a prefix laid by hand in memory, a drive
// folder, and a console and clock that record, with no program running.

#include <gtest/gtest.h>

#include <string>

#include "pc/dos/file_services.h"
#include "platform/search_block.h"
#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

// Segment 1000h is linear 10000h and the buffer below is at 20000h, so the 64 KiB between them
// keep file data clear of the prefix.
constexpr std::uint16_t psp = 0x1000;
constexpr platform::FarPointer buffer = platform::FarPointer::at(0x2000, 0x0000);

class RecordingHost : public FileServices::Host {
  public:
    // The line comes back without CR LF, which the file services add. The size limit is ignored,
    // so a test must set `typed` to something that fits.
    std::string read_console_line(std::size_t) override { return typed; }
    void write_console(std::uint8_t byte) override { console += static_cast<char>(byte); }
    DosDateTime date_time_now() override { return {1993, 6, 15, 12, 0, 0}; }
    // Adds up the bytes of all transfers, so a test can check the total charged for copying.
    void spend_copying(std::uint32_t bytes) override { copied += bytes; }

    std::string typed;
    std::string console;
    std::uint32_t copied = 0;
};

class FileServicesTest : public ::testing::Test {
  protected:
    FileServicesTest() {
        drives.mount('C', folder.path());
        // A prefix with the standard handles on the console and room for 20.
        memory.write16(platform::FarPointer::at(psp, platform::psp_field::handle_count),
                       platform::psp_field::handles);
        // A far pointer is stored with its offset first and its segment two bytes later. It points
        // back into the prefix itself, where the loop below fills the table.
        memory.write16(platform::FarPointer::at(psp, platform::psp_field::handle_table_pointer),
                       platform::psp_field::handle_table);
        memory.write16(platform::FarPointer::at(psp, platform::psp_field::handle_table_pointer + 2),
                       psp);
        // Slots 0 to 2 share the console's entry and the rest are closed. A file opened here
        // therefore gets handle 3 first, not 5 as in a program with five standard handles.
        for (std::uint16_t h = 0; h < platform::psp_field::handles; ++h) {
            memory.write8(
                platform::FarPointer::at(
                    psp, static_cast<std::uint16_t>(platform::psp_field::handle_table + h)),
                h <= 2 ? OpenFileTable::console_index : platform::psp_field::closed_handle);
        }
    }

    void put(const std::string& text) {
        memory.copy_in(buffer.linear(), text.data(), static_cast<std::uint32_t>(text.size()));
    }
    std::string taken(std::uint16_t count) const {
        std::string text(count, '\0');
        memory.copy_out(buffer.linear(), text.data(), count);
        return text;
    }

    TemporaryFolder folder;
    Memory memory;
    FileSystem drives;
    OpenFileTable open_files;
    RecordingHost host;
    // Declared last because it is built from the four members before it; members are constructed
    // in order of declaration and destroyed in reverse.
    FileServices services{memory, drives, open_files, host};
};

TEST_F(FileServicesTest, CreatedFileIsWrittenSoughtAndReadBack) {
    const DosResult<std::uint16_t> created = services.create(psp, "NOTE.TXT", 0);
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created.value(), 3);  // the first free slot after the standard handles
    put("hello, world");
    EXPECT_EQ(services.write(psp, created.value(), buffer, 12).value(), 12);
    // "hello, " is seven characters, so position 7 is the start of "world".
    EXPECT_EQ(services.seek(psp, created.value(), 0, 7).value(), 7u);
    // 100 bytes are asked for and five are left, so the count is short without being an error.
    EXPECT_EQ(services.read(psp, created.value(), buffer, 100).value(), 5);
    EXPECT_EQ(taken(5), "world");
    // 12 bytes written and 5 read: the count follows what was moved, not the 100 asked for.
    EXPECT_EQ(host.copied, 17u);
    EXPECT_TRUE(services.close(psp, created.value()).ok());
    EXPECT_EQ(folder.read("NOTE.TXT"), "hello, world");
    EXPECT_EQ(services.close(psp, created.value()).error(), DosError::invalid_handle);
}

TEST_F(FileServicesTest, ConsoleHandlesGoThroughTheHost) {
    put("hi");
    EXPECT_EQ(services.write(psp, 1, buffer, 2).value(), 2);
    host.typed = "dir";
    // A line read from the console ends in CR LF, and the LF is echoed.
    EXPECT_EQ(services.read(psp, 0, buffer, 10).value(), 5);
    EXPECT_EQ(taken(5), "dir\r\n");
    // The typed "dir" is missing here because the services pass only the final LF to
    // write_console.
    EXPECT_EQ(host.console, "hi\n");
}

// Segment 0 stands for no program. Handles 0 to 4 still lead to devices, but there is no table to
// take a new handle or give one up.
TEST_F(FileServicesTest, WithoutAProgramOnlyTheDeviceHandlesExist) {
    EXPECT_NE(services.file_of_handle(0, 4), nullptr);
    EXPECT_EQ(services.file_of_handle(0, 5), nullptr);
    EXPECT_EQ(services.open(0, "CON", access_mode::read).error(), DosError::too_many_open_files);
    EXPECT_EQ(services.close(0, 1).error(), DosError::invalid_handle);
}

TEST_F(FileServicesTest, ForcedDuplicateClosesTheTargetFirst) {
    folder.write("A.TXT", "a");
    folder.write("B.TXT", "b");
    const std::uint16_t a = services.open(psp, "A.TXT", access_mode::read).value();
    const std::uint16_t b = services.open(psp, "B.TXT", access_mode::read).value();
    ASSERT_EQ(open_files.open_count(), 5u);  // three devices and two files
    ASSERT_TRUE(services.force_duplicate(psp, a, b).ok());
    // Handle b's old file lost its last handle and left the table, while A.TXT is now shared by a
    // and b: five entries become four.
    EXPECT_EQ(open_files.open_count(), 4u);
    EXPECT_EQ(services.read(psp, b, buffer, 1).value(), 1);
    EXPECT_EQ(taken(1), "a");
    // Slots run from 0 to `handles` - 1, so this target is the first number past the table.
    EXPECT_EQ(services.force_duplicate(psp, a, platform::psp_field::handles).error(),
              DosError::invalid_handle);
}

TEST_F(FileServicesTest, SearchBlockCarriesTheSearchFromEntryToEntry) {
    folder.write("ONE.TXT", "1");
    folder.write("TWO.TXT", "22");
    folder.write("THREE.DOC", "333");
    std::string names;
    // find_next is given nothing but the buffer, so the pattern and the place reached must be kept
    // in the block that find_first filled.
    for (DosResult<> r = services.find_first(buffer, "*.TXT", 0); r.ok();
         r = services.find_next(buffer)) {
        // The name in the block ends in a zero byte, so it can be read straight from the machine's
        // memory as a C string.
        names += std::string(reinterpret_cast<const char*>(
                     memory.host(buffer.plus(platform::search_block::name).linear()))) +
                 " ";
    }
    // Host order is not DOS order; both names come once.
    EXPECT_TRUE(names == "ONE.TXT TWO.TXT " || names == "TWO.TXT ONE.TXT ") << names;
    EXPECT_EQ(services.find_next(buffer).error(), DosError::no_more_files);
    // A first search without a match gives the same error as a search that has run out.
    EXPECT_EQ(services.find_first(buffer, "*.BAK", 0).error(), DosError::no_more_files);
}

TEST_F(FileServicesTest, PathServicesReportWhatStandsInTheWay) {
    folder.write("KEEP.TXT", "k");
    ASSERT_TRUE(services.make_directory("SUB").ok());
    EXPECT_TRUE(services.set_attributes("KEEP.TXT", attribute::read_only).ok());
    EXPECT_EQ(services.attributes("KEEP.TXT").value(), attribute::read_only);
    EXPECT_EQ(services.remove("KEEP.TXT").error(), DosError::access_denied);
    // SUB exists and holds no KEEP.TXT, so the read-only attribute is what refuses the rename.
    EXPECT_EQ(services.rename("KEEP.TXT", "SUB\\KEEP.TXT").error(), DosError::access_denied);
    EXPECT_EQ(services.remove("SUB").error(), DosError::access_denied);
    EXPECT_EQ(services.remove_directory("KEEP.TXT").error(), DosError::path_not_found);
    // This works only because the rename above failed and left SUB empty.
    EXPECT_TRUE(services.remove_directory("SUB").ok());
    // Drive 0 means the current drive, and its root is reported as an empty path without a
    // backslash.
    EXPECT_EQ(services.current_directory(0).value(), "");
    EXPECT_EQ(services.current_directory(9).error(), DosError::invalid_drive);
}

}  // namespace
}  // namespace quorvel_test
