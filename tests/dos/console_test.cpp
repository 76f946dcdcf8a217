// Console input waits as a DOS console does: it polls the keyboard service
// with function 01h until a key is there and then reads it with 00h.

#include <gtest/gtest.h>

#include "tests/dos/dos_fixture.h"

namespace quorvel_test {
using namespace pc;

namespace {

constexpr platform::FarPointer hook_at = platform::FarPointer::at(0x9000, 0x0000);

// Presses a key after a number of waits; until then time passes.
class KeyAfterWaits : public InputSource {
  public:
    KeyAfterWaits(VirtualPc& pc, int waits, std::string keys)
        : pc_(pc), waits_(waits), keys_(std::move(keys)) {}
    void on_idle(Machine&) override {
        if (--waits_ == 0) {
            pc_.type_text(keys_);
        }
        if (waits_ < -10) {
            throw SessionEnded{"no more keys"};
        }
    }

  private:
    VirtualPc& pc_;
    int waits_;
    std::string keys_;
};

struct ConsoleCase {
    const char* name;
    std::uint16_t ax;
    std::string typed;
};

void PrintTo(const ConsoleCase& c, std::ostream* os) {
    *os << c.name;
}

const ConsoleCase console_cases[] = {
    {"InputWithEcho", 0x0100, "a"},
    {"InputWithoutEcho", 0x0800, "a"},
    {"DirectInput", 0x0700, "a"},
    {"BufferedLine", 0x0A00, "ab\r"},
};

class ConsoleInput : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleInput, PollsWithStatusThenReads) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    Machine& m = pc.machine;
    std::vector<std::uint8_t> functions;
    const platform::FarPointer previous = m.vector(0x16);
    m.register_routine(
        hook_at,
        [&] {
            functions.push_back(m.cpu.ah());
            m.jump(previous);
        },
        "recording hook");
    m.set_vector(0x16, hook_at);
    KeyAfterWaits input(pc, 5, GetParam().typed);
    const std::uint64_t ticks_before = m.ticks_fallen_due();
    run_in_program(
        pc,
        [&](ProgramContext& context) {
            context.machine().memory.write8(
                platform::FarPointer::at(context.own_segment(), ProgramContext::line_buffer), 10);
            platform::Registers r;
            r.ax = GetParam().ax;
            r.ds = context.own_segment();
            r.dx = ProgramContext::line_buffer;
            context.dos(r);
        },
        "", &input);
    // Several polls while no key was there, and no read before the key came.
    ASSERT_GE(functions.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(functions[i], 0x01) << i;
    }
    EXPECT_EQ(std::count(functions.begin(), functions.end(), 0x00),
              static_cast<long>(GetParam().typed.size()));
    EXPECT_EQ(functions.back(), 0x00);
    EXPECT_GE(m.ticks_fallen_due() - ticks_before, 4u);  // time ran while it waited
}

INSTANTIATE_TEST_SUITE_P(Dos, ConsoleInput, ::testing::ValuesIn(console_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Console, LineEditorTakesBackspaceAndGivesTheLine) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    pc.type_text("abx\bc\r");
    std::string line;
    run_in_program(pc, [&](ProgramContext& context) { line = context.read_line(20); });
    EXPECT_EQ(line, "abc");
    EXPECT_EQ(pc.take_output(), "abx\b \bc\r\n");
}

// Alpha (E0h) typed on the keypad is a character of the line; the grey
// cursor keys, which carry E0h with their scan codes, add nothing.
TEST(Console, LineEditorKeepsAlphaAndSkipsGreyKeys) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    pc.type_text("a\xE0");
    pc.type_key(*Bios::named_key("GreyLeft"));
    pc.type_text("b\r");
    std::string line;
    run_in_program(pc, [&](ProgramContext& context) { line = context.read_line(20); });
    EXPECT_EQ(line,
              "a\xE0"
              "b");
}

TEST(Console, ExtendedKeyReadsAsZeroThenScanCode) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    pc.type_key(*Bios::named_key("F1"));
    std::uint8_t first = 0xFF, second = 0;
    run_in_program(pc, [&](ProgramContext& context) {
        first = context.read_character();
        second = context.read_character();
    });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0x3B);
}

TEST(Console, DisplayStringGoesThroughBiosTeletype) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    run_in_program(pc, [&](ProgramContext& context) {
        context.put_string(ProgramContext::text_buffer, "Hi$ignored");
        platform::Registers r;
        r.ax = 0x0900;
        r.ds = context.own_segment();
        r.dx = ProgramContext::text_buffer;
        context.dos(r);
    });
    EXPECT_EQ(pc.take_output(), "Hi");
    EXPECT_EQ(pc.bios.cell(0, 0) & 0xFF, 'H');
    EXPECT_EQ(pc.bios.cell(0, 1) & 0xFF, 'i');
}

// Ctrl-C waiting at a console output call (02h, 09h): DOS takes it, echoes
// ^C and raises interrupt 23h. Its own handler ends the program; one that
// returns lets the call go on. Another key waiting is left alone.
struct BreakCase {
    const char* name;
    std::uint16_t ax;
    char waiting;
    bool own_handler;
    TerminationType ends;
    const char* output;
    int handler_calls;
};

const BreakCase break_cases[] = {
    {"DisplayOutputEndsTheProgram", 0x0241, '\x03', false, TerminationType::control_c, "^C\r\n", 0},
    {"DisplayStringEndsTheProgram", 0x0900, '\x03', false, TerminationType::control_c, "^C\r\n", 0},
    {"HandlerThatReturnsLetsTheStringOut", 0x0900, '\x03', true, TerminationType::normal,
     "^C\r\nHi", 1},
    {"OtherKeyIsLeftWaiting", 0x0900, 'a', false, TerminationType::normal, "Hi", 0},
};

void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << c.name;
}

class ControlC : public ::testing::TestWithParam<BreakCase> {};

TEST_P(ControlC, RaisesTheBreakInterruptAtConsoleOutput) {
    const BreakCase& c = GetParam();
    TemporaryFolder folder;
    VirtualPc pc(config_on(folder));
    Machine& m = pc.machine;
    int calls = 0;
    m.register_routine(
        hook_at,
        [&] {
            ++calls;
            m.return_from_interrupt();
        },
        "break handler");
    pc.type_text(std::string(1, c.waiting));
    const ExecResult r = run_in_program(pc, [&](ProgramContext& context) {
        if (c.own_handler) {
            m.set_vector(0x23, hook_at);
        }
        context.put_string(ProgramContext::text_buffer, "Hi$");
        platform::Registers call;
        call.ax = c.ax;
        call.dx = c.ax == 0x0900 ? ProgramContext::text_buffer : 'H';
        call.ds = context.own_segment();
        context.dos(call);
        if (c.ax == 0x0241) {
            call.dx = 'i';
            context.dos(call);
        }
    });
    EXPECT_EQ(r.type, c.ends);
    EXPECT_EQ(pc.take_output(), c.output);
    EXPECT_EQ(calls, c.handler_calls);
    EXPECT_EQ(!pc.bios.key_buffer_empty(), c.waiting == 'a');
}

INSTANTIATE_TEST_SUITE_P(Dos, ControlC, ::testing::ValuesIn(break_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace quorvel_test
