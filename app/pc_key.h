#pragma once
// A key for the virtual PC as the front end and the scripts describe it: a
// character to type (code page 437), a named key ("Enter", "Alt-M",
// "Shift-F5"), or a raw BIOS key value. The BIOS's key table turns it into the
// key value the keyboard service returns.

#include <cstdint>
#include <ostream>
#include <string>

namespace app {

struct PcKey {
    enum class Kind : std::uint8_t { character, named, raw };

    Kind kind = Kind::character;
    std::uint8_t character = 0;
    std::string name;
    std::uint16_t raw = 0;

    static PcKey of_character(std::uint8_t c) { return {Kind::character, c, {}, 0}; }
    static PcKey of_name(std::string n) { return {Kind::named, 0, std::move(n), 0}; }
    static PcKey of_raw(std::uint16_t value) { return {Kind::raw, 0, {}, value}; }

    bool operator==(const PcKey&) const = default;
};

// For test messages and the help text.
std::string describe(const PcKey& key);
inline std::ostream& operator<<(std::ostream& out, const PcKey& key) {
    return out << describe(key);
}

}  // namespace app
