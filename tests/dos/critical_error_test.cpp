// DOS's critical errors: each kind of access on a write-protected disk and on
// a drive with no disk in it, with each answer of a program's own handler
// (interrupt 24h), as one table. Each case makes one call on drive A: and
// checks what the handler was given, what the call returned, and the disk.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/dos/dos_fixture.h"
#include "tests/support/case_name.h"

namespace quorvel_test {
using namespace pc;

namespace {

namespace answer {
// The handler returns one of these in AL. Severity does not follow the numbers: a refused Retry
// (1) becomes Fail (3), and a refused Fail becomes Abort (2).
constexpr std::uint8_t ignore = 0;
constexpr std::uint8_t retry = 1;
constexpr std::uint8_t abort = 2;
constexpr std::uint8_t fail = 3;
}  // namespace answer

// An offset in the running program's own segment, so the full address is known only once the
// program has started.
constexpr std::uint16_t handler_offset = 0x0F00;
constexpr std::uint16_t failed_on_critical_error = 83;

// What the handler saw at its first call.
struct Seen {
    // Counts every call of the handler; the fields below keep only what the first call was given.
    int calls = 0;
    std::uint8_t ah = 0;
    std::uint8_t drive = 0;
    std::uint16_t di = 0;
    platform::FarPointer device{};
    // Read at SS:SP+6, because the interrupt frame on top of the stack is three words: IP, CS and
    // flags.
    std::uint16_t caller_ax = 0;  // the caller's AX, saved on its stack by DOS
};

// The call on A:, given the drives so that it may take the disk away.
struct Call {
    // AH of the call under test, compared with the high byte of the saved AX. For a call on an
    // open file this is the read or write, not the open before it.
    std::uint8_t function;
    std::function<platform::Registers(ProgramContext&, FileSystem&)> run;
};

// The table fills this with designated initializers, which must follow the order of declaration,
// so moving a field means reordering the cases too.
struct CriticalCase {
    const char* name;
    DriveMedium medium;
    Call call;
    // Only a Retry that is last in the list mends the disk. Once the list is used up the handler
    // answers Fail.
    std::vector<std::uint8_t> answers;  // one per call of the handler; Retry puts a disk in
    int calls;                          // of the handler
    std::uint8_t ah = 0;                // at the first call
    std::uint8_t di = 0;
    bool carry = false;
    // Zero with carry clear means AX is not compared, as for the retried create, whose handle does
    // not matter.
    std::uint16_t ax = 0;
    bool aborted = false;         // the program ended at the critical error
    bool creates = false;         // A:\NEW.TXT is there afterwards
    bool dos_300 = false;         // DOS 3.00, before the answers were marked in AH
    // Bit 3 (08h) allows Fail, bit 4 (10h) Retry and bit 5 (20h) Ignore, so 0x18 is Fail and Retry
    // without Ignore.
    std::uint8_t allowed = 0x18;  // the answers DOS allows beside Abort: Fail and Retry
};

// Has to stay in the namespace of CriticalCase, where googletest finds it by argument-dependent
// lookup when it prints a parameter.
void PrintTo(const CriticalCase& c, std::ostream* os) {
    *os << c.name;
}

platform::Registers handle_call(ProgramContext& c, std::uint16_t ax, std::uint16_t handle) {
    platform::Registers r;
    r.ax = ax;
    r.bx = handle;
    // Four bytes is the whole of "old!", the content of OLD.TXT, so a read that succeeds returns
    // AX = 4.
    r.cx = 4;
    r.ds = c.own_segment();
    r.dx = ProgramContext::io_buffer;
    return c.dos(r);
}

// Opens A:\OLD.TXT, takes the disk out when `removed`, then makes `ax` on its handle.
Call on_open_file(std::uint16_t ax, std::uint8_t mode, bool removed = false) {
    return {static_cast<std::uint8_t>(ax >> 8),
            [ax, mode, removed](ProgramContext& c, FileSystem& files) {
                // The open must raise no critical error of its own: it would be counted in the
                // calls and be recorded as the first one. Its carry is not checked here.
                const platform::Registers opened =
                    path_call(c, static_cast<std::uint16_t>(0x3D00 | mode), "A:\\OLD.TXT");
                // Taking the disk out between the two calls needs a case whose medium starts
                // writable, since the open still has to find the file.
                if (removed) {
                    files.set_medium('A', DriveMedium::empty);
                }
                return handle_call(c, ax, opened.ax);
            }};
}

// The lambda keeps the pointer and not a copy of the text, so `path` must outlive the table;
// string literals do.
Call on_path(std::uint16_t ax, const char* path, std::uint16_t cx = 0) {
    return {static_cast<std::uint8_t>(ax >> 8),
            [ax, path, cx](ProgramContext& c, FileSystem&) { return path_call(c, ax, path, cx); }};
}

// AH: the access (bit 0), the area (bits 1 and 2), Fail and Retry allowed.
constexpr std::uint8_t reading_directory = 0x04 | 0x18;
// 0x05 is a write (bit 0) to area 2 (bits 1 and 2), and with the two answer bits the handler sees
// 0x1D. The data area is 3, which makes 0x06 and 0x07.
constexpr std::uint8_t writing_directory = 0x05 | 0x18;
constexpr std::uint8_t reading_data = 0x06 | 0x18;
constexpr std::uint8_t writing_data = 0x07 | 0x18;
// Expected in the low byte of DI, as is the code below.
constexpr std::uint8_t write_protect = 0x00;
constexpr std::uint8_t not_ready = 0x02;

// The handler answers Fail: the call fails with error 83.
CriticalCase failed(const char* name, DriveMedium medium, Call call, std::uint8_t ah,
                    std::uint8_t di) {
    // Fields left out keep their defaults, so each case built here also checks that the program
    // went on to its end and that NEW.TXT was not created.
    return {.name = name,
            .medium = medium,
            .call = std::move(call),
            .answers = {answer::fail},
            .calls = 1,
            .ah = ah,
            .di = di,
            .carry = true,
            .ax = failed_on_critical_error};
}

const CriticalCase critical_cases[] = {
    failed("CreateOnWriteProtectedFails", DriveMedium::write_protected,
           on_path(0x3C00, "A:\\NEW.TXT"), writing_directory, write_protect),
    {.name = "CreateOnWriteProtectedRetriedOnceWritable",
     .medium = DriveMedium::write_protected,
     .call = on_path(0x3C00, "A:\\NEW.TXT"),
     .answers = {answer::retry},
     .calls = 1,
     .ah = writing_directory,
     .di = write_protect,
     .creates = true},
    {.name = "CreateOnWriteProtectedIgnoredFailsAsIgnoreIsNotOffered",
     .medium = DriveMedium::write_protected,
     .call = on_path(0x3C00, "A:\\NEW.TXT"),
     .answers = {answer::ignore},
     .calls = 1,
     .ah = writing_directory,
     .di = write_protect,
     .carry = true,
     .ax = failed_on_critical_error},
    failed("WriteOnWriteProtectedFails", DriveMedium::write_protected, on_open_file(0x4000, 2),
           writing_data, write_protect),
    {.name = "ReadOnWriteProtectedRaisesNothing",
     .medium = DriveMedium::write_protected,
     .call = on_open_file(0x3F00, 0),
     .answers = {},
     .calls = 0,
     .ax = 4},
    failed("DeleteOnWriteProtectedFails", DriveMedium::write_protected,
           on_path(0x4100, "A:\\OLD.TXT"), writing_directory, write_protect),
    failed("MakeDirectoryOnWriteProtectedFails", DriveMedium::write_protected,
           on_path(0x3900, "A:\\SUB"), writing_directory, write_protect),
    failed("SetAttributesOnWriteProtectedFails", DriveMedium::write_protected,
           on_path(0x4301, "A:\\OLD.TXT", 0x01), writing_directory, write_protect),
    failed("OpenOnEmptyDriveFails", DriveMedium::empty, on_path(0x3D00, "A:\\OLD.TXT"),
           reading_directory, not_ready),
    {.name = "OpenOnEmptyDriveAskedAgainAfterEachRetryThenFailed",
     .medium = DriveMedium::empty,
     .call = on_path(0x3D00, "A:\\OLD.TXT"),
     .answers = {answer::retry, answer::retry, answer::fail},
     .calls = 3,
     .ah = reading_directory,
     .di = not_ready,
     .carry = true,
     .ax = failed_on_critical_error},
    failed("CreateOnEmptyDriveFails", DriveMedium::empty, on_path(0x3C00, "A:\\NEW.TXT"),
           writing_directory, not_ready),
    failed("ReadWhenTheDiskIsGoneFails", DriveMedium::writable, on_open_file(0x3F00, 0, true),
           reading_data, not_ready),
    failed("FindFirstOnEmptyDriveFails", DriveMedium::empty, on_path(0x4E00, "A:\\*.*"),
           reading_directory, not_ready),
    failed("ChangeDirectoryOnEmptyDriveFails", DriveMedium::empty, on_path(0x3B00, "A:\\"),
           reading_directory, not_ready),
    {.name = "FreeSpaceOfEmptyDriveIsFFFF",
     .medium = DriveMedium::empty,
     .call = {0x36,
              [](ProgramContext& c, FileSystem&) {
                  // Function 36h counts drives from 1 in DL, so 1 is A:, while the handler is told
                  // 0 for the same drive.
                  platform::Registers r;
                  r.ax = 0x3600;
                  r.dx = 1;
                  return c.dos(r);
              }},
     .answers = {answer::fail},
     .calls = 1,
     .ah = 0x02 | 0x18,
     .di = not_ready,
     .carry = true,
     .ax = 0xFFFF},
    {.name = "DeviceOnEmptyDriveNeedsNoDisk",
     .medium = DriveMedium::empty,
     .call = on_path(0x3D00, "A:NUL"),
     .answers = {},
     .calls = 0,
     .ax = 5},
    {.name = "Dos300OffersNoAnswers",
     .medium = DriveMedium::write_protected,
     .call = on_path(0x3C00, "A:\\NEW.TXT"),
     .answers = {answer::fail},
     .calls = 1,
     .ah = 0x05,
     .di = write_protect,
     .carry = true,
     .ax = failed_on_critical_error,
     .dos_300 = true},
    // An answer that is not allowed is taken as the next harsher one.
    {.name = "RetryNotAllowedIsTakenAsFail",
     .medium = DriveMedium::write_protected,
     .call = on_path(0x3C00, "A:\\NEW.TXT"),
     .answers = {answer::retry},
     .calls = 1,
     .ah = 0x05 | 0x08,
     .di = write_protect,
     .carry = true,
     .ax = failed_on_critical_error,
     .allowed = 0x08},
    {.name = "IgnoreAllowedFailsTheCallAsThisDosSkipsNoAccess",
     .medium = DriveMedium::write_protected,
     .call = on_path(0x3C00, "A:\\NEW.TXT"),
     .answers = {answer::ignore},
     .calls = 1,
     .ah = 0x05 | 0x20,
     .di = write_protect,
     .carry = true,
     .ax = failed_on_critical_error,
     .allowed = 0x20},
    {.name = "FailNotAllowedIsTakenAsAbort",
     .medium = DriveMedium::empty,
     .call = on_path(0x3D00, "A:\\OLD.TXT"),
     .answers = {answer::fail},
     .calls = 1,
     .ah = 0x04 | 0x10,
     .di = not_ready,
     .aborted = true,
     .allowed = 0x10},
    {.name = "IgnoreWithNeitherIgnoreNorFailAllowedIsTakenAsAbort",
     .medium = DriveMedium::write_protected,
     .call = on_path(0x3C00, "A:\\NEW.TXT"),
     .answers = {answer::ignore},
     .calls = 1,
     .ah = 0x05,
     .di = write_protect,
     .aborted = true,
     .allowed = 0x00},
    {.name = "AbortEndsTheProgram",
     .medium = DriveMedium::write_protected,
     .call = on_path(0x3C00, "A:\\NEW.TXT"),
     .answers = {answer::abort},
     .calls = 1,
     .ah = writing_directory,
     .di = write_protect,
     .aborted = true},
};

// googletest builds a new fixture for each case, so a NEW.TXT made by one is not seen by the next.
// The folders are members and so outlive the machine built in the test body.
class CriticalErrorTest : public ::testing::TestWithParam<CriticalCase> {
  protected:
    TemporaryFolder c_drive;
    TemporaryFolder a_drive;
};

// The handler is installed from inside a running program, the medium is changed, and the one call
// is made. The handler only records what it sees; the checks follow after the program has ended,
// so they also cover cases where the call does not come back.
TEST_P(CriticalErrorTest, HandlerIsAskedAndTheCallDoesWhatItAnswers) {
    const CriticalCase& tc = GetParam();
    a_drive.write("OLD.TXT", "old!");
    VirtualPcConfig config = config_on(c_drive);
    config.drives['A'] = a_drive.path();
    // DOS 3.00 gives AH without the answer bits, 0x05 and not 0x1D, though `allowed` is still 0x18
    // and the Fail answer is still honoured.
    if (tc.dos_300) {
        config.dos_major = 3;
        config.dos_minor = 0;
    }
    VirtualPc pc(config);
    pc.dos.allow_critical_answers(tc.allowed);
    Seen seen;
    // A copy, because the handler takes answers off the front and the parameter is const.
    std::vector<std::uint8_t> answers = tc.answers;
    platform::Registers result;
    // Stays false when the critical error ends the program, since control then does not come back
    // to the line after the call. `result` means something only when this is true.
    bool returned = false;
    const ExecResult run = run_in_program(pc, [&](ProgramContext& c) {
        Machine& m = c.machine();
        const platform::FarPointer at = platform::FarPointer::at(c.own_segment(), handler_offset);
        m.register_routine(
            at,
            [&] {
                // The registers must be read before the answer is set, because AL brings the drive
                // in and takes the answer out.
                if (seen.calls++ == 0) {
                    seen.ah = m.cpu.ah();
                    seen.drive = m.cpu.al();
                    seen.di = m.cpu.di;
                    seen.device = platform::FarPointer::at(m.cpu.bp, m.cpu.si);
                    // Above the handler's frame: the caller's AX, pushed last.
                    seen.caller_ax = m.memory.read16(platform::FarPointer::at(
                        m.cpu.ss, static_cast<std::uint16_t>(m.cpu.sp + 6)));
                }
                // Fail as the fallback ends an unexpected critical error instead of repeating it,
                // and the count of calls then shows the surplus.
                const std::uint8_t given = answers.empty() ? answer::fail : answers.front();
                if (!answers.empty()) {
                    answers.erase(answers.begin());
                }
                // Tested after the answer is removed. With {retry} the list is now empty, so the
                // disk becomes writable and the repeated access succeeds. With {retry, retry,
                // fail} two and then one answer remain, so the disk stays out until Fail ends the
                // third call.
                if (given == answer::retry && answers.empty()) {
                    pc.dos.files().set_medium('A', DriveMedium::writable);  // the disk put right
                }
                m.cpu.set_al(given);
                m.return_from_interrupt();
            },
            "test critical error handler");
        // Function 25h takes the interrupt number in AL, here 24h, and the handler's address in
        // DS:DX.
        platform::Registers set;
        set.ax = 0x2524;
        set.ds = at.segment;
        set.dx = at.offset;
        c.dos(set);
        // Changed only once the handler is in place, so that the first access to the faulty disk
        // already reaches it.
        pc.dos.files().set_medium('A', tc.medium);
        result = tc.call.run(c, pc.dos.files());
        returned = true;
    });

    EXPECT_EQ(seen.calls, tc.calls);
    // Without a call the recorded fields hold only their initial values, so there is nothing to
    // compare.
    if (tc.calls > 0) {
        EXPECT_EQ(seen.ah, tc.ah);
        EXPECT_EQ(seen.drive, 0);
        // The error code is in the low byte; the high byte is left unchecked.
        EXPECT_EQ(seen.di & 0xFF, tc.di);
        EXPECT_EQ(seen.device,
                  platform::FarPointer::at(Dos::segment, Dos::disk_device_header_offset));
        EXPECT_EQ(seen.caller_ax >> 8, tc.call.function)
            << "the caller's registers lie on its stack above the handler's frame";
    }
    EXPECT_EQ(returned, !tc.aborted);
    EXPECT_EQ(run.type, tc.aborted ? TerminationType::critical_error : TerminationType::normal);
    if (!tc.aborted) {
        EXPECT_EQ(result.carry(), tc.carry);
        if (tc.carry || tc.ax != 0) {
            EXPECT_EQ(result.ax, tc.ax);
        }
    }
    // Looks in the host folder itself, so a file left behind by a call that reported failure is
    // caught as well.
    EXPECT_EQ(a_drive.exists("NEW.TXT"), tc.creates);
    // Both must be back at rest after an abort too, where DOS is left from within the critical
    // error and not by the call returning.
    EXPECT_FALSE(pc.dos.in_critical_error());
    EXPECT_EQ(pc.dos.indos(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drives, CriticalErrorTest, ::testing::ValuesIn(critical_cases),
                         CaseName{});

}  // namespace
}  // namespace quorvel_test
