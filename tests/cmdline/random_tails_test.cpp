// Random and mutated command tails, seeded and repeatable: whatever the line,
// the run ends with exit code 0 or 1 or installs, never faults the machine,
// writes nothing outside its own image, its prefix, its stack and the
// resident copy's option fields, and a line that ends in an error leaves the
// resident copy byte for byte as it was.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "pc/machine_fault.h"
#include "tests/cmdline/cmdline_machine.h"

namespace quorvel_test {
namespace {

using quorvel::ResidentBlock;

// Runs the scanner on a thousand generated command tails and compares all of the machine's memory
// before and after each. Half of the tails are random characters and half are these lines with a
// few changes, which get deeper into the options than pure noise would. About half of the rounds
// have a resident copy in memory, and that decides which bytes outside the program's own may
// differ. One generator, passed by reference, drives every choice, so adding or moving a draw
// changes all tails after it.
const char* const valid_lines[] = {
    "T2 U300 P289 I9 C5 MC49,000 M12800 AA7 A15 ROW5 GUVS +K+V+T+B+E",
    "Y1 5my birthday\tDQuorvel /t /d\tFC:\\TEMP",
    "SD R65 BM B? T.",
    "Wpass word\tGE=E RUN T3",
    "t2bm r10 sd sm h",
    "A",
    "M",
    "MC",
    "D\x80\xFF text\tT 1,0",
};

// Uses the generator's raw output with a remainder instead of a standard distribution, whose
// results may differ between libraries and would make a failing round hard to repeat.
std::string random_tail(std::mt19937& random) {
    // The repeated blanks make separators more frequent than a single entry would.
    static const std::string alphabet =
        "BDRFPWGUSHTCMAIYbdrfpwguhtcmaiy-+?.=,;/\\:0123456789     \t\x80\xFF\x01\x7F";
    std::string tail;
    // Gives 0 to 126 characters, which with the closing carriage return fills the 127 bytes a DOS
    // prefix has for the tail.
    const std::size_t length = random() % 127;
    for (std::size_t i = 0; i < length; ++i) {
        // About one character in eight can be any byte value, including zero.
        tail += random() % 8 == 0 ? static_cast<char>(random() % 256)
                                  : alphabet[random() % alphabet.size()];
    }
    return tail;
}

std::string mutated_tail(std::mt19937& random) {
    std::string tail = valid_lines[random() % std::size(valid_lines)];
    const int mutations = 1 + static_cast<int>(random() % 4);
    // Erasing can empty the line, and the remainder by its size below would then divide by zero,
    // so the loop stops.
    for (int m = 0; m < mutations && !tail.empty(); ++m) {
        const std::size_t at = random() % tail.size();
        switch (random() % 4) {
            case 0:
                tail[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                tail.erase(at, 1);
                break;
            case 2:
                // The literal has 14 characters before its terminator, so the remainder does not
                // pick the closing zero.
                tail.insert(at, 1, "0123456789 ,\tX"[random() % 14]);
                break;
            default:
                // Runs of up to 12 nines reach past 32 bits: ten of them already exceed
                // 4294967295.
                tail.insert(at, std::string(1 + random() % 12, '9'));
                break;
        }
    }
    // Holds the same limit as the random tails. The longest line above has 63 characters and four
    // insertions add at most 48, giving 111, so the cut matters only if longer lines are added.
    return tail.substr(0, 126);
}

// A range of linear addresses; the end is the first byte no longer in it.
struct Region {
    std::uint32_t begin;
    std::uint32_t end;
};

// The resident fields a second run, the key-code finder or the picker may write.
std::vector<Region> resident_option_fields() {
    // A segment counts units of 16 bytes, hence the shift by four to get a linear address.
    const std::uint32_t base = static_cast<std::uint32_t>(resident_segment) << 4;
    std::vector<Region> regions;
#define FIELD(name)                                          \
    regions.push_back({base + offsetof(ResidentBlock, name), \
                       base + offsetof(ResidentBlock, name) + sizeof(ResidentBlock::name)})
    // An option that starts writing another resident field needs an entry here. The password, the
    // save size and the video segment are not listed, so a write to them in a resident copy fails
    // the test.
    FIELD(run_flags);
    FIELD(state_flags);
    FIELD(refresh_every);
    FIELD(refresh_countdown);
    FIELD(message_text);
    FIELD(expand_flags);
    FIELD(fill_cell);
    FIELD(move_direction);
    FIELD(move_options);
    FIELD(hotkey);
    FIELD(clear_key);
    FIELD(text_attr);
    FIELD(alt_attr);
    FIELD(row_origin);
    FIELD(idle_reload);
    FIELD(idle_countdown);
    FIELD(move_interval);
    FIELD(move_countdown);
    FIELD(save_file_path);
    FIELD(birthday_text);
    FIELD(birthday_day);
    FIELD(birthday_month);
    FIELD(date_text);
    FIELD(clear_delay);
#undef FIELD
    return regions;
}

TEST(RandomTails, EndCleanlyAndTouchOnlyWhatTheyMay) {
    std::mt19937 random(20240501);
    const std::vector<Region> resident_fields = resident_option_fields();
    // The prefix takes 100h bytes, or 10h paragraphs, directly below the program's segment, so the
    // allowed range starts there.
    const std::uint32_t own_begin = static_cast<std::uint32_t>(own_segment - 0x10) << 4;
    const std::uint32_t own_end =
        (static_cast<std::uint32_t>(own_segment) << 4) + quorvel::program_image_size;
    const std::uint32_t stack_begin = 0x90000;
    const std::uint32_t stack_end = 0xA0000;

    for (int round = 0; round < 1000; ++round) {
        const std::string tail = round % 2 == 0 ? random_tail(random) : mutated_tail(random);
        const bool with_resident_copy = random() % 2 == 0;
        SCOPED_TRACE("round " + std::to_string(round) + " tail \"" + tail + "\"");

        // A new machine for each round keeps a tail from being affected by what an earlier one
        // wrote.
        CmdlineMachine pc;
        if (with_resident_copy) {
            pc.make_resident_copy();
        }
        pc.set_scroll_lock(random() % 2 == 0);
        for (int k = 0; k < 6; ++k) {
            const std::uint16_t keys[] = {0x1C0D, 0x3920, 0x4B00, 0x4D00, 0x4800,
                                          0x5000, 0x4700, 0x4F00, 0x1E61, 0x3200};
            pc.keys.push_back(keys[random() % std::size(keys)]);
        }
        // Some lines make the program wait for keys. After six random ones these four follow,
        // ending in three escapes (ASCII 1Bh), so a run that still wants more is treated as stuck.
        pc.keys.insert(pc.keys.end(), {0x1E61, 0x011B, 0x011B, 0x011B});

        // Taken after the resident copy is set up, so that its creation does not count as a write
        // of the scan.
        std::vector<std::uint8_t> before(pc.machine.memory.size);
        pc.machine.memory.copy_out(0, before.data(), pc.machine.memory.size);
        const std::vector<std::uint8_t> resident_before = pc.resident_bytes();

        RunEnd end;
        try {
            end = pc.scan(tail);
        } catch (const pc::MachineFault& fault) {
            FAIL() << "machine fault: " << fault.what();
        } catch (const KeysRanOut&) {
            FAIL() << "the run kept asking for keys";
        }
        ASSERT_NE(end.kind, RunEnd::Kind::returned);
        if (end.kind == RunEnd::Kind::exit) {
            ASSERT_TRUE(end.exit_code == 0 || end.exit_code == 1) << end.exit_code;
        } else {
            // Reached when the run installed, which is right only if no copy was there before.
            ASSERT_FALSE(with_resident_copy) << "a second copy installed itself";
        }
        // Exit code 1 stands for a refused line, and options read before the error must not have
        // reached the resident copy.
        if (end.kind == RunEnd::Kind::exit && end.exit_code == 1) {
            ASSERT_EQ(pc.resident_bytes(), resident_before);
        }

        std::vector<std::uint8_t> after(pc.machine.memory.size);
        pc.machine.memory.copy_out(0, after.data(), pc.machine.memory.size);
        // Compares values, so a write that stores the byte already there goes unnoticed.
        for (std::uint32_t at = 0; at < after.size(); ++at) {
            if (after[at] == before[at] || (at >= own_begin && at < own_end) ||
                (at >= stack_begin && at < stack_end)) {
                continue;
            }
            bool allowed = false;
            // Without a resident copy nothing more is allowed, even for a run that installs.
            if (with_resident_copy) {
                for (const Region& r : resident_fields) {
                    allowed = allowed || (at >= r.begin && at < r.end);
                }
            }
            ASSERT_TRUE(allowed) << "wrote outside its own memory at linear " << std::hex << at;
        }
    }
}

}  // namespace
}  // namespace quorvel_test
