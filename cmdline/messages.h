#pragma once
// The messages of the command line, each a "$"-terminated text whose lines
// end with CR LF. They are printed by error_exit or message_exit.

#include <cstdint>

// Keep a blank between a closing quote and this name; without it the compiler reads the name as a
// literal suffix and does not expand the macro.
#define QUORVEL_NL "\r\n"

// Shared bodies, so that a message that repeats another holds it whole.
#define QUORVEL_GO_DIRECTION_TEXT                                                     \
    "  No space or tab after the Go parameter and its options." QUORVEL_NL            \
    "     GU, GD, GL and GR move the message Up, Down, Left and Right," QUORVEL_NL    \
    "     GE shows the message at a random place Every time." QUORVEL_NL              \
    "After the direction comes the place letter, then the color letter:" QUORVEL_NL   \
    "     G  U D L R E    direction" QUORVEL_NL                                       \
    "        = V S E      place:  V various or S sequential on the edge," QUORVEL_NL  \
    "                             E every time (= only holds the place)" QUORVEL_NL   \
    "          V S E I    color:  V various or S sequential on the edge," QUORVEL_NL  \
    "                             E various every time, I increment" QUORVEL_NL       \
    "     GE    a new place every time" QUORVEL_NL                                    \
    "     GE=E  a new place and a new color every time" QUORVEL_NL                    \
    "     GU    up in the same column" QUORVEL_NL                                     \
    "     GUV   up, various column on the edge" QUORVEL_NL                            \
    "     GUSS  up, sequential column and color on the edge" QUORVEL_NL               \
    "     GLES  left, new row every time, sequential color on the edge" QUORVEL_NL    \
    "     GDEE  down, new column and new color every time" QUORVEL_NL                 \
    "     GREV  right, new row every time, various color on the edge" QUORVEL_NL      \
    "     GDES  down, new column every time, sequential color on the edge" QUORVEL_NL \
    "     GDEI  down, new column every time, color incremented" QUORVEL_NL            \
    "With all three letters given, the next option may follow without" QUORVEL_NL     \
    "a blank, as in GUVST2." QUORVEL_NL

// Carries no "$", so that a message can put text before or after it and add the end itself. In its
// examples "Y 1 5" means month 1, day 5, that is January 5.
#define QUORVEL_MONTH_TEXT                                                                    \
    "  The Your parameter must be followed by the month and" QUORVEL_NL                       \
    "the day of the month on which your text replaces the \"/d\" date." QUORVEL_NL            \
    "The month is" QUORVEL_NL "     Jan 1   Feb 2   Mar 3   Apr 4   May 5   Jun 6" QUORVEL_NL \
    "     Jul 7   Aug 8   Sep 9   Oct 10  Nov 11  Dec 12" QUORVEL_NL                          \
    "and the day is 1 to 31, as in" QUORVEL_NL                                                \
    "     QUORVEL Y 1 5my birthday<tab>D/d<ntr>" QUORVEL_NL                                   \
    "     QUORVEL D/d Y 1 5my birthday<ntr>" QUORVEL_NL                                       \
    "The text ends with <tab> or <ntr> and has up to 25 characters." QUORVEL_NL

