#pragma once
// The programs the virtual PC can run, by name. A DOS path naming one
// ("QUORVEL", "C:\QUORVEL.COM", "quorvel.exe") finds it by its base name.

#include <map>
#include <string>
#include <vector>

#include "pc/program.h"

namespace pc {

class ProgramRegistry {
  public:
    void add(ProgramDefinition program);
    const ProgramDefinition* find(const std::string& dos_path) const;
    std::vector<std::string> names() const;

    // "C:\SUB\quorvel.com" -> "QUORVEL".
    static std::string program_name_of(const std::string& dos_path);

  private:
    std::map<std::string, ProgramDefinition> programs_;
};

}  // namespace pc
