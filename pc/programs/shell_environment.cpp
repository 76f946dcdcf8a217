// The shell's environment and SET.

#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"
#include "platform/prefix_fields.h"

namespace pc {

namespace {

constexpr std::uint16_t environment_field = platform::psp_field::environment;
constexpr std::uint16_t own_environment_paragraphs = 32;  // 512 bytes, room for SET
// Bounds the scan when no empty string is met, and keeps the 16-bit index from wrapping.
constexpr std::uint16_t environment_scan_limit = 0x7FFF;

}  // namespace

void CommandShell::take_own_environment() {
    // Read before the prefix field changes, because environment_strings follows that field to find
    // the block.
    const std::vector<std::string> strings = environment_strings();
    platform::Registers allocate;
    allocate.ax = 0x4800;
    allocate.bx = own_environment_paragraphs;
    const platform::Registers block = context_.dos(allocate);
    if (block.carry()) {
        return;  // SET then works within the block DOS gave
    }
    Machine& m = context_.machine();
    const platform::FarPointer field = platform::FarPointer::at(context_.psp(), environment_field);
    const std::uint16_t given = m.memory.read16(field);
    // The field must name the new block before the strings are stored, since store_environment
    // writes wherever it points. The old segment is held in given and released last.
    m.memory.write16(field, block.ax);
    store_environment(strings);
    platform::Registers release;
    release.ax = 0x4900;
    release.es = given;
    context_.dos(release);
}

std::vector<std::string> CommandShell::environment_strings() {
    Machine& m = context_.machine();
    const std::uint16_t segment =
        m.memory.read16(platform::FarPointer::at(context_.psp(), environment_field));
    std::vector<std::string> strings;
    std::string current;
    for (std::uint16_t i = 0; i < environment_scan_limit; ++i) {
        const std::uint8_t b = m.memory.read8(platform::FarPointer::at(segment, i));
        if (b != 0) {
            current += static_cast<char>(b);
            continue;
        }
        // A zero right after another zero, or at the very start, is the empty string that ends the
        // environment.
        if (current.empty()) {
            break;
        }
        strings.push_back(current);
        current.clear();
    }
    return strings;
}

// Writes the strings back, ended by an empty one; false when the block
// holds too few bytes for them.
bool CommandShell::store_environment(const std::vector<std::string>& strings) {
    Machine& m = context_.machine();
    const std::uint16_t segment =
        m.memory.read16(platform::FarPointer::at(context_.psp(), environment_field));
    // The block's size, from the memory arena header in front of it.
    const std::uint32_t room = static_cast<std::uint32_t>(m.memory.read16(platform::FarPointer::at(
                                   static_cast<std::uint16_t>(segment - 1), 3))) *
                               16;
    // Starts at 1 for the closing zero; each string adds its length and its own zero. "A=1" and
    // "B=2" need 1 + 4 + 4 = 9 bytes.
    std::uint32_t needed = 1;
    for (const std::string& s : strings) {
        needed += static_cast<std::uint32_t>(s.size()) + 1;
    }
    // Checked before the first write, so a refusal leaves the block as it was.
    if (needed > room) {
        return false;
    }
    std::uint16_t at = 0;
    for (const std::string& s : strings) {
        for (char c : s) {
            m.memory.write8(platform::FarPointer::at(segment, at++), static_cast<std::uint8_t>(c));
        }
        m.memory.write8(platform::FarPointer::at(segment, at++), 0);
    }
    m.memory.write8(platform::FarPointer::at(segment, at), 0);
    return true;
}

// SET lists the environment; SET NAME=TEXT sets a variable (the name in
// capitals), SET NAME= removes it.
void CommandShell::set(const std::string& arguments) {
    std::vector<std::string> strings = environment_strings();
    const std::string given = trimmed(arguments);
    if (given.empty()) {
        for (const std::string& s : strings) {
            context_.print(s + "\r\n");
        }
        return;
    }
    const std::size_t equals = given.find('=');
    const std::string name = upper(trimmed(given.substr(0, equals)));
    // Without an equals sign the name above is the whole text, so this test must come before the
    // value is cut out.
    if (equals == std::string::npos || name.empty()) {
        context_.print("Syntax error\r\n");
        return;
    }
    // Spaces right behind the equals sign belong to the value: "SET A= B" stores "A= B".
    const std::string value = given.substr(equals + 1);
    // Names are compared in capitals, so an entry stored in small letters is replaced too. The new
    // value goes to the end of the list; an empty one leaves just the removal.
    std::erase_if(strings,
                  [&](const std::string& s) { return upper(s.substr(0, s.find('='))) == name; });
    if (!value.empty()) {
        strings.push_back(name + "=" + value);
    }
    // Only the local list has changed so far: when it does not fit, the environment keeps the
    // variable's old value.
    if (!store_environment(strings)) {
        context_.print("Out of environment space\r\n");
    }
}
}  // namespace pc
