#pragma once
// A virtual PC on a temporary drive folder, and an input source that types
// command lines at the shell one after another and then ends the session.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/programs/program_context.h"
#include "pc/virtual_pc.h"

namespace quorvel_test {

class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& relative, const std::string& content) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

  private:
    std::filesystem::path path_;
};

// Types each line at the next wait for input; ends the session when none is left.
class TypedLines : public pc::InputSource {
  public:
    TypedLines(pc::VirtualPc& pc, std::deque<std::string> lines)
        : pc_(pc), lines_(std::move(lines)) {}
    void on_idle(pc::Machine&) override {
        if (lines_.empty()) {
            throw pc::SessionEnded{"script done"};
        }
        pc_.type_line(lines_.front());
        lines_.pop_front();
    }

  private:
    pc::VirtualPc& pc_;
    std::deque<std::string> lines_;
};

// Ends the session at the first wait.
class EndAtOnce : public pc::InputSource {
  public:
    void on_idle(pc::Machine&) override { throw pc::SessionEnded{"end"}; }
};

pc::VirtualPcConfig config_on(const TemporaryFolder& c_drive,
                              pc::DosDateTime start = {1993, 6, 15, 12, 0, 0});

// Runs `body` as the entry of a program named TEST (then exit code 0).
pc::ExecResult run_in_program(pc::VirtualPc& pc,
                              const std::function<void(pc::ProgramContext&)>& body,
                              const std::string& tail = "", pc::InputSource* input = nullptr);

// Runs a program that makes the one DOS call and returns what DOS gave back.
platform::Registers dos_in_program(pc::VirtualPc& pc, const platform::Registers& call);

// A DOS call with DS:DX at a zero-terminated path written into the own segment.
platform::Registers path_call(pc::ProgramContext& c, std::uint16_t ax, const std::string& path,
                              std::uint16_t cx = 0);

// Runs the shell with the lines typed and returns everything written to the console.
std::string run_shell(pc::VirtualPc& pc, std::deque<std::string> lines);

// Whether `out` shows each text, one after the other; the first missing one
// and `out` are told.
::testing::AssertionResult shows_in_order(const std::string& out,
                                          const std::vector<std::string>& texts);

}  // namespace quorvel_test
