// The keyboard hook on the BIOS of the virtual PC: what a program's keyboard
// calls receive, the blank and restore around them, the password, the menu's
// endings, and calls that arrive while resident work is open.
#include "screen/keyboard_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/password.h"
#include "tests/screen/keys.h"
#include "tests/screen/screen_machine.h"
#include "tests/support/case_name.h"
#include "tests/support/packed_word.h"

namespace {

using quorvel_test::word;

namespace k = quorvel_test::keys;
using quorvel_test::ScreenMachine;

// 8000 words are 16,000 bytes, four times the 2000 cells of an 80 by 25 screen, so the comparisons
// reach well past the visible page and catch a save or restore that stops short.
constexpr std::uint16_t colour_cells = 8000;

// Each test gets a fresh machine in mode 3 with a known picture, a known cursor and the hook's
// resident block at hand. Tests steer the hook through flags and fields of that block, queue keys,
// make one keyboard call, and then look at AX, the video words and the block.
class HookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sm.set_mode(3);
        // 1234h differs from the 0700h fill set below, so a cell that was not blanked, or not
        // restored, shows up in a comparison.
        sm.fill_video(0xB800, colour_cells, 0x1234);
        // Row 10, column 20 is 0A14h in the packed form the cursor checks expect: 0Ah in the high
        // byte, 14h in the low.
        sm.bios.video().set_cursor(0, 10, 20);
        // The reference picture is taken before any keyboard call has run, so the hook cannot have
        // touched it yet.
        before = video(colour_cells);
        b().fill_cell = 0x0700;
    }
    quorvel::ResidentBlock& b() { return sm.block(); }
    // Reads from the start of segment B800h whatever the mode, so it suits the text mode of SetUp;
    // a test on a picture in another segment has to read that itself.
    std::vector<std::uint16_t> video(std::uint16_t cells) const {
        std::vector<std::uint16_t> v;
        for (std::uint16_t i = 0; i < cells; ++i) {
            v.push_back(sm.video_word(0xB800, i));
        }
        return v;
    }
    bool blank() { return quorvel::any_flag(b(), quorvel::state_flag::blanked); }
    void set_password(const char* text) {
        // The length is counted up to the terminating NUL and passed in one byte. A character such
        // as E0h counts as one, so "a\xE0" is stored with length 2.
        quorvel::store_password(b().password, reinterpret_cast<const std::uint8_t*>(text),
                                static_cast<std::uint8_t>(std::string(text).size()), 0x5A5A1234);
    }
    // Blank through a status poll, as the next keyboard call after the request does.
    void blank_by_status_poll() {
        // The request flag alone changes nothing on the screen; the hook serves it when a keyboard
        // call comes in. Function 01h is used because it only asks for status and takes no key
        // from the queue.
        quorvel::set_flag(b(), quorvel::run_flag::blank_request);
        sm.keyboard_call(0x0100);
        // A failing ASSERT returns from this helper only. The calling test carries on, and its
        // later checks then fail as well.
        ASSERT_TRUE(blank());
    }
    // Taking the events leaves the next count to start afresh, so a test calls this once with the
    // result dropped and then counts only the tones of the step it is about. Sound events of other
    // kinds are not counted.
    std::size_t tones() {
        std::size_t count = 0;
        for (const auto& s : sm.bios.take_sound_events()) {
            count += s.kind == pc::SoundEvent::tone ? 1 : 0;
        }
        return count;
    }

    ScreenMachine sm;
    // The picture as SetUp left it; a complete restore must equal it word for word.
    std::vector<std::uint16_t> before;
};

TEST_F(HookTest, KeyOtherThanTheHotKeyIsReturnedAndReloadsTheIdleCountdown) {
    // A leftover value for the hook to replace: once the key has been returned, the countdown must
    // equal idle_reload again.
    b().idle_countdown = 7;
    sm.type({k::a});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::a);
    EXPECT_EQ(word(b().idle_countdown), word(b().idle_reload));
    EXPECT_EQ(word(b().last_key), k::a);
}

