/*
 * Checks the text that a script's run reports: program output turned into UTF-8 lines, differences
 * between two video states or two copies of display memory, and the one-line summary of the video
 * mode. The comparisons work on plain values built by hand, a changed copy against its original.
 * The summary needs a real machine with a VGA BIOS, whose state is changed step by step, so each
 * expected line there depends on the calls before it.
 */
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/display_memory_compare.h"
#include "app/video_state_compare.h"
#include "pc/bios/bios.h"
#include "pc/bios/vbe.h"

namespace {

TEST(ScriptOutput, DosBytesBecomeUtf8Lines) {
    // A carriage return is dropped, alone or before a line feed, so C and D end up side by side.
    // Byte 07h leaves nothing, while 01h and B0h become the characters the PC's screen shows for
    // them.
    EXPECT_EQ(app::output_as_text("A\r\nB\nC\rD\x07\x01\xB0"), "A\nB\nCD☺░");
}

TEST(VideoStateCompare, CountsTheColoursThatDifferAndNamesEachRegister) {
    app::SeenVideoState before;
    before.registers = {0x0F, 0x06, 0x00, 0x00, 0x05};
    app::SeenVideoState after = before;
    EXPECT_TRUE(app::compare_video_state(before, after).empty());
    // A colour takes three bytes, so index 3 * 21h + 2 = 101 is its third. The next line changes
    // colour F0h, and the report counts colours rather than bytes: 2, with the lower one named
    // first.
    after.colours[3 * 0x21 + 2] = 9;  // blue of colour 21h
    after.colours[3 * 0xF0] = 9;
    after.registers.map_mask = 0x05;
    after.registers.graphics_mode = 0x02;
    EXPECT_EQ(app::compare_video_state(before, after),
              (std::vector<std::string>{"colours: 2 of 256 differ, the first 21h",
                                        "map mask 0Fh, now 05h", "graphics mode 00h, now 02h"}));
}

TEST(DisplayMemoryCompare, NamesEachPlaneThatDiffers) {
    // Four planes of 64 KiB lie one after the other, so a byte's index is plane * 10000h + offset.
    // The report gives the offset within its plane.
    std::vector<std::uint8_t> before(4 * 0x10000, 0x11);
    std::vector<std::uint8_t> after = before;
    EXPECT_EQ(app::compare_display_memory(before, after, app::MemoryPieces::planes),
              std::vector<std::string>{"vram same"});
    after[2 * 0x10000 + 0x20] = 0;
    after[2 * 0x10000 + 0x41] = 0;
    after[3 * 0x10000 + 0xFFFF] = 0;
    EXPECT_EQ(app::compare_display_memory(before, after, app::MemoryPieces::planes),
              (std::vector<std::string>{"plane 2: 2 of 65536 bytes differ, the first at 0020h",
                                        "plane 3: 1 of 65536 bytes differ, the first at FFFFh"}));
    // Without planes (a CGA's window), and against memory of another size.
    EXPECT_EQ(app::compare_display_memory(std::vector<std::uint8_t>(0x10000, 1),
                                          std::vector<std::uint8_t>(0x10000, 2),
                                          app::MemoryPieces::window),
              std::vector<std::string>{"window: 65536 of 65536 bytes differ, the first at 0000h"});
    // Sizes that do not match give a single line instead of a count of bytes.
    EXPECT_EQ(app::compare_display_memory({}, std::vector<std::uint8_t>(0x10000),
                                          app::MemoryPieces::window)
                  .size(),
              1u);
    // A VBE mode's memory in banks; the last one is as long as the picture.
    std::vector<std::uint8_t> picture(640 * 480, 7);
    // 640 * 480 is 307200 bytes: four banks of 65536 and a fifth, bank 4, with the 45056 left
    // over.
    std::vector<std::uint8_t> changed = picture;
    changed[4 * 0x10000 + 0x10] = 0;
    changed[0x12] = 0;
    EXPECT_EQ(app::compare_display_memory(picture, changed, app::MemoryPieces::banks),
              (std::vector<std::string>{"bank 0: 1 of 65536 bytes differ, the first at 0012h",
                                        "bank 4: 1 of 45056 bytes differ, the first at 0010h"}));
}

TEST(ScriptOutput, VideoTellsTheVbeModeBankAndAMonitorNotOn) {
    pc::Machine machine;
    pc::Bios bios(machine, pc::Adapter::vga);
    EXPECT_EQ(app::video_line(bios), "mode 03h page 0 columns 80");
    pc::Vbe& vbe = *bios.video().vbe();
    ASSERT_EQ(vbe.set_mode(0x0103), pc::VbeStatus::success);
    ASSERT_TRUE(bios.video().select_bank(7));
    EXPECT_EQ(app::video_line(bios), "mode FFh page 0 columns 100 vbe 0103h bank 7");
    ASSERT_TRUE(bios.video().set_display_start(3, 600));
    EXPECT_EQ(app::video_line(bios), "mode FFh page 0 columns 100 vbe 0103h bank 7 start 3,600");
    // A start at 0,0 is the normal one and is not told, so the lines below carry no "start".
    ASSERT_TRUE(bios.video().set_display_start(0, 0));
    // The first element spells out std::pair, which gives the plain braces after it their type.
    // The states are ints there, hence the cast below.
    for (const auto& [state, name] :
         {std::pair{0x01, "standby"}, {0x02, "suspend"}, {0x04, "off"}}) {
        ASSERT_EQ(vbe.set_power(static_cast<std::uint8_t>(state)), pc::VbeStatus::success);
        EXPECT_EQ(app::video_line(bios),
                  std::string("mode FFh page 0 columns 100 vbe 0103h bank 7 monitor ") + name);
    }
    // The monitor is switched on again first, so that what the line says next comes from the
    // clocking mode alone. Bit 20h of that register turns the screen off.
    ASSERT_EQ(vbe.set_power(0x00), pc::VbeStatus::success);
    bios.video().planes().set_clocking_mode(0x21);
    EXPECT_EQ(app::video_line(bios), "mode FFh page 0 columns 100 vbe 0103h bank 7 screen off");
    // A standard mode set ends the VBE mode and turns the screen on again, so the line is back to
    // its short form.
    bios.video().set_mode(0x12);
    EXPECT_EQ(app::video_line(bios), "mode 12h page 0 columns 80");
}

}  // namespace
