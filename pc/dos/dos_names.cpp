/*
 * Puts file names into DOS 8.3 form and compares them. Names from programs go through
 * canonical_dos_name, which checks, upper-cases and cuts them; host names pass the same function
 * but are refused if it changes more than their case. Matching works on the eleven-character form
 * and expects names already made canonical, since it compares letters exactly. The functions share
 * no state.
 */
#include "pc/dos/dos_names.h"

#include <cctype>

namespace pc {

namespace {

// Bytes from 80h up are accepted. Wildcards are refused here, and canonical_dos_name lets them
// through itself when asked to.
bool allowed_in_name(unsigned char c) {
    if (c < 0x20) {
        return false;
    }
    switch (c) {
        case '"':
        case '*':
        case '+':
        case ',':
        case '/':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '?':
        case '[':
        case '\\':
        case ']':
        case '|':
        case ' ':
            return false;
        default:
            return true;
    }
}

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

std::optional<std::string> canonical_dos_name(std::string_view component, Wildcards wildcards) {
    if (component == "." || component == "..") {
        return std::string(component);
    }
    const std::size_t dot = component.find('.');
    std::string_view base = component.substr(0, dot);
    std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : component.substr(dot + 1);
    // At most one dot, and something before it: A.B.C and .TXT are refused, while FOO. passes and
    // becomes FOO.
    if (extension.find('.') != std::string_view::npos || base.empty()) {
        return std::nullopt;
    }
    auto take = [wildcards](std::string_view part,
                            std::size_t limit) -> std::optional<std::string> {
        std::string out;
        for (char c : part) {
            const auto u = static_cast<unsigned char>(c);
            const bool wildcard = c == '?' || c == '*';
            if (!(allowed_in_name(u) || (wildcards == Wildcards::kept && wildcard))) {
                return std::nullopt;
            }
            // Extra characters are dropped but still checked, so LONGFILENAME becomes LONGFILE,
            // yet a bad character in the cut part refuses the name.
            if (out.size() < limit) {
                out += upper(c);
            }
        }
        return out;
    };
    auto b = take(base, 8);
    auto e = take(extension, 3);
    if (!b || !e) {
        return std::nullopt;
    }
    return e->empty() ? *b : *b + "." + *e;
}

std::optional<std::string> dos_name_of_host_entry(std::string_view host_name) {
    if (host_name == "." || host_name == "..") {
        return std::nullopt;
    }
    auto canonical = canonical_dos_name(host_name, Wildcards::refused);
    if (!canonical) {
        return std::nullopt;
    }
    std::string host_upper;
    for (char c : host_name) {
        host_upper += upper(c);
    }
    // A trailing dot or a cut name would give two host names one DOS name.
    if (host_upper != *canonical) {
        return std::nullopt;
    }
    return canonical;
}

std::string eleven_character_form(std::string_view canonical_name) {
    std::string out(11, ' ');
    if (canonical_name == "." || canonical_name == "..") {
        out.replace(0, canonical_name.size(), canonical_name);
        return out;
    }
    const std::size_t dot = canonical_name.find('.');
    auto fill = [&out](std::string_view part, std::size_t start, std::size_t limit) {
        for (std::size_t i = 0; i < part.size() && i < limit; ++i) {
            if (part[i] == '*') {
                for (std::size_t j = i; j < limit; ++j) {
                    out[start + j] = '?';
                }
                return;
            }
            out[start + i] = part[i];
        }
    };
    fill(canonical_name.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) {
        fill(canonical_name.substr(dot + 1), 8, 3);
    }
    return out;
}

bool dos_name_matches(std::string_view pattern, std::string_view name) {
    const std::string p = eleven_character_form(pattern);
    const std::string n = eleven_character_form(name);
    for (std::size_t i = 0; i < 11; ++i) {
        // Since short names are padded, a question mark also matches the blank after a name's end.
        if (p[i] != '?' && p[i] != n[i]) {
            return false;
        }
    }
    return true;
}

// The extension is ignored, so NUL.TXT is the device too. The name must already be in upper case.
bool is_device_name(std::string_view canonical_name) {
    const std::string_view base = canonical_name.substr(0, canonical_name.find('.'));
    return base == "CON" || base == "NUL" || base == "AUX" || base == "PRN" || base == "COM1" ||
           base == "LPT1";
}

}  // namespace pc