// The parameter is the AX of a keyboard call that is not a read. Such calls still have to serve
// pending work, because a program may poll for a long time before it reads a key.
class PassedOnCall : public HookTest, public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(PassedOnCall, ServesAPendingBlankRequestThenPassesOn) {
    quorvel::set_flag(b(), quorvel::run_flag::blank_request);
    const platform::Registers r = sm.keyboard_call(GetParam());
    EXPECT_TRUE(blank());
    // The request must be cleared once it is served, or a later call would blank the screen again
    // after the restore.
    EXPECT_EQ(b().run_flags & quorvel::run_flag::blank_request.mask, 0);
    // Only the two status functions, 01h and 11h, answer through the zero flag, where set means no
    // key is waiting. For the other functions the flag says nothing, so it is not checked.
    if (GetParam() == 0x0100 || GetParam() == 0x1100) {
        EXPECT_TRUE(r.zero()) << "no key waiting, as the BIOS answers";
    }
}

TEST_P(PassedOnCall, PerformsADueMoveThenPassesOn) {
    // The move is tested on a screen that is already blank, and the last check shows that
    // performing it does not end the blank.
    blank_by_status_poll();
    quorvel::set_flag(b(), quorvel::state_flag::move_due);
    sm.keyboard_call(GetParam());
    EXPECT_EQ(b().state_flags & quorvel::state_flag::move_due.mask, 0);
    EXPECT_TRUE(blank());
}

// By the high byte: 01h and 11h ask for key status, 02h and 12h for the shift state, and 05h
// stores a key in the buffer.
INSTANTIATE_TEST_SUITE_P(Functions, PassedOnCall,
                         ::testing::Values(0x0100, 0x0200, 0x1100, 0x1200, 0x0500));

TEST_F(HookTest, BlankingFillsTheWholeAreaAndTheRestorePutsItBackExactly) {
    blank_by_status_poll();
    for (std::uint16_t i = 0; i < colour_cells; ++i) {
        ASSERT_EQ(sm.video_word(0xB800, i), 0x0700) << i;
    }
    EXPECT_EQ(word(b().saved_cursor), 0x0A14);
    // Moving the cursor while blank makes the later check mean something: 0A14h can then come only
    // from the saved value, not from a cursor nobody touched.
    sm.bios.video().set_cursor(0, 3, 3);
    // The first key wakes the screen and is swallowed; the second is the one the caller's read
    // receives.
    sm.type({k::x, k::n});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::n);
    EXPECT_EQ(video(colour_cells), before);
    EXPECT_EQ(sm.bios.video().cursor(0), 0x0A14);
    EXPECT_FALSE(blank());
}

TEST_F(HookTest, Function10hReadsAreInterceptedAndTheHookReadsWithThemToo) {
    sm.type({k::a});
    EXPECT_EQ(sm.keyboard_call(0x1000).ax, k::a);
    // The hook notes which read function the program used and makes its own reads with it, so a
    // program on function 10h keeps getting that function's key codes.
    EXPECT_EQ(word(b().key_read_function), 0x1000);
}

// One row of the option table. The first typed key wakes the screen, the next ones answer the
// password if there is one, and a last one is there only when the call should read on. A null
// password leaves the block without one.
struct UnblankCase {
    const char* name;
    bool pass_key;     // +K
    bool sends_clear;  // +E
    std::uint16_t clear_key;
    const char* password;
    std::vector<std::uint16_t> typed;
    std::uint16_t expected;
};

class UnblankResult : public HookTest, public ::testing::WithParamInterface<UnblankCase> {};

