// Random and mutated command lines given to QUORVEL on the whole virtual PC,
// with and without a copy already resident: every run ends with exit code 0
// or 1 or stays resident (only when no copy is), the machine never faults,
// and a run that ends with exit code 1 leaves the resident copy's options as
// they were.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "pc/machine_fault.h"
#include "tests/support/quorvel_pc.h"

namespace quorvel_test {
namespace {

using quorvel::ResidentBlock;

// Presses a few keys, then Esc for as long as anyone asks: every dialogue of
// the command line ends on Esc (the picker, the finder's "bye") or on any key
// (the first help page).
class KeysThenEscape : public pc::InputSource {
  public:
    KeysThenEscape(pc::VirtualPc& pc, std::vector<std::uint16_t> keys)
        : pc_(pc), keys_(std::move(keys)) {}
    void on_idle(pc::Machine&) override {
        if (!pc_.bios.key_buffer_empty()) {
            return;
        }
        if (++asked_ > 200) {
            throw pc::SessionEnded{"the program kept waiting for keys"};
        }
        pc_.bios.press_key(next_ < keys_.size() ? keys_[next_++] : 0x011B);
    }

  private:
    pc::VirtualPc& pc_;
    std::vector<std::uint16_t> keys_;
    std::size_t next_ = 0;
    int asked_ = 0;
};

// The option values of the resident copy that no resident routine changes
// by itself (countdowns, clock and live state bits left out).
std::vector<std::uint8_t> resident_options(const ResidentBlock& b) {
    std::vector<std::uint8_t> bytes;
    const auto add = [&](const void* field, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(field);
        bytes.insert(bytes.end(), p, p + size);
    };
#define ADD(name) add(&b.name, sizeof b.name)
    ADD(refresh_every);
    ADD(message_text);
    ADD(fill_cell);
    ADD(move_direction);
    ADD(move_options);
    ADD(hotkey);
    ADD(clear_key);
    ADD(text_attr);
    ADD(alt_attr);
    ADD(row_origin);
    ADD(idle_reload);
    ADD(move_interval);
    ADD(save_file_path);
    ADD(birthday_text);
    ADD(birthday_day);
    ADD(birthday_month);
    ADD(clear_delay);
    ADD(password);
    ADD(save_words);
    ADD(video_segment);
#undef ADD
    bytes.push_back(static_cast<std::uint8_t>(b.run_flags & 0x1F));
    bytes.push_back(static_cast<std::uint8_t>(b.state_flags & 0x10));
    return bytes;
}

std::string random_line(std::mt19937& random) {
    static const char* const pieces[] = {
        "T2",      "T.",   "T0",        "T99999999999", "U300", "U0",  "P289", "I9",        "I0",
        "C5",      "C0",   "MC49,000",  "M12800",       "M0",   "AA7", "A15",  "A0",        "ROW5",
        "ROW0",    "GUVS", "GUL",       "GX",           "+K",   "-V",  "+X",   "FC:\\TEMP", "F",
        "Y1 5day", "Y13",  "DHello /t", "SD",           "SM",   "R10", "R65",  "BM",        "BX",
        "H",       "RUN",  "W",         "Wpass",        "X",    "\t",  " ",    ",",         "\x80",
        "\xFF",
    };
    std::string line;
    const int count = static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) {
        line += pieces[random() % std::size(pieces)];
        if (random() % 3 != 0) {
            line += ' ';
        }
        if (random() % 10 == 0 && !line.empty()) {
            line[random() % line.size()] = static_cast<char>(random() % 256);
        }
    }
    return line.substr(0, 120);
}

TEST(WholeProgramTails, EndCleanlyAndLeaveTheResidentCopyAloneOnAnError) {
    std::mt19937 random(19890105);
    for (int round = 0; round < 300; ++round) {
        quorvel_test::QuorvelPc qpc;
        const bool with_resident_copy = round % 2 == 0;
        if (with_resident_copy) {
            ASSERT_EQ(qpc.run_quorvel(" T3 U100").type, pc::TerminationType::resident);
        }
        const std::optional<std::uint16_t> segment = qpc.resident_segment();
        ASSERT_EQ(segment.has_value(), with_resident_copy);
        const std::vector<std::uint8_t> before =
            segment ? resident_options(qpc.resident_block(*segment)) : std::vector<std::uint8_t>{};

        for (int run = 0; run < 6; ++run) {
            const std::string line = random_line(random);
            SCOPED_TRACE("round " + std::to_string(round) + " run " + std::to_string(run) +
                         " line \"" + line + "\"");
            std::vector<std::uint16_t> keys;
            for (int k = 0; k < 3; ++k) {
                const std::uint16_t choices[] = {0x1C0D, 0x3920, 0x4D00, 0x5000, 0x1E61, 0x3F00};
                keys.push_back(choices[random() % std::size(choices)]);
            }
            KeysThenEscape input(qpc.pc, keys);
            pc::ExecResult result;
            try {
                result = qpc.run_quorvel(" " + line, &input);
            } catch (const pc::MachineFault& fault) {
                FAIL() << "machine fault: " << fault.what();
            }
            if (result.type == pc::TerminationType::resident) {
                ASSERT_FALSE(qpc.resident_segment().has_value() && with_resident_copy)
                    << "a second copy stayed resident";
                break;  // this PC now has a copy; the next round starts afresh
            }
            ASSERT_EQ(result.type, pc::TerminationType::normal);
            ASSERT_TRUE(result.exit_code == 0 || result.exit_code == 1) << int{result.exit_code};
            if (with_resident_copy && result.exit_code == 1) {
                ASSERT_EQ(resident_options(qpc.resident_block(*segment)), before);
            }
            if (with_resident_copy && result.exit_code == 0) {
                break;  // changed on purpose: later runs compare against new values
            }
        }
    }
}

}  // namespace
}  // namespace quorvel_test
