/*
 * Lets a test run a piece of C++ as a program inside the virtual PC, with a host folder as drive
 * C:. A test makes a TemporaryFolder, builds the PC from config_on and passes a body to
 * run_in_program; the body's DOS calls then act on that folder. The folder must outlive the PC, as
 * the configuration holds only its path and the destructor deletes the contents.
 */
#include "tests/dos/dos_fixture.h"

#include <cstdlib>
#include <sstream>

namespace quorvel_test {
using namespace pc;

TemporaryFolder::TemporaryFolder() {
    // mkdtemp replaces the six X's in this buffer, so the path is stored only after the call.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-dos-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    // Entries cannot be removed from a folder without write permission, so the owner's rights are
    // restored first. The error code keeps the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void TemporaryFolder::write(const std::string& relative, const std::string& content) const {
    const auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

std::string TemporaryFolder::read(const std::string& relative) const {
    // A missing file reads as an empty string; exists() tells the two apart.
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TemporaryFolder::exists(const std::string& relative) const {
    return std::filesystem::exists(path_ / relative);
}

VirtualPcConfig config_on(const TemporaryFolder& c_drive, DosDateTime start) {
    VirtualPcConfig config;
    config.drives['C'] = c_drive.path();
    config.start = start;
    return config;
}

ExecResult run_in_program(VirtualPc& pc, const std::function<void(ProgramContext&)>& body,
                          const std::string& tail, InputSource* input) {
    ProgramDefinition program;
    program.name = "TEST";
    program.minimum_bytes = ProgramContext::memory_bytes;
    Machine& machine = pc.machine;
    // The entry holds its own copy of the body but only a reference to the machine, which belongs
    // to the PC.
    program.entry = [&machine, body] {
        ProgramContext context(machine);
        body(context);
        context.exit(0);
    };
    pc.register_program(std::move(program));
    return pc.run_program("TEST", tail, input);
}

platform::Registers dos_in_program(VirtualPc& pc, const platform::Registers& call) {
    platform::Registers result;
    run_in_program(pc, [&](ProgramContext& context) { result = context.dos(call); });
    return result;
}

platform::Registers path_call(ProgramContext& c, std::uint16_t ax, const std::string& path,
                              std::uint16_t cx) {
    // Each call overwrites the path left by the one before.
    c.put_string(ProgramContext::path_a, path);
    platform::Registers r;
    r.ax = ax;
    r.cx = cx;
    r.ds = c.own_segment();
    r.dx = ProgramContext::path_a;
    return c.dos(r);
}

::testing::AssertionResult shows_in_order(const std::string& out,
                                          const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& text : texts) {
        const std::size_t found = out.find(text, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "missing: " << text << "\nin:\n" << out;
        }
        // Searching goes on after the match, so texts cannot overlap: "aba" then "ab" is not found
        // in "abab".
        at = found + text.size();
    }
    return ::testing::AssertionSuccess();
}

std::string run_shell(VirtualPc& pc, std::deque<std::string> lines) {
    TypedLines input(pc, std::move(lines));
    // The session lasts until TypedLines runs out of lines and throws SessionEnded.
    pc.run(input);
    return pc.take_output();
}

}  // namespace quorvel_test