TEST_P(UnblankResult, CallerReceivesWhatTheOptionsSay) {
    const UnblankCase& c = GetParam();
    if (c.pass_key) {
        quorvel::set_flag(b(), quorvel::state_flag::pass_unblank_key);
    }
    if (c.sends_clear) {
        quorvel::set_flag(b(), quorvel::run_flag::unblank_sends_clear_key);
    }
    b().clear_key = c.clear_key;
    if (c.password != nullptr) {
        set_password(c.password);
    }
    // The options and the password are in place before the screen blanks, as they would be when a
    // blank comes in normal use.
    blank_by_status_poll();
    for (std::uint16_t key : c.typed) {
        sm.input.keys.push_back(key);
    }
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, c.expected);
    // An empty queue shows that the call used exactly the keys listed. A key left over would mean
    // the restore or the password entry ended too early.
    EXPECT_TRUE(sm.input.keys.empty());
    EXPECT_FALSE(blank());
    EXPECT_EQ(video(colour_cells), before);
    // The first 20 bytes hold an entry of the longest length these tests use. They are checked in
    // the cases without a password too, where they must also be zero.
    for (std::uint8_t i = 0; i < 20; ++i) {
        EXPECT_EQ(b().line_save[i], 0) << "the typed entry is cleared";
    }
}

// Two rows traced: in password_skips_extended_keys, x wakes the screen, a and b are kept, the
// cursor key between them is ignored, Enter accepts "ab" and n goes to the caller. In
// wrong_password_waits_for_a_new_entry, "ba" is refused, y is swallowed as a new waking key, and
// only then does "ab" count. A clear key of FFFFh means none is set, so +E has nothing to send and
// the call reads on.
INSTANTIATE_TEST_SUITE_P(
    Table, UnblankResult,
    ::testing::Values(
        UnblankCase{.name = "neither_passes_the_call_on",
                    .pass_key = false,
                    .sends_clear = false,
                    .clear_key = k::alt_n,
                    .password = nullptr,
                    .typed = {k::x, k::n},
                    .expected = k::n},
        UnblankCase{.name = "plus_k_returns_the_waking_key",
                    .pass_key = true,
                    .sends_clear = false,
                    .clear_key = k::alt_n,
                    .password = nullptr,
                    .typed = {k::x},
                    .expected = k::x},
        UnblankCase{.name = "plus_k_after_a_password_returns_its_enter",
                    .pass_key = true,
                    .sends_clear = false,
                    .clear_key = k::alt_n,
                    .password = "ab",
                    .typed = {k::x, k::a, k::b, k::enter},
                    .expected = k::enter},
        UnblankCase{.name = "plus_e_returns_the_clear_key",
                    .pass_key = false,
                    .sends_clear = true,
                    .clear_key = k::alt_n,
                    .password = nullptr,
                    .typed = {k::x},
                    .expected = k::alt_n},
        UnblankCase{.name = "plus_e_without_a_clear_key_passes_on",
                    .pass_key = false,
                    .sends_clear = true,
                    .clear_key = 0xFFFF,
                    .password = nullptr,
                    .typed = {k::x, k::n},
                    .expected = k::n},
        UnblankCase{.name = "plus_k_decides_over_plus_e",
                    .pass_key = true,
                    .sends_clear = true,
                    .clear_key = k::alt_n,
                    .password = nullptr,
                    .typed = {k::x},
                    .expected = k::x},
        UnblankCase{.name = "password_skips_extended_keys",
                    .pass_key = false,
                    .sends_clear = false,
                    .clear_key = k::alt_n,
                    .password = "ab",
                    .typed = {k::x, k::a, k::left, k::b, k::enter, k::n},
                    .expected = k::n},
        UnblankCase{.name = "backspace_takes_back_the_last_character",
                    .pass_key = false,
                    .sends_clear = false,
                    .clear_key = k::alt_n,
                    .password = "ab",
                    .typed = {k::x, k::a, k::c, k::backspace, k::b, k::enter, k::n},
                    .expected = k::n},
        UnblankCase{.name = "backspace_on_an_empty_entry_takes_nothing",
                    .pass_key = false,
                    .sends_clear = false,
                    .clear_key = k::alt_n,
                    .password = "ab",
                    .typed = {k::x, k::backspace, k::backspace, k::a, k::b, k::enter, k::n},
                    .expected = k::n},
        UnblankCase{.name = "escape_starts_the_entry_again",
                    .pass_key = false,
                    .sends_clear = false,
                    .clear_key = k::alt_n,
                    .password = "ab",
                    .typed = {k::x, k::c, k::c, k::escape, k::a, k::b, k::enter, k::n},
                    .expected = k::n},

        UnblankCase{.name = "wrong_password_waits_for_a_new_entry",
                    .pass_key = false,
                    .sends_clear = false,
                    .clear_key = k::alt_n,
                    .password = "ab",
                    .typed = {k::x, k::b, k::a, k::enter, k::y, k::a, k::b, k::enter, k::n},
                    .expected = k::n},
        UnblankCase{.name = "password_is_case_sensitive",
                    .pass_key = true,
                    .sends_clear = false,
                    .clear_key = k::alt_n,
                    .password = "ab",
                    .typed = {k::x, 0x1E41, 0x3042, k::enter, k::y, k::a, k::b, k::enter},
                    .expected = k::enter}),
    quorvel_test::CaseName{});

