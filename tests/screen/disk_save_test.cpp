// The screen area in a real file on the virtual PC's drive: the file while
// blank, the six messages for their real causes, what a failure leaves, and
// the keyboard calls made from inside DOS.
#include "screen/disk_save.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos/file_system.h"
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "resident/kept_size.h"
#include "resident/transient_block.h"
#include "tests/screen/disk_machine.h"
#include "tests/screen/keys.h"
#include "tests/support/case_name.h"
#include "tests/support/packed_word.h"

namespace {

using quorvel_test::word;

namespace fs = std::filesystem;
namespace k = quorvel_test::keys;
using quorvel_test::DiskMachine;

// The saved area in words: 8000 cells of two bytes make the 16000-byte file that the tests look
// for.
constexpr std::uint16_t colour_cells = 8000;
// One buffer serves file names, directory names and console input alike, so each use overwrites
// the one before. Nothing put here may be needed after the next call that fills it.
constexpr std::uint16_t scratch = quorvel::transient_offset + 0x100;  // free in the program

// Fixture for a program running on a virtual PC whose drive is a host folder. The tests act inside
// pc.run, where the resident block is at hand, and look at the same file from both sides: through
// DOS calls and through the host's file system.
class DiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first because platform::interrupt names no machine: the mode set below has to
        // reach this one.
        pc.machine.make_active();
        platform::Registers r;
        // Interrupt 10h function 00h with mode 03h, 80-column colour text. A mode set clears the
        // screen, so the fill has to follow it, and the copy in before has to follow the fill.
        r.ax = 0x0003;
        platform::interrupt(0x10, r);
        pc.fill_video(colour_cells, 0x2345);
        for (std::uint16_t i = 0; i < colour_cells; ++i) {
            before.push_back(pc.video_word(i));
        }
    }
    std::vector<std::uint16_t> video() const {
        std::vector<std::uint16_t> v;
        for (std::uint16_t i = 0; i < colour_cells; ++i) {
            v.push_back(pc.video_word(i));
        }
        return v;
    }
    // Starts at cell 80, the first of row 1, because a message may stand on row 0. A true result
    // therefore says nothing about the top row.
    bool filled() const {
        for (std::uint16_t i = 80; i < colour_cells; ++i) {
            if (pc.video_word(i) != 0x0000) {
                return false;
            }
        }
        return true;
    }
    // Counts the tones since the last call, as the events are taken out of the BIOS's list. Tests
    // call it once and drop the result to discard earlier sounds, then call it again for the count
    // they check.
    std::size_t tones() {
        std::size_t n = 0;
        for (const auto& s : pc.bios.take_sound_events()) {
            n += s.kind == pc::SoundEvent::tone ? 1 : 0;
        }
        return n;
    }
    static bool blank(const quorvel::ResidentBlock& b) {
        return quorvel::any_flag(b, quorvel::state_flag::blanked);
    }
    // The flag only asks for a blank; the keyboard status call, function 01h, is what serves it.
    // When the save fails, that call shows the message and waits for a key, so a test that expects
    // a failure must queue the dismissing key first.
    void blank_now(quorvel::ResidentBlock& b) {
        quorvel::set_flag(b, quorvel::run_flag::blank_request);
        pc.keyboard_call(0x0100);
    }
    // Opens a file for reading with DOS function 3Dh and leaves it open, so each call uses up one
    // handle. If DOS refuses, the test is marked failed and the value returned is DOS's error
    // code, not a handle.
    std::uint16_t open_file(const std::string& name) {
        pc.put_string(scratch, name);
        platform::Registers r;
        r.ax = 0x3D00;
        r.ds = pc.program_segment();
        r.dx = scratch;
        r = pc.dos_call(r);
        EXPECT_FALSE(r.carry()) << "open " << name;
        return r.ax;
    }

    // Handles the program could still open, counted by opening until DOS
    // refuses and closing them all again.
    int free_handles() {
        // Written from the host, so neither DOS handles nor the capacity set for the virtual drive
        // stand in its way. The loop below can then open the same file again and again.
        std::ofstream(pc.folder / "COUNT") << "x";
        pc.put_string(scratch, "COUNT");
        std::vector<std::uint16_t> opened;
        for (;;) {
            platform::Registers r;
            r.ax = 0x3D00;
            r.ds = pc.program_segment();
            r.dx = scratch;
            r = pc.dos_call(r);
            if (r.carry()) {
                break;
            }
            opened.push_back(r.ax);
        }
        // Closing each one keeps the count free of side effects, so it can be taken before and
        // after an action and the two compared.
        for (std::uint16_t handle : opened) {
            platform::Registers r;
            r.ax = 0x3E00;
            r.bx = handle;
            pc.dos_call(r);
        }
        return static_cast<int>(opened.size());
    }

    DiskMachine pc;
    // The screen as SetUp left it, cell by cell; the reference for both the file's contents and
    // the restored screen.
    std::vector<std::uint16_t> before;
};

