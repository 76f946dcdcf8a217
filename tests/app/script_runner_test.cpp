#include "app/script_runner.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptOutput, DosBytesBecomeUtf8Lines) {
    EXPECT_EQ(app::output_as_text("A\r\nB\nC\rD\x07\x01\xB0"), "A\nB\nCD☺░");
}

}  // namespace
