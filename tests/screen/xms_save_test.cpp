// The screen area in an extended memory block of the virtual PC's driver:
// the largest area there and back byte for byte, and a failed move, which
// says so like a disk error and loses nothing.
#include "screen/xms_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/dos/xms_driver.h"
#include "platform/xms.h"
#include "tests/screen/disk_machine.h"
#include "tests/screen/keys.h"

namespace {

namespace k = quorvel_test::keys;
using quorvel_test::DiskMachine;

constexpr std::uint16_t largest_area_cells = 32767;
constexpr std::uint32_t largest_area_bytes = 2u * largest_area_cells;
constexpr const char* failure_message = "  Extended memory error.  Any key to continue.";

class XmsSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc.machine.make_active();
        platform::Registers r;
        r.ax = 0x0003;
        platform::interrupt(0x10, r);
        // The whole 64 KiB from B000h, both screen areas, in a pattern.
        for (std::uint32_t i = 0; i < largest_area_bytes; ++i) {
            pc.machine.memory.write8(0xB0000 + i, static_cast<std::uint8_t>(i * 13u + (i >> 8)));
        }
        before = video_bytes();
    }
    std::vector<std::uint8_t> video_bytes() const {
        std::vector<std::uint8_t> v(largest_area_bytes);
        pc.machine.memory.copy_out(0xB0000, v.data(), largest_area_bytes);
        return v;
    }
    // The block set up as SX leaves it: the area's block taken, the mode set.
    void take_block(quorvel::ResidentBlock& b) {
        quorvel::clear_flag(b, quorvel::run_flag::save_to_disk);
        quorvel::set_flag(b, quorvel::state_flag::save_to_xms);
        b.video_segment = 0xB000;
        b.save_words = largest_area_cells;
        b.xms_entry = platform::xms_driver_entry();
        const platform::XmsResult block = platform::xms_allocate(b.xms_entry, 64);
        ASSERT_TRUE(block.ok);
        b.xms_handle = block.value;
    }
    void blank_now(quorvel::ResidentBlock& b) {
        quorvel::set_flag(b, quorvel::run_flag::blank_request);
        pc.keyboard_call(0x0100);
    }
    static bool blank(const quorvel::ResidentBlock& b) {
        return quorvel::any_flag(b, quorvel::state_flag::blanked);
    }
    // The top row's text at the first wait for a key that finds a text there.
    void watch_top_row(std::string& shown) {
        pc.input.at_wait = [this, &shown](pc::Machine&) {
            const std::string row =
                pc.row_text(0, 0, static_cast<std::uint8_t>(std::strlen(failure_message)));
            if (shown.empty() && row[2] != 0) {
                shown = row;
            }
        };
    }

    DiskMachine pc;
    pc::XmsDriver xms{pc.machine, 1024};
    std::vector<std::uint8_t> before;
};

TEST_F(XmsSaveTest, TheLargestAreaGoesToTheBlockAndComesBackByteForByte) {
    pc.run([&](quorvel::ResidentBlock& b) {
        take_block(b);
        blank_now(b);
        ASSERT_TRUE(blank(b));
        const std::vector<std::uint8_t>* saved = xms.block_bytes(b.xms_handle);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(std::memcmp(saved->data(), before.data(), largest_area_bytes), 0);
        EXPECT_NE(video_bytes(), before) << "the area is filled while blank";

        pc.type({k::x, k::n});
        EXPECT_EQ(pc.keyboard_call(0x0000).ax, k::n);
        EXPECT_FALSE(blank(b));
        EXPECT_EQ(video_bytes(), before);
    });
}

TEST_F(XmsSaveTest, AFailedSaveLeavesTheScreenAsItWasAndSaysSo) {
    pc.run([&](quorvel::ResidentBlock& b) {
        take_block(b);
        platform::xms_free(b.xms_entry, b.xms_handle);  // the move now names no block
        pc.type({k::q, k::a});
        std::string shown;
        watch_top_row(shown);
        blank_now(b);
        pc.input.at_wait = nullptr;
        EXPECT_EQ(shown, failure_message);
        EXPECT_FALSE(blank(b));
        std::vector<std::uint8_t> after = video_bytes();
        constexpr std::uint32_t top_row = 0x8000;  // B800:0000, the page shown
        std::copy_n(before.begin() + top_row, 160, after.begin() + top_row);
        EXPECT_EQ(after, before) << "only the top row held the message";
        EXPECT_EQ(pc.keyboard_call(0x0000).ax, k::a) << "the key that dismissed it is consumed";
    });
}

TEST_F(XmsSaveTest, AFailedRestoreLeavesTheFillUnderItsMessage) {
    pc.run([&](quorvel::ResidentBlock& b) {
        take_block(b);
        blank_now(b);
        ASSERT_TRUE(blank(b));
        platform::xms_free(b.xms_entry, b.xms_handle);
        std::string shown;
        watch_top_row(shown);
        pc.type({k::x, k::q, k::a});
        EXPECT_EQ(pc.keyboard_call(0x0000).ax, k::a);
        pc.input.at_wait = nullptr;
        EXPECT_EQ(shown, failure_message);
        EXPECT_FALSE(blank(b));
        EXPECT_EQ(pc.machine.memory.read16(0xB8000 + 2u * 80u * 5u), 0x0000)
            << "the fill stays on the screen";
    });
}

}  // namespace
