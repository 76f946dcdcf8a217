#pragma once
// Small text helpers shared by the PC's own programs.

#include <cctype>
#include <string>

namespace pc {

inline std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Without the blanks and tabs at either end.
inline std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return {};
    }
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

}  // namespace pc
