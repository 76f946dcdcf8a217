/*
 * Maps DOS paths to program definitions through one normal form, the upper-case base name without
 * its extension. add() and find() both build their key with program_name_of(), so letter case,
 * drive, folder and a COM or EXE ending make no difference to a lookup.
 */
#include "pc/dos/program_registry.h"

#include <cctype>

namespace pc {

std::string ProgramRegistry::program_name_of(const std::string& dos_path) {
    std::string name = dos_path;
    const std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    std::string upper;
    for (char c : name) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The first dot counts, so A.B.COM has the extension B.COM and yields an empty name, which
    // find() answers with null.
    const std::size_t dot = upper.find('.');
    if (dot != std::string::npos) {
        const std::string extension = upper.substr(dot + 1);
        // Only programs run: a name with another extension is no program.
        if (!extension.empty() && extension != "COM" && extension != "EXE") {
            return {};
        }
        upper = upper.substr(0, dot);
    }
    return upper;
}

std::string ProgramRegistry::file_name_of(const ProgramDefinition& program) {
    return program_name_of(program.name) + ".COM";
}

void ProgramRegistry::add(ProgramDefinition program) {
    // Built before the move, which may empty the name. Adding a program under a known name
    // replaces the earlier one.
    std::string key = program_name_of(program.name);
    programs_[key] = std::move(program);
}

const ProgramDefinition* ProgramRegistry::find(const std::string& dos_path) const {
    const std::string key = program_name_of(dos_path);
    if (key.empty()) {
        return nullptr;
    }
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : &it->second;
}

std::vector<std::string> ProgramRegistry::names() const {
    std::vector<std::string> result;
    for (const auto& [name, program] : programs_) {
        result.push_back(name);
    }
    return result;
}

}  // namespace pc
