// How the batch interpreter reads a line: arguments, replaceable
// parameters and variables, "@", labels and the parts of an IF.

#include <gtest/gtest.h>

#include <map>

#include "pc/programs/batch_line.h"

namespace quorvel_test {
using namespace pc;

namespace {

struct ExpandCase {
    const char* name;
    const char* line;
    const char* expected;
};

// googletest finds this overload by the argument's type and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const ExpandCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchExpansion : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(BatchExpansion, ReplacesAsDosDoes) {
    // Element 0 is the batch file's own name, so %0 gives TEST, %1 and %2 give the two arguments,
    // and %3 is already past the end.
    const std::vector<std::string> arguments = {"TEST", "one", "Two"};
    const std::map<std::string, std::string> environment = {{"PATH", "Z:\\"},
                                                            {"GREETING", "hello there"}};
    // Matches names exactly and the map holds capitals only, so the %path% case passes only if the
    // expansion turns the name into capitals before it asks. An unknown name gives an empty
    // string, which is how [%NOSUCH%] becomes [].
    const auto lookup = [&](const std::string& name) {
        const auto it = environment.find(name);
        return it == environment.end() ? std::string() : it->second;
    };
    EXPECT_EQ(expand_batch_line(GetParam().line, arguments, lookup), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchExpansion,
    ::testing::Values(
        ExpandCase{"Arguments", "ECHO %0 %1 %2", "ECHO TEST one Two"},
        ExpandCase{"ArgumentPastTheLastIsEmpty", "ECHO [%3][%9]", "ECHO [][]"},
        ExpandCase{"DoublePercentIsOne", "ECHO 100%%", "ECHO 100%"},
        ExpandCase{"Variable", "ECHO %GREETING%!", "ECHO hello there!"},
        ExpandCase{"VariableNameInAnyCase", "SET PATH=C:\\;%path%", "SET PATH=C:\\;Z:\\"},
        ExpandCase{"UnsetVariableIsEmpty", "ECHO [%NOSUCH%]", "ECHO []"},
        ExpandCase{"LonePercentAtTheEndDropped", "ECHO 50%", "ECHO 50"},
        ExpandCase{"LonePercentInsideDropped", "ECHO 50% off", "ECHO 50 off"},
        ExpandCase{"QuotedEmptyArgument", "IF \"%3\"==\"\" GOTO END", "IF \"\"==\"\" GOTO END"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// The first parameter becomes element 0 and the tail is split after it. A run of separators counts
// as one: the two blanks between d and e, or the blank before a, make no empty argument. An empty
// tail leaves the name alone.
TEST(BatchArguments, SplitAtTheSeparatorsDosTakes) {
    EXPECT_EQ(batch_arguments("test", " a,b;c=d  e\tf"),
              (std::vector<std::string>{"test", "a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(batch_arguments("T.BAT", ""), (std::vector<std::string>{"T.BAT"}));
}

// Only an "@" that comes first after any blanks counts, and it is removed together with those
// blanks; one inside the line stays as text.
TEST(BatchLines, AtSignKeepsALineFromBeingEchoed) {
    EXPECT_TRUE(take_at_sign("  @ECHO OFF").quiet);
    EXPECT_EQ(take_at_sign("  @ECHO OFF").text, "ECHO OFF");
    EXPECT_FALSE(take_at_sign("ECHO a@b").quiet);
    EXPECT_EQ(take_at_sign("ECHO a@b").text, "ECHO a@b");
}

// A label is the first word after the colon, so "here" is left out of LOOP. label_named reads a
// name with or without its colon and gives the same form as label_of, so the two can be compared
// directly.
TEST(BatchLines, LabelsCompareInCapitalsOnTheirFirstEightCharacters) {
    EXPECT_EQ(label_of(":start"), "START");
    EXPECT_EQ(label_of("  :Loop here"), "LOOP");
    // Both are cut to LONGLABE, so they differ only beyond the eighth character and count as the
    // same label.
    EXPECT_EQ(label_of(":LONGLABEL1"), label_of(":longlabel2"));
    // A colon later in the line makes no label, and the result is empty rather than an empty name.
    EXPECT_FALSE(label_of("ECHO :x"));
    EXPECT_EQ(label_named(" :start"), "START");
    EXPECT_EQ(label_named("start"), "START");
}

// The defaults let a case that must be refused give just its name, its arguments and false; the
// other fields are not looked at then.
struct IfCase {
    const char* name;
    const char* arguments;
    bool valid;
    IfTest::Kind kind = IfTest::Kind::equal;
    bool negated = false;
    // Holds the first string of a comparison, but also the number after ERRORLEVEL or the path
    // after EXIST; right stays empty for those two kinds.
    const char* left = "";
    const char* right = "";
    const char* command = "";
};

void PrintTo(const IfCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchIf : public ::testing::TestWithParam<IfCase> {};

TEST_P(BatchIf, TakesItsParts) {
    const IfCase& c = GetParam();
    const std::optional<IfTest> test = parse_if(c.arguments);
    // Stops the test on a mismatch, so the checks below never read a result that isn't there.
    ASSERT_EQ(test.has_value(), c.valid);
    if (!c.valid) {
        return;
    }
    EXPECT_EQ(test->kind, c.kind);
    EXPECT_EQ(test->negated, c.negated);
    EXPECT_EQ(test->left, c.left);
    EXPECT_EQ(test->right, c.right);
    EXPECT_EQ(test->command, c.command);
}

// In "NOT a==b ECHO differ", NOT sets negated, a and b become left and right, and the rest is the
// command, kept in the case it was typed. Lower-case keywords are taken too, as "not errorlevel"
// shows.
INSTANTIATE_TEST_SUITE_P(
    Batch, BatchIf,
    ::testing::Values(
        IfCase{"Errorlevel", "ERRORLEVEL 1 GOTO FAILED", true, IfTest::Kind::errorlevel, false, "1",
               "", "GOTO FAILED"},
        IfCase{"NotErrorlevel", "not errorlevel 2 echo low", true, IfTest::Kind::errorlevel, true,
               "2", "", "echo low"},
        IfCase{"ErrorlevelNeedsANumber", "ERRORLEVEL x ECHO no", false},
        IfCase{"Exist", "EXIST C:\\AUTOEXEC.BAT CALL C:\\AUTOEXEC", true, IfTest::Kind::exist,
               false, "C:\\AUTOEXEC.BAT", "", "CALL C:\\AUTOEXEC"},
        IfCase{"Equal", "%1==x ECHO one", true, IfTest::Kind::equal, false, "%1", "x", "ECHO one"},
        IfCase{"EqualWithBlanksAround", "\"a\" == \"b\" ECHO same", true, IfTest::Kind::equal,
               false, "\"a\"", "\"b\"", "ECHO same"},
        IfCase{"NotEqual", "NOT a==b ECHO differ", true, IfTest::Kind::equal, true, "a", "b",
               "ECHO differ"},
        // What an empty %1 leaves: the reason for IF "%1"=="".
        IfCase{"EmptyFirstString", "==x ECHO one", false}, IfCase{"NoCommand", "a==a", false},
        IfCase{"NoDoubleEquals", "a=b ECHO x", false}, IfCase{"Nothing", "", false}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace quorvel_test