// The whole cycle without errors: the blank moves the area to the file and clears the screen, and
// the waking key brings it back and deletes the file.
TEST_F(DiskTest, TheFileHoldsTheAreaOnlyWhileTheScreenIsBlank) {
    pc.run([&](quorvel::ResidentBlock& b) {
        blank_now(b);
        ASSERT_TRUE(blank(b));
        EXPECT_TRUE(filled());
        ASSERT_TRUE(fs::exists(pc.folder / "QUORVEL"));
        EXPECT_EQ(fs::file_size(pc.folder / "QUORVEL"), 2u * colour_cells);
        std::ifstream file(pc.folder / "QUORVEL", std::ios::binary);
        std::vector<char> bytes(2 * colour_cells);
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Compares raw bytes with 16-bit words, which counts on a host that stores the low byte
        // first, as the PC does: a cell of 1234h is 34h 12h in the file.
        EXPECT_EQ(std::memcmp(bytes.data(), before.data(), bytes.size()), 0);

        // The first key, x, only wakes the screen and is consumed; the program's read gets the
        // second, n.
        pc.type({k::x, k::n});
        EXPECT_EQ(pc.keyboard_call(0x0000).ax, k::n);
        EXPECT_FALSE(blank(b));
        EXPECT_EQ(video(), before);
        EXPECT_FALSE(fs::exists(pc.folder / "QUORVEL"));
    });
}

TEST_F(DiskTest, TheLargestAreaIsWrittenAndReadInOneCallEach) {
    pc.run([&](quorvel::ResidentBlock& b) {
        b.video_segment = 0xB000;
        // The largest word count whose byte count fits the 16-bit count of one DOS read or write:
        // 32767 * 2 = 65534, while 32768 * 2 = 65536 would wrap to 0. From B000h the area runs up
        // to BFFFDh and so takes in the colour text memory at B8000h, which is why video() can
        // still be compared with before.
        b.save_words = 32767;
        blank_now(b);
        ASSERT_TRUE(blank(b));
        EXPECT_EQ(fs::file_size(pc.folder / "QUORVEL"), 65534u);
        pc.type({k::x, k::n});
        pc.keyboard_call(0x0000);
        EXPECT_FALSE(fs::exists(pc.folder / "QUORVEL"));
        EXPECT_EQ(video(), before);
    });
}

// One cause of a failed save. arrange runs inside the program, after the path is set and just
// before the blank; message is compared in full from column 0 of the top row, leading spaces
// included.
struct SaveErrorCase {
    const char* name;
    const char* path;
    std::function<void(DiskTest&, DiskMachine&)> arrange;
    const char* message;
};

// The file has to exist beforehand, and the attribute is set in the virtual drive's file system,
// so it is DOS that refuses to overwrite it. The old file must still be there after the failure.
void make_read_only_file(DiskTest&, DiskMachine& pc) {
    std::ofstream(pc.folder / "QUORVEL") << "old";
    const pc::ResolveResult r = pc.dos.files().resolve("C:\\QUORVEL");
    pc.dos.files().set_attributes(r.path, pc::attribute::read_only);
}

void fill_the_drive(DiskTest&, DiskMachine& pc) {
    // Too small for the 16000 bytes of the area, so the save cannot complete.
    pc.dos.files().set_capacity(4096);
}

void take_every_handle(DiskTest& test, DiskMachine& pc);

// A host socket by the file's name: DOS cannot open it and reports a general failure.
void make_socket(DiskTest&, DiskMachine& pc) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (pc.folder / "QUORVEL").string();
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding creates the file system entry, and closing the socket does not remove it. The name
    // is therefore still taken when the save tries to use it.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(s);
}

// The using declaration makes the protected open_file public here, so that the free function
// take_every_handle can call it.
class SaveError : public DiskTest, public ::testing::WithParamInterface<SaveErrorCase> {
  public:
    using DiskTest::open_file;
};

// The cast holds only for a SaveError test, so this must not be used as the set-up of another
// fixture. A DOS program by default has 20 handles, five of them taken by the standard devices,
// which leaves the 15 used up here.
void take_every_handle(DiskTest& test, DiskMachine& pc) {
    std::ofstream(pc.folder / "OTHER") << "x";
    for (int i = 0; i < 15; ++i) {
        static_cast<SaveError&>(test).open_file("OTHER");
    }
}