// The key after a restore goes straight to the program, but the hot key is
// still the hot key there: the menu opens, and Esc leaves it for the next key.
TEST_F(HookTest, HotKeyRightAfterARestoreOpensTheMenu) {
    blank_by_status_poll();
    bool menu_shown = false;
    sm.input.at_wait = [&](pc::Machine&) {
        // With Esc next in the queue, x and the hot key have already been read, so the restore is
        // over and the menu must be on the screen. Looking any earlier or later would miss it.
        if (!sm.input.keys.empty() && sm.input.keys.front() == k::escape) {
            menu_shown = sm.video_word(0xB800, 0) != before[0];
        }
    };
    sm.type({k::x, k::alt_m, k::escape, k::n});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::n);
    EXPECT_TRUE(menu_shown);
    EXPECT_FALSE(blank());
    EXPECT_EQ(video(colour_cells), before);
}

TEST_F(HookTest, WithFunction10hTheGreyCursorKeysAreCharactersOfThePassword) {
    // The character byte is E0h, not 0. Function 10h hands this code over unchanged, while
    // function 00h turns the E0h into 0, which the entry would skip as an extended key.
    constexpr std::uint16_t grey_left = 0x4BE0;
    set_password("a\xE0");
    quorvel::set_flag(b(), quorvel::run_flag::blank_request);
    sm.keyboard_call(0x1100);
    ASSERT_TRUE(blank());
    sm.type({k::x, k::a, grey_left, k::enter, k::n});
    // The read uses function 10h as well, so the password entry sees the E0h character and "a\xE0"
    // can match.
    EXPECT_EQ(sm.keyboard_call(0x1000).ax, k::n);
    EXPECT_FALSE(blank());
}

TEST_F(HookTest, WrongPasswordKeepsTheScreenBlankAndBeepsForEachEntry) {
    set_password("ab");
    blank_by_status_poll();
    // Drops the sounds made so far, so the count at the end covers the password entries alone.
    tones();
    bool blank_at_second_entry = false;
    sm.input.at_wait = [&](pc::Machine&) {
        // y is still unread here: the wrong entry "b" has been judged and the hook waits for a
        // key, so this is the moment to see that the picture has not come back.
        if (!sm.input.keys.empty() && sm.input.keys.front() == k::y) {
            blank_at_second_entry = blank() && sm.video_word(0xB800, 0) == 0x0700;
        }
    };
    sm.type({k::x, k::b, k::enter, k::y, k::a, k::b, k::enter, k::n});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::n);
    EXPECT_TRUE(blank_at_second_entry);
    // One tone for each entry: the refused "b" and the accepted "ab".
    EXPECT_EQ(tones(), 2u);
}

