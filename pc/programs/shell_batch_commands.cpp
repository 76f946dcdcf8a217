// The commands of batch files: ECHO, REM, PAUSE, GOTO, IF, SHIFT and CALL
// (CALL from DOS 3.30 on). Outside a batch file GOTO and SHIFT do nothing;
// the others work at the prompt too.

#include <cstdlib>

#include "pc/programs/batch_line.h"
#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"

namespace pc {

void CommandShell::echo(const std::string& arguments) {
    std::string text = arguments;
    // Tested before trimming and before ON and OFF, so ".ON" prints "ON" and a lone "." prints an
    // empty line.
    if (!text.empty() && text[0] == '.') {
        context_.print(text.substr(1) + "\r\n");
        return;
    }
    text = trimmed(text);
    if (upper(text) == "ON" || upper(text) == "OFF") {
        echo_on_ = upper(text) == "ON";
        return;
    }
    if (text.empty()) {
        context_.print(std::string("ECHO is ") + (echo_on_ ? "on" : "off") + "\r\n");
        return;
    }
    context_.print(text + "\r\n");
}

void CommandShell::rem(const std::string&) {}

void CommandShell::pause(const std::string&) {
    context_.print("Press any key to continue . . .");
    std::uint8_t key = context_.read_character();
    if (key == 0) {
        (void)context_.read_character();  // an extended key's second byte
    }
    if (key == 0x03) {
        context_.print("^C\r\n");
        // A Y empties batches_, which ends the loop in run_batch_files; after an N the batch goes
        // on with its next line.
        if (!batches_.empty()) {
            ask_terminate_batch();
        }
        return;
    }
    context_.print("\r\n");
}

void CommandShell::go_to(const std::string& arguments) {
    if (batches_.empty()) {
        return;
    }
    const std::string label = label_named(arguments);
    BatchFile& batch = batches_.back();
    batch.next_line = 0;
    // next_batch_line moves the saved place past each line it returns, so at a match the batch
    // already stands behind the label. The search starts at the top of the file, so the first of
    // two equal labels wins. An empty label matches nothing and ends the batch as a missing one
    // does.
    while (const std::optional<std::string> line = next_batch_line(batch)) {
        if (!label.empty() && label_of(*line) == label) {
            return;
        }
    }
    context_.print("Label not found\r\n");
    batches_.pop_back();
}

void CommandShell::if_command(const std::string& arguments) {
    const std::optional<IfTest> test = parse_if(arguments);
    if (!test) {
        context_.print("Syntax error\r\n");
        return;
    }
    bool holds = false;
    switch (test->kind) {
        case IfTest::Kind::errorlevel:
            // At least, not equal: exit code 3 also satisfies ERRORLEVEL 2, so scripts test the
            // highest code first.
            holds = last_exit_code_ >= std::atoi(test->left.c_str());
            break;
        case IfTest::Kind::exist: {
            // A file, a pattern that finds one, or a device.
            holds = dos_.find_first(test->left, 0).ok();
            // A search with attribute 0 passes over hidden and system files, which can still be
            // opened. A pattern cannot be opened, so for it the search result stands.
            const DosResult<std::uint16_t> opened = dos_.open(test->left, access_mode::read);
            if (opened.ok()) {
                holds = true;
                (void)dos_.close(opened.value());
            }
            break;
        }
        case IfTest::Kind::equal:
            holds = test->left == test->right;
            break;
    }
    // With NOT the command runs when the test fails. It goes through run_line, so it may be
    // another IF or a GOTO.
    if (holds != test->negated) {
        run_line(test->command);
    }
}

void CommandShell::shift(const std::string&) {
    if (!batches_.empty() && !batches_.back().arguments.empty()) {
        batches_.back().arguments.erase(batches_.back().arguments.begin());
    }
}

void CommandShell::call(const std::string& arguments) {
    if (!has_call_and_at_sign_) {
        context_.print("Bad command or file name\r\n");
        return;
    }
    // Makes start_batch push the new file on top of the running one instead of replacing it, so
    // the caller resumes afterwards.
    next_batch_start_ = BatchStart::call;
    run_line(arguments);
    // Needed when the line started no batch file: otherwise the next batch named without CALL
    // would nest too.
    next_batch_start_ = BatchStart::chain;
}

}  // namespace pc