TEST_P(SaveError, ShowsItsMessageBeepsWaitsAndLeavesTheScreenAsItWas) {
    const SaveErrorCase& c = GetParam();
    pc.run([&](quorvel::ResidentBlock& b) {
        // Clearing the whole field first supplies the terminating zero, since the copy below takes
        // only the path's characters, and it leaves no tail of a longer path behind.
        std::memset(b.save_file_path, 0, sizeof b.save_file_path);
        std::memcpy(b.save_file_path, c.path, std::strlen(c.path));
        c.arrange(*this, pc);
        // Read after arrange, because the read-only file and the socket exist by then and must
        // survive, while in the other three cases no file may appear.
        const bool file_was_there = fs::exists(pc.folder / "QUORVEL");
        tones();
        platform::bios_set_cursor(0, 5, 7);
        // The first key, q, dismisses the message; the second, a, must stay queued until the
        // program's own read at the end.
        pc.type({k::q, k::a});
        std::string message_shown;
        std::uint16_t first_cell = 0;
        // Runs while the save waits for its key, the only time the message can be seen. Only the
        // first wait is recorded, so a later one cannot replace the text.
        pc.input.at_wait = [&](pc::Machine&) {
            if (message_shown.empty()) {
                message_shown =
                    pc.row_text(0, 0, static_cast<std::uint8_t>(std::strlen(c.message)));
                first_cell = pc.bios.cell(0, 0);
            }
        };
        blank_now(b);
        // The hook holds references to locals of this block, so it has to go before they do.
        pc.input.at_wait = nullptr;
        EXPECT_EQ(message_shown, c.message);
        // A cell keeps its character in the low byte and its attribute in the high byte, so the
        // shift leaves the colour in which the message was drawn.
        EXPECT_EQ(first_cell >> 8, b.text_attr);
        EXPECT_FALSE(blank(b));
        EXPECT_EQ(b.run_flags & quorvel::run_flag::blank_request.mask, 0);
        EXPECT_EQ(tones(), 1u);
        EXPECT_EQ(word(b.last_key), k::q) << "the key that dismissed the message is consumed";
        EXPECT_TRUE(pc.bios.display_enabled());
        // Row and column share one word, row in the high byte: row 5, column 7 reads as 0507h.
        EXPECT_EQ(platform::bios_read_cursor(0), 0x0507) << "the program's cursor is back";
        for (std::uint16_t i = 80; i < colour_cells; ++i) {
            ASSERT_EQ(pc.video_word(i), before[i]) << "cell " << i;
        }
        EXPECT_EQ(fs::exists(pc.folder / "QUORVEL"), file_was_there) << "no partial file is left";
        EXPECT_EQ(pc.keyboard_call(0x0000).ax, k::a);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SaveError,
    ::testing::Values(SaveErrorCase{"read_only_file", "QUORVEL", make_read_only_file,
                                    "Access to file denied.  Any key to continue."},
                      SaveErrorCase{"missing_folder", "NODIR\\QUORVEL",
                                    [](DiskTest&, DiskMachine&) {},
                                    "Path name does not exist.  Any key to continue."},
                      SaveErrorCase{"full_drive", "QUORVEL", fill_the_drive,
                                    "Not enough space on disk to save screen.  Any key continues."},
                      SaveErrorCase{"every_handle_taken", "QUORVEL", take_every_handle,
                                    "Not enough handles.  Any key to continue."},
                      SaveErrorCase{"other_error", "QUORVEL", make_socket,
                                    "  Unexpected error encountered.  Any key to continue."}),
    quorvel_test::CaseName{});

// One way to lose the file between blank and restore. while_blank runs with the screen already
// blank, and pass_key chooses whether the waking key is to be handed on to the program.
struct RestoreErrorCase {
    const char* name;
    bool pass_key;
    std::function<void(DiskTest&, DiskMachine&)> while_blank;
};

class RestoreError : public DiskTest, public ::testing::WithParamInterface<RestoreErrorCase> {};

TEST_P(RestoreError, FileGoneWhileBlankLeavesTheFillAndTheMessage) {
    const RestoreErrorCase& c = GetParam();
    pc.run([&](quorvel::ResidentBlock& b) {
        if (c.pass_key) {
            quorvel::set_flag(b, quorvel::state_flag::pass_unblank_key);
        }
        blank_now(b);
        ASSERT_TRUE(blank(b));
        c.while_blank(*this, pc);
        tones();
        // x wakes the screen, the restore fails and its message waits, and q dismisses it. Without
        // the pass flag q is consumed and the program gets n; with it the program gets q, the key
        // that ended the message, not x.
        pc.type({k::x, k::q, k::n});
        const std::uint16_t received = pc.keyboard_call(0x0000).ax;
        EXPECT_EQ(received, c.pass_key ? k::q : k::n)
            << "with +K the key that dismissed the message";
        // The blank counts as over although the picture is lost, so the program goes on with the
        // fill and the message on its screen.
        EXPECT_FALSE(blank(b));
        EXPECT_EQ(pc.row_text(0, 0, 48), "File name cannot be found.  Any key to continue.");
        EXPECT_TRUE(filled());
        EXPECT_EQ(tones(), 1u);
    });
}

void delete_the_file(DiskTest&, DiskMachine& pc) {
    fs::remove(pc.folder / "QUORVEL");
}

// Leaves the file where it is and moves the program instead: the save path is relative, so QUORVEL
// is now looked up in SUB, where there is none.
void change_directory(DiskTest&, DiskMachine& pc) {
    fs::create_directory(pc.folder / "SUB");
    pc.put_string(scratch, "SUB");
    platform::Registers r;
    r.ax = 0x3B00;
    r.ds = pc.program_segment();
    r.dx = scratch;
    r = pc.dos_call(r);
    ASSERT_FALSE(r.carry());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, RestoreError,
    ::testing::Values(RestoreErrorCase{"file_deleted", false, delete_the_file},
                      RestoreErrorCase{"directory_changed", false, change_directory},
                      RestoreErrorCase{"file_deleted_with_plus_k", true, delete_the_file}),
    quorvel_test::CaseName{});

// A critical error of the save's own DOS calls: a write-protected floppy or
// a drive with no disk in it, under each set of answers DOS allows. The
// program's own handler (interrupt 24h) is never called, and it is back in
// the vector once the calls are done, even when a clock snapshot nests inside
// them. Where DOS allows neither Fail nor Ignore, the handler retries three
// times and then answers Fail, which DOS takes as Abort: the program ends.
struct CriticalSaveCase {
    const char* name;
    // Chooses the expected message, whatever answer DOS accepts: in the cases that go on, a
    // write-protected disk gives the access message and an empty drive the path message.
    pc::DriveMedium medium;
    const char* message;
    // Below 3 the test has the handler answer Ignore, since Fail came with DOS 3.
    std::uint8_t dos_major = 5;
    bool snapshot_inside = false;
    // The bits are 08h Fail, 10h Retry and 20h Ignore. So 38h allows all three, 30h Ignore and
    // Retry without Fail, and 00h nothing but Abort.
    std::uint8_t allowed = 0x18;  // beside Abort: Fail and Retry, as for a disk
    // When set, the blank request does not return to the test's code, so only the checks after
    // pc.run apply and message stays empty.
    bool ends_program = false;
};

class CriticalSave : public DiskTest, public ::testing::WithParamInterface<CriticalSaveCase> {
  protected:
    // Stands a handler of the program's own in interrupt 24h, counting its calls.
    platform::FarPointer program_handler() {
        const platform::FarPointer at = platform::FarPointer::at(pc.program_segment(), 0xF000);
        pc.machine.register_routine(
            at,
            [this] {
                ++program_handler_calls;
                // Answer 3 is Fail, a valid reply to DOS, so that a call made by mistake shows up
                // in the counter and does not upset the run in some other way.
                pc.machine.cpu.set_al(3);
                pc.machine.return_from_interrupt();
            },
            "the program's critical error handler");
        // Set by the running program, as its own handler would be, so the save finds it in the
        // vector and has to put it back.
        platform::dos_set_vector(0x24, at);
        return at;
    }
    int program_handler_calls = 0;
};

TEST_P(CriticalSave, ShowsTheFittingMessageAndLeavesTheProgramItsHandler) {
    const CriticalSaveCase& c = GetParam();
    const fs::path floppy = pc.folder / "FLOPPY";
    fs::create_directory(floppy);
    if (c.medium == pc::DriveMedium::empty) {
        pc.dos.files().mount_empty('A');
    } else {
        pc.dos.files().mount('A', floppy, c.medium);
    }
    pc.dos.allow_critical_answers(c.allowed);
    const pc::ExecResult run = pc.run([&](quorvel::ResidentBlock& b) {
        const char path[] = "A:\\QUORVEL";
        std::memcpy(b.save_file_path, path, sizeof path);
        b.dos_major = c.dos_major;
        // Has to agree with dos_major, which is set by hand just above: version 2 gives 0, Ignore,
        // and version 5 gives 3, Fail.
        b.critical_error_answer = c.dos_major < 3 ? 0 : 3;
        if (c.snapshot_inside) {
            // At 1 the countdown is about to run out, so the snapshot comes due while the save is
            // at work. A value above 1 afterwards shows that it was taken and the countdown
            // reloaded.
            b.refresh_countdown = 1;
        }
        const platform::FarPointer handler = program_handler();
        tones();
        pc.type({k::q, k::a});
        std::string message_shown;
        pc.input.at_wait = [&](pc::Machine&) {
            if (message_shown.empty()) {
                message_shown =
                    pc.row_text(0, 0, static_cast<std::uint8_t>(std::strlen(c.message)));
                // Checked during the wait and again after it: the handler must be back as soon as
                // the disk calls are done, not only when the dialogue ends.
                EXPECT_EQ(pc.machine.vector(0x24), handler)
                    << "the program's handler is back before the key wait";
            }
        };
        blank_now(b);
        pc.input.at_wait = nullptr;
        // Reached only if the program survived its save, so a case that should have been aborted
        // fails here.
        EXPECT_FALSE(c.ends_program) << "the program goes on";
        EXPECT_EQ(message_shown, c.message);
        EXPECT_FALSE(blank(b));
        EXPECT_EQ(tones(), 1u);
        EXPECT_EQ(program_handler_calls, 0);
        EXPECT_EQ(pc.machine.vector(0x24), handler);
        EXPECT_EQ(b.critical_error_depth, 0);
        if (c.snapshot_inside) {
            EXPECT_GT(word(b.refresh_countdown), 1)
                << "the snapshot was taken and the countdown reloaded";
        }
        for (std::uint16_t i = 80; i < colour_cells; ++i) {
            ASSERT_EQ(pc.video_word(i), before[i]) << "cell " << i;
        }
        EXPECT_EQ(pc.keyboard_call(0x0000).ax, k::a) << "no key is lost";
    });
    EXPECT_EQ(run.type,
              c.ends_program ? pc::TerminationType::critical_error : pc::TerminationType::normal);
    // Repeated outside the run for the cases that end the program, which never get to the checks
    // inside.
    EXPECT_EQ(program_handler_calls, 0);
    EXPECT_FALSE(fs::exists(floppy / "QUORVEL"));
}

INSTANTIATE_TEST_SUITE_P(
    Drives, CriticalSave,
    ::testing::Values(CriticalSaveCase{.name = "write_protected",
                                       .medium = pc::DriveMedium::write_protected,
                                       .message = "Access to file denied.  Any key to continue."},
                      CriticalSaveCase{
                          .name = "not_ready",
                          .medium = pc::DriveMedium::empty,
                          .message = "Path name does not exist.  Any key to continue."},
                      CriticalSaveCase{.name = "not_ready_under_dos_2_which_is_answered_ignore",
                                       .medium = pc::DriveMedium::empty,
                                       .message = "Path name does not exist.  Any key to continue.",
                                       .dos_major = 2},
                      CriticalSaveCase{.name = "write_protected_with_a_clock_snapshot_inside",
                                       .medium = pc::DriveMedium::write_protected,
                                       .message = "Access to file denied.  Any key to continue.",
                                       .snapshot_inside = true},
                      CriticalSaveCase{.name = "write_protected_fail_alone_allowed",
                                       .medium = pc::DriveMedium::write_protected,
                                       .message = "Access to file denied.  Any key to continue.",
                                       .allowed = 0x08},
                      CriticalSaveCase{.name = "write_protected_all_three_allowed",
                                       .medium = pc::DriveMedium::write_protected,
                                       .message = "Access to file denied.  Any key to continue.",
                                       .allowed = 0x38},
                      CriticalSaveCase{.name = "write_protected_ignore_and_retry_without_fail",
                                       .medium = pc::DriveMedium::write_protected,
                                       .message = "Access to file denied.  Any key to continue.",
                                       .allowed = 0x30},
                      CriticalSaveCase{.name = "not_ready_ignore_alone_allowed",
                                       .medium = pc::DriveMedium::empty,
                                       .message = "Path name does not exist.  Any key to continue.",
                                       .allowed = 0x20},
                      CriticalSaveCase{.name = "write_protected_retry_alone_retried_then_aborted",
                                       .medium = pc::DriveMedium::write_protected,
                                       .message = "",
                                       .allowed = 0x10,
                                       .ends_program = true},
                      CriticalSaveCase{.name = "not_ready_nothing_allowed_but_abort",
                                       .medium = pc::DriveMedium::empty,
                                       .message = "",
                                       .allowed = 0x00,
                                       .ends_program = true}),
    quorvel_test::CaseName{});

TEST_F(DiskTest, DiskTakenOutWhileBlankLeavesTheFillAndTheNotReadyMessage) {
    const fs::path floppy = pc.folder / "FLOPPY";
    fs::create_directory(floppy);
    pc.dos.files().mount('A', floppy);
    pc.run([&](quorvel::ResidentBlock& b) {
        const char path[] = "A:\\QUORVEL";
        std::memcpy(b.save_file_path, path, sizeof path);
        blank_now(b);
        ASSERT_TRUE(blank(b));
        // The save went to a good disk; only the restore meets the empty drive. It is reported as
        // a path that does not exist, unlike a deleted file, which is reported as a name not
        // found.
        pc.dos.files().set_medium('A', pc::DriveMedium::empty);
        pc.type({k::x, k::q, k::n});
        EXPECT_EQ(pc.keyboard_call(0x0000).ax, k::n);
        EXPECT_FALSE(blank(b));
        EXPECT_EQ(pc.row_text(0, 0, 47), "Path name does not exist.  Any key to continue.");
        EXPECT_TRUE(filled());
        EXPECT_EQ(b.critical_error_depth, 0);
    });
}

TEST_F(DiskTest, AShortFileIsReadAsFarAsItGoesWithoutAMessage) {
    pc.run([&](quorvel::ResidentBlock& b) {
        blank_now(b);
        ASSERT_TRUE(blank(b));
        // 200 bytes are 100 cells, so cells 0 to 99 come back and cell 100 is the first to keep
        // the fill. A short read is no error: there is no tone, no key is spent on a message, and
        // the file is deleted as usual.
        fs::resize_file(pc.folder / "QUORVEL", 200);
        tones();
        pc.type({k::x, k::n});
        EXPECT_EQ(pc.keyboard_call(0x0000).ax, k::n);
        EXPECT_EQ(tones(), 0u);
        EXPECT_FALSE(blank(b));
        const std::vector<std::uint16_t> now = video();
        EXPECT_TRUE(std::equal(now.begin(), now.begin() + 100, before.begin()));
        EXPECT_EQ(now[100], 0x0000) << "the rest keeps the fill";
        EXPECT_FALSE(fs::exists(pc.folder / "QUORVEL"));
    });
}

TEST_F(DiskTest, FailedWriteClosesTheFileItCreated) {
    pc.run([&](quorvel::ResidentBlock& b) {
        // A handle left open by the failed save would make the second count one lower than this.
        const int handles_before = free_handles();
        pc.dos.files().set_capacity(4096);
        // Needed before the request, because the failed save waits for a key inside blank_now.
        pc.type({k::q});
        blank_now(b);
        EXPECT_FALSE(blank(b));
        EXPECT_EQ(free_handles(), handles_before);
    });
}

struct GraphicsSaveErrorCase {
    const char* name;
    const char* path;
    std::uint32_t drive_capacity;  // 0: as it is
    const char* message;
};

// A failed save in a graphics blank: the message is drawn on the text screen
// the blank switched to, readable; after its key the graphics mode is back
// with every byte of its four planes, the font plane from its keep and the
// text row under the message put back before the mode set.
class GraphicsSaveError : public DiskTest,
                          public ::testing::WithParamInterface<GraphicsSaveErrorCase> {};

TEST_P(GraphicsSaveError, SaysSoOnTheTextScreenAndGivesThePictureBackWhole) {
    const GraphicsSaveErrorCase& c = GetParam();
    pc.run([&](quorvel::ResidentBlock& b) {
        platform::Registers r;
        r.ax = 0x0012;
        platform::interrupt(0x10, r);
        // The mode's map mask writes every plane.
        for (std::uint32_t i = 0; i < 0x10000; ++i) {
            // The value mixes both bytes of the offset, so neighbouring bytes and neighbouring
            // 256-byte blocks differ: offset 1234h gets 34h xor 12h = 26h. A picture put back at a
            // wrong offset would thus show.
            pc.machine.memory.write8(0xA0000 + i, static_cast<std::uint8_t>(i ^ (i >> 8)));
        }
        const std::vector<std::uint8_t> picture = pc.bios.video().display_memory();
        b.adapter_kind = 2;
        // Worked out from the flags and save_words as they stand here, so a change to any of them
        // has to come before this line.
        b.plane_keep_paragraph = quorvel::plane_keep_paragraph(
            b.run_flags, b.state_flags, b.save_words, 2, quorvel::save_area_offset);
        std::memcpy(b.save_file_path, c.path, std::strlen(c.path) + 1);
        if (c.drive_capacity != 0) {
            pc.dos.files().set_capacity(c.drive_capacity);
        }
        pc.type({k::q});
        std::uint8_t mode_at_message = 0;
        std::string top_row;
        pc.input.at_wait = [&](pc::Machine&) {
            // Zero means that nothing has been recorded yet. This works because the text mode
            // expected at the message is 03h, not 0.
            if (mode_at_message == 0) {
                mode_at_message = pc.bios.video_view().mode;
                for (std::uint16_t i = 0; i < 80; ++i) {
                    top_row += static_cast<char>(pc.video_word(i) & 0xFF);
                }
            }
        };
        blank_now(b);
        pc.input.at_wait = nullptr;
        EXPECT_EQ(mode_at_message, 0x03);
        // True only if the row begins with the message. The cases give just its first sentence, so
        // the rest of the row is left open.
        EXPECT_EQ(top_row.rfind(c.message, 0), 0u) << top_row;
        EXPECT_EQ(pc.bios.video_view().mode, 0x12);
        EXPECT_EQ(b.run_flags & quorvel::run_flag::mode_switched.mask, 0);
        EXPECT_TRUE(pc.bios.video().display_memory() == picture) << "every byte of every plane";
        EXPECT_FALSE(fs::exists(pc.folder / "QUORVEL"));
    });
}

INSTANTIATE_TEST_SUITE_P(Failures, GraphicsSaveError,
                         ::testing::Values(GraphicsSaveErrorCase{"NoSuchDirectory", "NODIR\\Q", 0,
                                                                 "Path name does not exist."},
                                           GraphicsSaveErrorCase{
                                               "NoRoomForTheArea", "QUORVEL", 4096,
                                               "Not enough space on disk to save screen."}),
                         quorvel_test::CaseName());

// A program that reads its standard input through DOS: the keyboard calls
// come from inside DOS function 3Fh, where DOS may not be entered again.
std::string read_standard_input(DiskMachine& pc) {
    platform::Registers r;
    // Function 3Fh on handle 0 reads a whole line up to Enter and returns its length in AX, with
    // CR and LF counted: the keys a, b and Enter give 4 bytes. At most 64 fit in the buffer.
    r.ax = 0x3F00;
    r.bx = 0;
    r.cx = 64;
    r.ds = pc.program_segment();
    r.dx = scratch;
    r = pc.dos_call(r);
    EXPECT_FALSE(r.carry());
    std::string line;
    for (std::uint16_t i = 0; i < r.ax; ++i) {
        line += static_cast<char>(pc.machine.memory.read8(platform::FarPointer::at(
            pc.program_segment(), static_cast<std::uint16_t>(scratch + i))));
    }
    return line;
}

TEST_F(DiskTest, BlankRequestInsideADosReadWaitsForACallOutsideDos) {
    pc.run([&](quorvel::ResidentBlock& b) {
        // Set without the status call that blank_now makes, so that the first keyboard call to see
        // the request is the one inside DOS.
        quorvel::set_flag(b, quorvel::run_flag::blank_request);
        pc.type({k::a, k::b, k::enter});
        EXPECT_EQ(read_standard_input(pc), "ab\r\n") << "no typed key is lost";
        EXPECT_FALSE(blank(b));
        // The request is put off, not dropped: the flag stays set until the status call below,
        // made outside DOS, can serve it.
        EXPECT_NE(b.run_flags & quorvel::run_flag::blank_request.mask, 0);
        pc.keyboard_call(0x0100);
        EXPECT_TRUE(blank(b));
        EXPECT_TRUE(fs::exists(pc.folder / "QUORVEL"));
    });
}

TEST_F(DiskTest, BlankRequestInsideTheConsoleLineInputIsServedThere) {
    pc.run([&](quorvel::ResidentBlock& b) {
        quorvel::set_flag(b, quorvel::run_flag::blank_request);
        bool blank_inside = false;
        // Remembers whether any wait found the screen blank. By the time the line input returns,
        // the screen is restored and the flag is clear again.
        pc.input.at_wait = [&](pc::Machine&) { blank_inside = blank_inside || blank(b); };
        pc.type({k::x, k::a, k::enter});
        // Function 0Ah takes the buffer's size from its first byte and puts the number of
        // characters, without the Enter, in the second. x wakes the screen and only a enters the
        // line, so that number is 1.
        pc.machine.memory.write8(platform::FarPointer::at(pc.program_segment(), scratch), 20);
        platform::Registers r;
        r.ax = 0x0A00;
        r.ds = pc.program_segment();
        r.dx = scratch;
        pc.dos_call(r);
        pc.input.at_wait = nullptr;
        EXPECT_TRUE(blank_inside);
        EXPECT_FALSE(blank(b));
        const std::vector<std::uint16_t> now = video();
        EXPECT_TRUE(std::equal(now.begin() + 80, now.end(), before.begin() + 80))
            << "restored from the file inside the console read (the echo is on row 0)";
        EXPECT_EQ(
            pc.machine.memory.read8(platform::FarPointer::at(pc.program_segment(), scratch + 1)), 1)
            << "the key after the waking one reaches the program";
    });
}

// A critical-error handler reads its answer through DOS's console
// functions; the disk save must not call DOS from inside that.
TEST_F(DiskTest, BlankRequestInsideACriticalErrorsConsoleReadWaits) {
    pc.run([&](quorvel::ResidentBlock& b) {
        quorvel::set_flag(b, quorvel::run_flag::blank_request);
        const platform::FarPointer error_mode =
            platform::FarPointer::at(pc::Dos::segment, pc::Dos::critical_error_offset);
        // Marks DOS as being inside a critical error. The read below is a console function, where
        // a request would otherwise be served, so this byte alone makes it wait.
        pc.machine.memory.write8(error_mode, 1);
        pc.type({k::a});
        platform::Registers r;
        r.ax = 0x0800;
        EXPECT_EQ(pc.dos_call(r).al(), 'a') << "no typed key is lost";
        // Has to be cleared before the status call below, or the request would be put off again.
        pc.machine.memory.write8(error_mode, 0);
        EXPECT_FALSE(blank(b));
        EXPECT_NE(b.run_flags & quorvel::run_flag::blank_request.mask, 0);
        pc.keyboard_call(0x0100);
        EXPECT_TRUE(blank(b));
    });
}

TEST_F(DiskTest, RestoreInsideADosReadWaitsAndTheProgramGetsItsKeys) {
    pc.run([&](quorvel::ResidentBlock& b) {
        quorvel::set_flag(b, quorvel::state_flag::pass_unblank_key);
        blank_now(b);
        ASSERT_TRUE(blank(b));
        // a wakes the screen inside the read and is handed on, so the line holds all three keys.
        // The file cannot be read from there, so the blank flag clears while the area stays on
        // disk.
        pc.type({k::a, k::b, k::enter});
        EXPECT_EQ(read_standard_input(pc), "ab\r\n") << "+K hands the waking key on";
        EXPECT_FALSE(blank(b));
        EXPECT_TRUE(fs::exists(pc.folder / "QUORVEL")) << "the area is still in its file";
        // The next call outside DOS brings the area back before it serves a
        // new blank request, which then saves the restored screen again.
        quorvel::set_flag(b, quorvel::run_flag::blank_request);
        pc.keyboard_call(0x0100);
        EXPECT_EQ(b.deferred_work, 0);
        EXPECT_TRUE(blank(b));
        std::ifstream file(pc.folder / "QUORVEL", std::ios::binary);
        std::vector<char> bytes(2 * colour_cells);
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Proves the order: had the new blank been served before the put-off restore, the file
        // would now hold the fill instead of the program's screen.
        EXPECT_EQ(std::memcmp(bytes.data(), before.data(), bytes.size()), 0);
        pc.type({k::x, k::n});
        pc.keyboard_call(0x0000);
        EXPECT_EQ(video(), before);
    });
}

TEST_F(DiskTest, RestorePutOffInsideDosEndsAtTheNextStatusPollOutsideIt) {
    pc.run([&](quorvel::ResidentBlock& b) {
        blank_now(b);
        // Without the pass flag, a is spent on waking the screen, so the read returns only b and
        // the line end.
        pc.type({k::a, k::b, k::enter});
        EXPECT_EQ(read_standard_input(pc), "b\r\n") << "the waking key is consumed";
        EXPECT_NE(b.state_flags & quorvel::state_flag::busy.mask, 0)
            << "the dialogue waits for its restore";
        // A status call is enough to finish the restore; the program need not read a key. It
        // brings the area back, clears the busy flag and deletes the file.
        pc.keyboard_call(0x0100);
        EXPECT_EQ(video(), before);
        EXPECT_EQ(b.state_flags & quorvel::state_flag::busy.mask, 0);
        EXPECT_EQ(+b.deferred_work, 0);
        EXPECT_FALSE(fs::exists(pc.folder / "QUORVEL"));
    });
}

}  // namespace