TEST_F(HookTest, TwentyCharactersMatchAndATwentyFirstRestartsTheEntry) {
    set_password("abcdefghijklmnopqrst");
    blank_by_status_poll();
    tones();
    sm.type({k::x});
    // The first 20 characters fill the entry and would match, but u does not fit, so all 21 are
    // discarded. The 20 that follow then form a complete new entry, and Enter accepts it.
    sm.type_text("abcdefghijklmnopqrstu");  // the 21st starts over, dropped
    sm.type_text("abcdefghijklmnopqrst");
    sm.type({k::enter, k::n});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::n);
    EXPECT_FALSE(blank());
    // The restart sounds a tone of its own, on top of the one for the first entry.
    EXPECT_EQ(tones(), 2u);
}

TEST_F(HookTest, BlankTimeIsBookedOnlyWhenTheScreenComesBack) {
    set_password("ab");
    blank_by_status_poll();
    // 40 minutes blank on top of 30 booked make 70, which must come out as 1 hour and 10 minutes,
    // so the carry into the hours is tested along with the moment of booking.
    b().blank_minutes = 40;
    b().total_minutes = 30;
    sm.type({k::x, k::b, k::enter});
    bool second_entry_given = false;
    sm.input.at_wait = [&](pc::Machine&) {
        // The queue first runs dry after the wrong entry, when the hook waits for another key.
        // That is when the totals must still be untouched. The flag makes sure that the second set
        // of keys is typed only once.
        if (sm.input.keys.empty() && !second_entry_given) {
            EXPECT_EQ(b().total_minutes, 30) << "a wrong password leaves it counting";
            EXPECT_EQ(b().blank_minutes, 40);
            sm.type({k::y, k::a, k::b, k::enter, k::n});
            second_entry_given = true;
        }
    };
    sm.keyboard_call(0x0000);
    EXPECT_EQ(b().total_minutes, 10);
    EXPECT_EQ(b().total_hours, 1);
    EXPECT_EQ(b().blank_minutes, 0);
}

// One way out of the menu. The test types the hot key itself, so typed starts with the first key
// the menu sees; keys after the one that ends the menu are for the call that reads on.
struct MenuCase {
    const char* name;
    std::uint16_t clear_key;
    std::vector<std::uint16_t> typed;  // after the hot key
    std::uint16_t expected;
};

class MenuEnding : public HookTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuEnding, CallerReceivesWhatTheMenuEndingSays) {
    const MenuCase& c = GetParam();
    b().clear_key = c.clear_key;
    const std::string top_before = sm.row_text(0);
    sm.type({k::alt_m});
    for (std::uint16_t key : c.typed) {
        sm.input.keys.push_back(key);
    }
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, c.expected);
    EXPECT_TRUE(sm.input.keys.empty());
    EXPECT_EQ(video(colour_cells), before) << "the top row is put back cell by cell";
    EXPECT_EQ(sm.bios.video().cursor(0), 0x0A14);
    // The busy flag must be down again, since a hot key pressed while it is set is handed to the
    // program without a menu.
    EXPECT_EQ(b().state_flags & quorvel::state_flag::busy.mask, 0);
}

