#include <gtest/gtest.h>

#include "tests/dos/dos_fixture.h"

namespace pc::testing {
namespace {

TEST(Shell, EchoesAtThePrompt) {
    TemporaryFolder c;
    VirtualPc pc(config_on(c));
    const std::string out = run_shell(pc, {"ECHO hello"});
    EXPECT_NE(out.find("C:\\>ECHO hello\r\nhello\r\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace pc::testing
