// The shell's critical-error prompt: its text for each access and error, the
// answers it offers by the bits DOS sets, and the keys it takes.
#include "pc/programs/shell_critical_error.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace {

struct PromptCase {
    const char* name;
    // Carries the kind of access and the answers allowed: bit 0 set means writing, 08h allows
    // Fail, 10h Retry and 20h Ignore.
    std::uint8_t ah;
    std::uint8_t drive;
    std::uint8_t error_code;
    const char* prompt;
};

// 1Ch has bit 0 clear and 08h and 10h set: reading, with Retry and Fail. 3Fh adds 20h, so Ignore
// joins them. 05h has none of the three answer bits, which stands for an older DOS and gives
// Abort, Retry, Ignore. Drives count from 0 for A.
const PromptCase prompt_cases[] = {
    {"WriteProtectWriting", 0x1F, 0, 0x00,
     "\r\nWrite protect error writing drive A\r\nAbort, Retry, Fail?"},
    {"NotReadyReading", 0x1C, 1, 0x02, "\r\nNot ready reading drive B\r\nAbort, Retry, Fail?"},
    {"OtherErrorsAreGeneralFailures", 0x1E, 2, 0x0C,
     "\r\nGeneral failure reading drive C\r\nAbort, Retry, Fail?"},
    {"IgnoreWhereOffered", 0x3F, 0, 0x00,
     "\r\nWrite protect error writing drive A\r\nAbort, Retry, Ignore, Fail?"},
    {"BeforeDos310NothingIsMarkedAndIgnoreIsOffered", 0x05, 0, 0x00,
     "\r\nWrite protect error writing drive A\r\nAbort, Retry, Ignore?"},
};

class Prompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(Prompt, SaysWhatFailedAndTheAnswersOffered) {
    const PromptCase& c = GetParam();
    EXPECT_EQ(pc::critical_error_prompt(c.ah, c.drive, c.error_code), c.prompt);
}

INSTANTIATE_TEST_SUITE_P(Shell, Prompt, ::testing::ValuesIn(prompt_cases),
                         quorvel_test::CaseName{});

// The numbers are those DOS expects back from interrupt 24h: 0 ignore, 1 retry, 2 abort, 3 fail. A
// key that isn't offered gives no value, so it can't be mistaken for 0, ignore.
TEST(PromptAnswer, OnlyTheAnswersOfferedInEitherCase) {
    constexpr std::uint8_t fail_and_retry = 0x18;
    EXPECT_EQ(pc::critical_error_answer(fail_and_retry, 'a'), 2);
    EXPECT_EQ(pc::critical_error_answer(fail_and_retry, 'R'), 1);
    EXPECT_EQ(pc::critical_error_answer(fail_and_retry, 'f'), 3);
    EXPECT_EQ(pc::critical_error_answer(fail_and_retry, 'i'), std::nullopt);
    EXPECT_EQ(pc::critical_error_answer(fail_and_retry, 'x'), std::nullopt);
    EXPECT_EQ(pc::critical_error_answer(0x00, 'I'), 0) << "before DOS 3.10";
    EXPECT_EQ(pc::critical_error_answer(0x00, 'F'), std::nullopt) << "before DOS 3.10";
}

}  // namespace