namespace quorvel {

// The word "here" makes sense after the echo of error_exit, which stops just before the error
// point, so that the echoed line ends where the trouble begins.
inline constexpr char unknown_parameter_message[] =
    "Unknown parameter on the command line here." QUORVEL_NL "$";

// For a parameter that a copy already in memory cannot take over; changes_done_message is the
// counterpart for those it can.
inline constexpr char first_copy_only_message[] =
    "  There is already a copy of QUORVEL.EXE in memory.  This" QUORVEL_NL
    "parameter cannot be used unless this is the first copy." QUORVEL_NL
    "  To use this, you must reboot your computer with the new" QUORVEL_NL "parameter." QUORVEL_NL
    "$";

inline constexpr char changes_done_message[] =
    "Change(s) done to the first copy in memory." QUORVEL_NL "$";

// Differs from first_copy_only_message in that no parameter was refused: there was simply nothing
// to pass on.
inline constexpr char nothing_to_change_message[] =
    "There is already a first copy in memory and this second" QUORVEL_NL
    "copy has no parameter to change anything there." QUORVEL_NL "$";

// The doubled meaning of B shows in its letters: C, M and B choose an area to clear, while the
// question mark just reports. The report's sentences are the separate texts that follow.
inline constexpr char blank_message[] =
    "  The Blank monitor parameter must be followed by the" QUORVEL_NL
    "letter C, M or B, or by a question mark:" QUORVEL_NL
    "     BC  clears the Color adaptor's screen area (for a green or" QUORVEL_NL
    "         amber monitor on a color adaptor)," QUORVEL_NL
    "     BM  clears the Monochrome screen area," QUORVEL_NL
    "     BB  clears Both screen areas." QUORVEL_NL
    "BC, BM and BB serve when the computer starts with one monitor and" QUORVEL_NL
    "is switched to the second one later, or when it uses both." QUORVEL_NL
    "     B?  tells you the type of adaptor and whether the present" QUORVEL_NL
    "         mode is a graphic or a text mode." QUORVEL_NL "$";

// The mode texts and the three card texts are whole sentences with their own "$", so one of each
// can be printed in turn to answer "B?".
inline constexpr char text_mode_message[] = "This is a text mode." QUORVEL_NL "$";
inline constexpr char graphic_mode_message[] = "This is a graphic mode." QUORVEL_NL "$";
inline constexpr char cga_card_message[] = "You are using a CGA video card now." QUORVEL_NL "$";
inline constexpr char monochrome_card_message[] =
    "You are using a monochrome card now." QUORVEL_NL "$";
inline constexpr char ega_vga_card_message[] = "You are using a EGA/VGA card now." QUORVEL_NL "$";

inline constexpr char display_message[] =
    "The Display message is too long.  Please shorten it!" QUORVEL_NL "$";

// Says openly that the row is not checked against the screen, so a value such as 60 is accepted
// even where 25 rows are shown. Keep this in step with the limit of 100.
inline constexpr char row_message[] =
    "  The default ROW where the pop up menu appears and where" QUORVEL_NL
    "the moving message begins is the top row, row 1.  You can set the" QUORVEL_NL
    "row from \"ROW 1\" to \"ROW 100\"; it is not compared with the number" QUORVEL_NL
    "of rows on your screen.  \"RO\" may stand for \"ROW\", and the blanks" QUORVEL_NL
    "or tabs before the number may be left out, as in \"ROW5\" and \"RO5\"." QUORVEL_NL "$";

// The number counts thousands of bytes, so R32 reserves 32,000. The 4,000 for monochrome is one
// text page of 80 x 25 cells with two bytes each. The R65 examples show that the order of the
// parameters matters.
inline constexpr char reserve_message[] =
    "Valid memory reserve values are \"R4\" - \"R50\" for" QUORVEL_NL
    "saving 4,000 to 50,000 bytes of video memory.  The default is" QUORVEL_NL
    "4,000 for monochrome and 16,000 for color.  R65 is allowed only" QUORVEL_NL
    "after SD or SX:  \"QUORVEL SD R65<ntr>\" is allowed, but" QUORVEL_NL
    "\"QUORVEL R65 SD<ntr>\" is not." QUORVEL_NL "$";

// Each doubled backslash is one character in the printed text. The path names a folder and the
// file name QUORVEL is added to it, so "FC:\\BRANCH" leads to a file inside BRANCH.
inline constexpr char file_message[] =
    "  The File path parameter must be followed without any space" QUORVEL_NL
    "or tab by the path itself as in" QUORVEL_NL "     QUORVEL FC:\\BRANCH<ntr>" QUORVEL_NL
    "which makes the file C:\\BRANCH\\QUORVEL.  A \";\" is taken as \":\"" QUORVEL_NL
    "and a \"/\" as \"\\\".  \"QUORVEL FC:<ntr>\" makes the file in the current" QUORVEL_NL
    "directory of drive C:, and \"QUORVEL FC:\\<ntr>\" in its root directory." QUORVEL_NL "$";

// Here the path is well formed but its folder is absent, unlike file_message, which explains how
// the path is written. The example uses the root directory, which exists on any formatted drive.
inline constexpr char save_folder_message[] =
    "  The File path parameter names a folder that does not exist," QUORVEL_NL
    "so the screen could never be saved there.  Make the folder" QUORVEL_NL
    "first, or name one that exists, as in" QUORVEL_NL "     QUORVEL SD FC:\\<ntr>" QUORVEL_NL "$";

// The value is one 16-bit screen cell, attribute times 256 plus character. "A" in attribute 7
// would be 7 * 256 + 65 = 1857, so P1857.
inline constexpr char pattern_message[] =
    "  I was expecting the Pattern parameter to be followed by" QUORVEL_NL
    "the pattern value.  The default \"P0\" fills the screen with nulls." QUORVEL_NL
    "The allowed range is P0 to P65535.  In text mode the low byte is" QUORVEL_NL
    "the character and the high byte its attribute:  P33 fills the" QUORVEL_NL
    "screen with \"!\" in attribute 0, so that it stays blank, and P289" QUORVEL_NL
    "with \"!\" in blue (289 is 33 + 256)." QUORVEL_NL "$";

// States the limits the user has to know before locking the screen: 20 characters, and capitals
// that count as different. A change to either must be made here too.
inline constexpr char words_message[] =
    "  The Words for access to the screen after it's cleared was" QUORVEL_NL
    "not given.  It must end with <tab> or <ntr>." QUORVEL_NL
    "The words may have up to 20 characters, the extended character" QUORVEL_NL
    "set included.  Once the screen is blank, any key gives a short" QUORVEL_NL
    "chirp and QUORVEL.EXE waits for the words, ended by <ntr>, and" QUORVEL_NL
    "again after a wrong try.  Small letters and capitals differ." QUORVEL_NL "$";

inline constexpr char go_colour_message[] =
    "  The color option was expected but not found.  Allows" QUORVEL_NL
    "one color letter after the direction and the place letter:" QUORVEL_NL
    "     V  Various colors on the edge     S  Sequential colors on the edge" QUORVEL_NL
    "     E  various colors Every time      I  sequential color Increment" QUORVEL_NL
    "Without a color letter the text keeps one color." QUORVEL_NL "$";

#define QUORVEL_GO_PLACE_LINE \
    "  After GE, GU, GD, GL or GR you can only have =VSE or none." QUORVEL_NL
inline constexpr char go_place_message[] = QUORVEL_GO_PLACE_LINE QUORVEL_GO_DIRECTION_TEXT "$";
// A message that another repeats whole after a line of its own is that
// message's tail, so that the program carries its text once.
inline constexpr const char* go_direction_message =
    go_place_message + sizeof(QUORVEL_GO_PLACE_LINE) - 1;

inline constexpr char minus_message[] =
    "I was expecting one of the following to turn OFF things:" QUORVEL_NL
    "     -K  the key that brings the screen back is not passed on" QUORVEL_NL
    "     -V  graphic Video modes are switched to text mode to blank" QUORVEL_NL
    "     -E  menu <esc> sends no menu Clear key" QUORVEL_NL
    "     -T  the Text on the screen is cleared before the message" QUORVEL_NL
    "     -M  the Mouse does not count: only keys keep the screen" QUORVEL_NL "$";

inline constexpr char plus_message[] =
    "  I was expecting" QUORVEL_NL
    "     +K  the Key you type while the screen is saved is passed on" QUORVEL_NL
    "to the software.  By default it is not." QUORVEL_NL "  Or" QUORVEL_NL
    "     +V  the present graphic Video mode stays, instead of being" QUORVEL_NL
    "switched from an EGA/VGA graphic mode to CGA text mode before" QUORVEL_NL
    "the screen is blanked." QUORVEL_NL "  Or" QUORVEL_NL
    "     +E  leaving the menu with <esc> sends the key of the menu's" QUORVEL_NL
    "Clear command." QUORVEL_NL "  Or" QUORVEL_NL
    "     +T  the Text stays on the screen, so that the moving message" QUORVEL_NL
    "slowly eats it." QUORVEL_NL "  Or" QUORVEL_NL
    "     +M  moving the Mouse or pressing its buttons counts as a key:" QUORVEL_NL
    "it keeps the screen on and brings it back.  This is the default." QUORVEL_NL "$";

// The count is of disk accesses, not of time, so a low number means more frequent refreshing and
// more work: U10 refreshes five times as often as the default U50.
inline constexpr char update_message[] =
    "The Update date and time value must be followed by a value" QUORVEL_NL
    "between 1 and 65000.  With \"U10\" the internal date and time are" QUORVEL_NL
    "refreshed every 10 disk accesses (opening a file, renaming and" QUORVEL_NL
    "the like).  The default is \"U50\"; \"U50\" to \"U300\" is recommended," QUORVEL_NL
    "and \"U1\" may make the computer very slow." QUORVEL_NL "$";

// The three letters trade memory for speed: SM keeps the screen in conventional memory, SD on disk
// and SX in extended memory.
inline constexpr char save_message[] =
    "I was expecting the Save parameter followed (without any" QUORVEL_NL
    "space or tab) by the Memory option (SM) to Save screen" QUORVEL_NL
    "to Memory (default) or SD to Save screen to Disk." QUORVEL_NL
    "SM is faster but uses more memory.  SD is slower but uses" QUORVEL_NL "less memory." QUORVEL_NL
    "SX saves the screen in eXtended memory (XMS), as fast as SM" QUORVEL_NL
    "and with less memory than SD." QUORVEL_NL "$";

inline constexpr char power_message[] =
    "  The Zzz parameter puts the monitor to sleep while the screen" QUORVEL_NL
    "is blank, n minutes (0 to 59) after the blank:" QUORVEL_NL
    "     ZSn  Standby     ZUn  sUspend     ZOn  Off" QUORVEL_NL
    "     ZN   No sleep, the monitor stays on (default)" QUORVEL_NL
    "\"ZO10\" turns the monitor off ten minutes after the blank." QUORVEL_NL "$";
inline constexpr char no_power_state_message[] =
    "  The Zzz parameter asks the video BIOS for a sleep of the" QUORVEL_NL
    "monitor that this computer's video BIOS does not offer." QUORVEL_NL "$";
// Kept apart from no_xms_block_message because the remedy differs: here a driver has to be
// installed, there one is present but lacks a large enough free block.
inline constexpr char no_xms_driver_message[] =
    "  SX saves the screen in extended memory, but no extended" QUORVEL_NL
    "memory (XMS) driver is installed.  Use SM or SD instead." QUORVEL_NL "$";

inline constexpr char no_xms_block_message[] =
    "  SX saves the screen in extended memory, but the extended" QUORVEL_NL
    "memory (XMS) driver has no free block large enough for the" QUORVEL_NL
    "screen area.  Use SM or SD instead." QUORVEL_NL "$";

// Belongs to an X given together with other parameters. Removal and changes to the resident copy
// cannot be asked for in one run.
inline constexpr char remove_alone_message[] =
    "  The eXit parameter X removes the first copy of QUORVEL.EXE" QUORVEL_NL
    "from memory.  It must stand alone on the command line, as in" QUORVEL_NL
    "     QUORVEL X<ntr>" QUORVEL_NL "$";

inline constexpr char nothing_to_remove_message[] =
    "There is no copy of QUORVEL.EXE in memory to remove." QUORVEL_NL "$";

inline constexpr char removed_message[] =
    "The first copy of QUORVEL.EXE is removed from memory." QUORVEL_NL "$";

// X while the copy waits for its password or has its menu or a dialogue open.
inline constexpr char remove_waiting_message[] =
    "  The first copy of QUORVEL.EXE waits for its password or its" QUORVEL_NL
    "menu, so it stays.  Finish there, then run \"QUORVEL X\" again." QUORVEL_NL "$";

// The two digits after "interrupt " name the vector that was hooked since.
inline constexpr char hooked_since_message[] =
    "  Another program has hooked interrupt 00h since the first" QUORVEL_NL
    "copy of QUORVEL.EXE was installed, so it cannot be removed" QUORVEL_NL
    "now.  Remove that program first, then run \"QUORVEL X\" again." QUORVEL_NL "$";
// Offset of the first "0" in "00h", counted from 0 with the two leading blanks included. The array
// is constant, so the digits have to be filled in on a writable copy; for vector 1Ch the text then
// reads "interrupt 1Ch".
inline constexpr std::uint16_t hooked_since_digits = 39;
// Rewording the sentence before the number moves the digits, and the build then stops here instead
// of letting the wrong characters be overwritten.
static_assert(hooked_since_message[hooked_since_digits] == '0' &&
              hooked_since_message[hooked_since_digits + 2] == 'h');

// The limits are whole minutes, and T2 on the help page means two of them. The default of 5 is
// named on the help page as well.
inline constexpr char time_message[] =
    "Valid time values are \"T1\" through \"T59\" for " QUORVEL_NL
    "waiting 1 - 59 minutes before blanking the screen" QUORVEL_NL "Default is 5 minutes" QUORVEL_NL
    "$";

// The upper limit 255 is the largest value one byte can hold. The delay is in seconds, whereas
// interval_message counts timer ticks.
inline constexpr char clear_delay_message[] =
    "  After you type the pop up menu Clear command, the" QUORVEL_NL
    "default waits about a second before clearing the screen." QUORVEL_NL
    "You should set the value to between C1 - C255 seconds." QUORVEL_NL "$";

// 65535 is FFFFh, the highest 16-bit value; it is given up as a key code so that it can mean "send
// nothing".
inline constexpr char menu_clear_message[] =
    "  Bad range value for MC parameter." QUORVEL_NL
    "The menu's Clear command sends a key that the software should" QUORVEL_NL
    "ignore.  When your software does not, you can set another key." QUORVEL_NL
    "\"QUORVEL MC<ntr>\" tells you which key needs which value, and with" QUORVEL_NL
    "\"QUORVEL MC 65535<ntr>\" no key is sent at all." QUORVEL_NL "$";

// The value is the whole BIOS key word, scan code times 256 plus character. Enter is 1C0Dh, so 28
// * 256 + 13 = 7181 and the parameter would be M7181.
inline constexpr char hotkey_message[] =
    "  This is the hot key used to pop up the menu line." QUORVEL_NL
    "The value goes from M1 to M65535, but most of these are no valid" QUORVEL_NL
    "key codes:  \"QUORVEL M<ntr>\" tells you the value you need." QUORVEL_NL
    "MC sets the key sent by the menu's Clear command, as in" QUORVEL_NL
    "\"QUORVEL MC49,000<ntr>\"." QUORVEL_NL "$";

// The low four bits are the letter's color and the next three the background, so A15 is bright
// white on black and A31, 16 + 15, bright white on blue. From A128 on the top bit is set.
inline constexpr char attribute_message[] =
    "  Attribute values A1 - A255 are the only values allowed" QUORVEL_NL
    "for the pop up menu and the message.  A128 to A255 blink on color" QUORVEL_NL
    "monitors that do not use the 512-character set, and underline on" QUORVEL_NL
    "a monochrome monitor.  \"QUORVEL A<ntr>\" shows you what an" QUORVEL_NL
    "attribute looks like." QUORVEL_NL "$";

// Unlike A, this range begins at 0, so the two limits must not be merged into one text.
inline constexpr char alt_attribute_message[] =
    "  The alternate attribute must be followed by the value" QUORVEL_NL
    "AA0 - AA255 to be used by the \"/a\" subcommand in Display" QUORVEL_NL "parameter." QUORVEL_NL
    "$";

inline constexpr char interval_message[] =
    "  Each time the screen is blanked and the message appears" QUORVEL_NL
    "it pauses about one second before each move.  The range is I1" QUORVEL_NL
    "to I1093:  I18, the default, is one second, I9 half a second," QUORVEL_NL
    "I1 1/18 second and I1093 one minute (not I1080, since a tick is" QUORVEL_NL
    "about 1/18.2 second)." QUORVEL_NL "$";

#define QUORVEL_DAY_LINE "  Correct month value but bad day value:" QUORVEL_NL
inline constexpr char day_message[] = QUORVEL_DAY_LINE QUORVEL_MONTH_TEXT "$";
inline constexpr const char* month_message = day_message + sizeof(QUORVEL_DAY_LINE) - 1;

// For a month and day that are followed by no text; the month table is left out because both
// numbers were already accepted.
inline constexpr char day_text_message[] =
    "The Your date parameter was missing the message to use after" QUORVEL_NL
    "the month and day-of-the-month." QUORVEL_NL "$";

}  // namespace quorvel
