#pragma once
// The programs the virtual PC can run, by name. A DOS path naming one
// ("QUORVEL", "C:\QUORVEL.COM", "quorvel.exe") finds it by its base name.

#include <map>
#include <string>
#include <vector>

#include "pc/program.h"

namespace pc {

// The drive the programs' files lie on, apart from the user's drives.
inline constexpr char programs_drive = 'Z';
inline constexpr const char* programs_drive_root = "Z:\\";

class ProgramRegistry {
  public:
    void add(ProgramDefinition program);
    const ProgramDefinition* find(const std::string& dos_path) const;
    std::vector<std::string> names() const;

    // "C:\SUB\quorvel.com" -> "QUORVEL".
    static std::string program_name_of(const std::string& dos_path);
    // "QUORVEL" -> "QUORVEL.COM": the name of the program's file.
    static std::string file_name_of(const ProgramDefinition& program);

  private:
    std::map<std::string, ProgramDefinition> programs_;
};

}  // namespace pc
