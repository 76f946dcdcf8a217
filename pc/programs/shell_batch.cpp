// The batch interpreter: batch files run line by line, each line read from
// the file at its saved place as DOS reads it (the file is opened and
// closed again for every line, so that a program a line runs may go
// resident, delete the file or write to it), echoed with the prompt while
// ECHO is on, and Ctrl-C between lines asks whether the batch files end.

#include "pc/programs/batch_line.h"
#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"

namespace pc {

namespace {

constexpr std::uint8_t control_c = 0x03;
constexpr std::uint8_t end_of_file = 0x1A;
constexpr std::size_t longest_batch_line = 127;
constexpr std::uint16_t batch_read_size = 128;
// An answer that never comes (input from a file at its end) ends the batch files.
constexpr int terminate_questions = 10;

}  // namespace

void CommandShell::start_batch(const std::string& path, const std::string& typed_name,
                               const std::string& tail) {
    // A CALL keeps the calling file's place, which takes the shell memory:
    // past max_called_batch_files the CALL fails as a DOS shell's does when
    // that runs out, and the calling file goes on after it. A batch file
    // that CALLs itself without end so stops, and the prompt comes back.
    if (next_batch_start_ == BatchStart::call && batches_.size() > max_called_batch_files) {
        next_batch_start_ = BatchStart::chain;
        context_.print("Insufficient memory\r\n");
        return;
    }
    BatchFile batch{
        .path = full_path(path), .next_line = 0, .arguments = batch_arguments(typed_name, tail)};
    if (batches_.empty()) {
        echo_before_batch_ = echo_on_;
    }
    if (batches_.empty() || next_batch_start_ == BatchStart::call) {
        batches_.push_back(std::move(batch));
    } else {
        batches_.back() = std::move(batch);
    }
    next_batch_start_ = BatchStart::chain;
}

void CommandShell::run_batch_files() {
    if (batches_.empty()) {
        return;
    }
    while (!batches_.empty()) {
        if (control_c_pending()) {
            ask_terminate_batch();
            continue;
        }
        const std::optional<std::string> line = next_batch_line(batches_.back());
        if (!line) {
            batches_.pop_back();
            continue;
        }
        run_batch_line(*line);
    }
    // At the prompt ECHO is as it was before the first batch file began.
    echo_on_ = echo_before_batch_;
}

std::optional<std::string> CommandShell::next_batch_line(BatchFile& batch) {
    const DosResult<std::uint16_t> file = dos_.open(batch.path, access_mode::read);
    if (!file.ok()) {
        context_.print("Batch file missing\r\n");
        return std::nullopt;
    }
    (void)dos_.seek(file.value(), SeekOrigin::start, static_cast<std::int32_t>(batch.next_line));
    const Memory& m = context_.machine().memory;
    std::string line;
    bool line_ended = false;
    bool file_ended = false;
    while (!line_ended && !file_ended) {
        const DosResult<std::uint16_t> got = dos_.read(file.value(), batch_read_size);
        if (!got.ok() || got.value() == 0) {
            file_ended = true;
            break;
        }
        for (std::uint16_t i = 0; i < got.value(); ++i) {
            const std::uint8_t byte = m.read8(platform::FarPointer::at(
                context_.own_segment(), static_cast<std::uint16_t>(ProgramContext::io_buffer + i)));
            if (byte == end_of_file) {
                // The line before Ctrl-Z still runs; the next read ends there.
                file_ended = true;
                break;
            }
            ++batch.next_line;
            if (byte == '\n') {
                line_ended = true;
                break;
            }
            if (byte != '\r' && line.size() < longest_batch_line) {
                line += static_cast<char>(byte);
            }
        }
    }
    (void)dos_.close(file.value());
    if (file_ended && line.empty() && !line_ended) {
        return std::nullopt;
    }
    return line;
}

void CommandShell::run_batch_line(const std::string& raw) {
    if (label_of(raw)) {
        return;
    }
    const std::vector<std::string> arguments = batches_.back().arguments;
    const std::string expanded = expand_batch_line(
        raw, arguments, [this](const std::string& name) { return environment_value(name); });
    const EchoedLine line =
        has_call_and_at_sign_ ? take_at_sign(expanded) : EchoedLine{.text = trimmed(expanded)};
    if (trimmed(line.text).empty()) {
        return;
    }
    if (echo_on_ && !line.quiet) {
        context_.print("\r\n" + prompt() + line.text + "\r\n");
    }
    screen_cleared_ = false;
    run_line(line.text);
}

bool CommandShell::control_c_pending() {
    // Between lines nothing waits for a key: only a key already typed counts.
    std::uint16_t key = 0;
    if (!context_.key_in_buffer() || !context_.bios_key_ready(0x01, &key) ||
        (key & 0xFF) != control_c) {
        return false;
    }
    (void)context_.bios_read_key(0x00);
    context_.print("^C\r\n");
    return true;
}

void CommandShell::ask_terminate_batch() {
    for (int asked = 0; asked < terminate_questions; ++asked) {
        context_.print("Terminate batch job (Y/N)? ");
        const char answer =
            static_cast<char>(std::toupper(static_cast<unsigned char>(context_.read_character())));
        if (answer == 'Y' || answer == 'N') {
            context_.print(std::string(1, answer) + "\r\n");
            if (answer == 'N') {
                return;
            }
            break;
        }
        context_.print("\r\n");
    }
    batches_.clear();
}

}  // namespace pc