// In escape_then_hot_key_opens_it_again, Esc closes the first menu and the call reads on; the next
// hot key opens a second menu, and the last one ends that and is returned. Without a clear key, c
// closes the menu but has nothing to send, so the call goes on to read q.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuEnding,
    ::testing::Values(MenuCase{"hot_key_returns_the_hot_key", k::alt_n, {k::alt_m}, k::alt_m},
                      MenuCase{"escape_reads_a_fresh_key", k::alt_n, {k::escape, k::q}, k::q},
                      MenuCase{"clear_returns_the_clear_key", k::alt_n, {k::c}, k::alt_n},
                      MenuCase{
                          "upper_clear_returns_the_clear_key", k::alt_n, {k::upper_c}, k::alt_n},
                      MenuCase{"clear_without_a_clear_key_starts_over", 0xFFFF, {k::c, k::q}, k::q},
                      MenuCase{"other_keys_are_ignored",
                               k::alt_n,
                               {k::alt_d, k::ctrl_d, k::f1, k::x, k::tab, k::alt_m},
                               k::alt_m},
                      MenuCase{"escape_then_hot_key_opens_it_again",
                               k::alt_n,
                               {k::escape, k::alt_m, k::alt_m},
                               k::alt_m}),
    quorvel_test::CaseName{});

struct HotKeyCharacterCase {
    const char* name;
    std::uint16_t hotkey;
    std::vector<std::uint16_t> typed;
    std::uint16_t expected;
};

class HotKeyCharacter : public HookTest,
                        public ::testing::WithParamInterface<HotKeyCharacterCase> {};

// The hook dispatches on the character byte of the key that ended the menu,
// so a hot key with the character of Clear or Esc ends it as those do.
TEST_P(HotKeyCharacter, DecidesHowTheMenuEnds) {
    // Only the hot key is replaced. The clear key stays as the fixture has it, and the first case
    // relies on that being Alt-N.
    b().hotkey = GetParam().hotkey;
    for (std::uint16_t key : GetParam().typed) {
        sm.input.keys.push_back(key);
    }
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, GetParam().expected);
    EXPECT_TRUE(sm.input.keys.empty());
}

// Capital C as hot key opens the menu, and pressed again ends it as Clear, so the caller gets
// Alt-N and not C. Esc as hot key ends it as Esc, and q is read next. F1 has character 0, matches
// neither, and is returned as a hot key normally is.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotKeyCharacter,
    ::testing::Values(
        HotKeyCharacterCase{
            "character_43h_ends_as_clear", k::upper_c, {k::upper_c, k::upper_c}, k::alt_n},
        HotKeyCharacterCase{
            "character_1bh_ends_as_escape", k::escape, {k::escape, k::escape, k::q}, k::q},
        HotKeyCharacterCase{"extended_hot_key_is_recognised", k::f1, {k::f1, k::f1}, k::f1}),
    quorvel_test::CaseName{});

TEST_F(HookTest, ClearSetsTheShortIdleCountdown) {
    // After Clear the countdown must hold this value and not idle_reload, so the clear key that
    // the call returns must not count as an ordinary key that reloads it.
    b().clear_delay = 55;
    sm.type({k::alt_m, k::c});
    sm.keyboard_call(0x0000);
    EXPECT_EQ(word(b().idle_countdown), 55);
}

TEST_F(HookTest, MenuShowsItsLineOnTheTopRowWithTheRestBlanked) {
    std::string shown;
    std::uint16_t first_cell = 0;
    sm.input.at_wait = [&](pc::Machine&) {
        if (!sm.input.keys.empty() && sm.input.keys.front() == k::escape) {
            shown = sm.row_text(0);
            first_cell = sm.bios.cell(0, 0);
        }
    };
    sm.type({k::alt_m, k::escape, k::q});
    sm.keyboard_call(0x0000);
    const std::string line = "<esc> exit(hotkey exit&send key), Display new, Clear";
    // The line is 52 characters long, so 28 spaces must follow. A cell left as it was would show
    // as "4", the character of 1234h.
    EXPECT_EQ(shown, line + std::string(80 - line.size(), ' '));
    // A text cell keeps its attribute in the high byte and its character in the low byte.
    EXPECT_EQ(first_cell >> 8, b().text_attr);
}

struct PlainHotKeyCase {
    const char* name;
    std::uint8_t mode;
    std::uint16_t segment;  // where the mode's picture lies
};

class HotKeyWithoutMenu : public HookTest, public ::testing::WithParamInterface<PlainHotKeyCase> {};

// The menu needs a text row of 80 cells: with fewer columns, or in a graphics
// mode, whose pixels the character calls cannot save, the hot key reaches
// the program as an ordinary key and the picture stays as it was.
TEST_P(HotKeyWithoutMenu, ReachesTheProgramAndLeavesTheScreenAlone) {
    sm.set_mode(GetParam().mode);
    // The fill has to follow the mode change, and covers the first 16,000 bytes at the segment
    // where this mode keeps its picture. The reference picture from SetUp does not apply here, so
    // a new one is read back.
    sm.fill_video(GetParam().segment, colour_cells, 0x5A5A);
    std::vector<std::uint16_t> picture;
    for (std::uint16_t i = 0; i < colour_cells; ++i) {
        picture.push_back(sm.video_word(GetParam().segment, i));
    }
    b().idle_countdown = 9;
    sm.type({k::alt_m});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::alt_m);
    // On this path the key does not reload the countdown, unlike an ordinary key in text mode: 9
    // stays 9.
    EXPECT_EQ(word(b().idle_countdown), 9);
    EXPECT_TRUE(sm.input.keys.empty());
    for (std::uint16_t i = 0; i < colour_cells; ++i) {
        // ASSERT stops at the first cell that differs; EXPECT could report thousands.
        ASSERT_EQ(sm.video_word(GetParam().segment, i), picture[i]) << "cell " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HotKeyWithoutMenu,
                         ::testing::Values(PlainHotKeyCase{"forty_column_text", 0x01, 0xB800},
                                           PlainHotKeyCase{"cga_640_by_200", 0x06, 0xB800},
                                           PlainHotKeyCase{"vga_640_by_480", 0x12, 0xA000}),
                         quorvel_test::CaseName{});

TEST_F(HookTest, HotKeyWhileBusyIsReturnedUnchanged) {
    // Busy marks resident work as already open, so the hook must not start a menu on top of it.
    // The key goes to the caller and the picture stays whole.
    quorvel::set_flag(b(), quorvel::state_flag::busy);
    sm.type({k::alt_m});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::alt_m);
    EXPECT_EQ(sm.row_text(0), std::string(sm.row_text(0)));
    EXPECT_EQ(video(colour_cells), before);
}

TEST_F(HookTest, CallDuringTheMenuLeavesTheBlankRequestAndTheMoveForLater) {
    bool polled = false;
    sm.input.at_wait = [&](pc::Machine&) {
        if (!polled && !sm.input.keys.empty() && sm.input.keys.front() == k::escape) {
            // Set before the inner call, so that a wait inside that call cannot start another one.
            polled = true;
            quorvel::set_flag(b(), quorvel::run_flag::blank_request);
            const platform::Registers r = sm.keyboard_call(0x0100);  // another program polls
            EXPECT_FALSE(blank()) << "resident work never nests";
            EXPECT_NE(b().run_flags & quorvel::run_flag::blank_request.mask, 0);
            (void)r;
        }
    };
    sm.type({k::alt_m, k::escape, k::q});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::q);
    sm.input.at_wait = nullptr;
    EXPECT_FALSE(blank()) << "Esc reads on without serving the request";
    sm.keyboard_call(0x0100);
    EXPECT_TRUE(blank()) << "the next call after the menu serves it";
}

// The hook waits for the caller's key by polling, and serves between polls
// what the timer asks for: a request raised while the read waits blanks the
// screen at once, and the key that then comes wakes it.
TEST_F(HookTest, ReadThatWaitsBlanksOnRequestAndTheKeyThenWakesTheScreen) {
    bool blank_while_waiting = false;
    sm.input.at_wait = [&](pc::Machine&) {
        // The first wait finds no key and raises the request, as the timer would. By the second
        // wait the hook must have served it, and only then are keys typed: x to wake the screen, n
        // for the caller.
        if (sm.input.waits == 1) {
            quorvel::set_flag(b(), quorvel::run_flag::blank_request);  // no key yet
        } else if (sm.input.waits == 2) {
            blank_while_waiting = blank();
            sm.type({k::x, k::n});
        }
    };
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::n) << "x woke the screen; n came after";
    EXPECT_TRUE(blank_while_waiting);
    EXPECT_FALSE(blank());
    EXPECT_EQ(video(colour_cells), before);
}

// After a restore the call is passed on once the next key is there; when a
// blanking comes first, that key wakes the screen instead.
TEST_F(HookTest, BlankingWhileThePassedOnCallWaitsTakesItsKeyAsTheFirstKeyWhileBlank) {
    blank_by_status_poll();
    sm.type({k::x});
    bool blank_again = false;
    sm.input.at_wait = [&](pc::Machine&) {
        // This branch runs once x has woken the screen and the call waits for its key. The next
        // wait finds the screen blank and types y, which is swallowed as the waking key, and n,
        // which the caller gets. The flag keeps a third blank from being requested.
        if (sm.input.keys.empty() && !blank() && !blank_again) {
            quorvel::set_flag(b(), quorvel::run_flag::blank_request);
        } else if (sm.input.keys.empty() && blank()) {
            blank_again = true;
            sm.type({k::y, k::n});
        }
    };
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::n);
    EXPECT_TRUE(blank_again);
    EXPECT_FALSE(blank());
}

TEST_F(HookTest, ReadDuringThePasswordEntryGetsItsKeyWithoutASecondDialogue) {
    set_password("ab");
    blank_by_status_poll();
    tones();
    std::uint16_t nested_key = 0;
    bool nested = false;
    sm.input.at_wait = [&](pc::Machine&) {
        // With z next in the queue, x has woken the hook and the password entry is open. The inner
        // read takes z away, so the outer entry sees only a, b and Enter and still matches.
        if (!nested && !sm.input.keys.empty() && sm.input.keys.front() == k::z) {
            // Set first, because the inner read may itself wait and come back into this function.
            nested = true;
            nested_key = sm.keyboard_call(0x0000).ax;  // another program reads a key
        }
    };
    sm.type({k::x, k::z, k::a, k::b, k::enter, k::n});
    EXPECT_EQ(sm.keyboard_call(0x0000).ax, k::n);
    EXPECT_EQ(nested_key, k::z);
    EXPECT_EQ(tones(), 1u) << "one entry only";
    EXPECT_FALSE(blank());
}

TEST_F(HookTest, BusyLeavesPendingRequestsAlone) {
    quorvel::set_flag(b(), quorvel::state_flag::busy);
    quorvel::set_flag(b(), quorvel::run_flag::blank_request);
    sm.keyboard_call(0x0100);
    EXPECT_FALSE(blank());
    // The request has to stay set: it is put off, not dropped, and a later call can serve it once
    // busy is cleared.
    EXPECT_NE(b().run_flags & quorvel::run_flag::blank_request.mask, 0);
}

TEST_F(HookTest, KeptTextStaysOnScreenWhileBlankAndComesBackFromTheSave) {
    quorvel::set_flag(b(), quorvel::run_flag::keep_text);
    blank_by_status_poll();
    // The blanked flag is set although no cell has changed, so the flag and not the picture tells
    // whether the screen is blank.
    EXPECT_EQ(video(colour_cells), before);
    // Changing one cell tells a real restore from a picture that was merely left alone: cell 0
    // returns to 1234h only if it is written back from the save.
    sm.machine.memory.write16(platform::FarPointer::at(0xB800, 0),
                              0x4F41);  // the message drew over it
    sm.type({k::x, k::n});
    sm.keyboard_call(0x0000);
    EXPECT_EQ(video(colour_cells), before);
}

}  // namespace
