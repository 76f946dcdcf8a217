#pragma once
// The fields of ResidentBlock by name, for the script command that shows a
// field of the resident copy: where each lies, how long it is, and how it is
// shown.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pc {
class Machine;
}

namespace app {

enum class FieldKind : std::uint8_t {
    number,       // 1 or 2 bytes, little-endian, in decimal
    text,         // bytes up to the first zero (or the field's end)
    bytes,        // in hex, two digits a byte
    far_pointer,  // segment:offset in hex
    flag,         // one bit of a byte, 0 or 1
};

struct ResidentField {
    std::string_view name;
    std::uint16_t offset;
    std::uint16_t size;
    FieldKind kind;
    std::uint8_t mask = 0;  // the bit of a flag
};

// The field by its name: the member's name, a nested member as
// "hook_table.prev_int16" or, where the name is unique, just "prev_int16", or
// one of the run_flags and state_flags bits.
std::optional<ResidentField> find_resident_field(std::string_view name);

// The field's value as the script shows it, reading the block's bytes through
// `read_byte(offset)`.
std::string field_value_text(const ResidentField& field,
                             const std::function<std::uint8_t(std::uint16_t)>& read_byte);

// The resident copy's segment, as the install check on the equipment-list
// interrupt answers a later run of the program; empty when none is resident.
std::optional<std::uint16_t> find_resident_copy(pc::Machine& machine);

// Whether the resident copy at `segment` keeps the screen blank.
bool resident_copy_blanked(const pc::Machine& machine, std::uint16_t segment);

// Where the resident copy at `segment` draws its moving message: row and
// column on the screen, the output origin added.
struct MessagePlace {
    int row = 0;
    int column = 0;
};
MessagePlace resident_message_place(const pc::Machine& machine, std::uint16_t segment);

// Every field in the block's order, the nested members and flag bits beside
// the fields that hold them.
std::span<const ResidentField> all_resident_fields();

// The whole block as "name value" lines, one for every field: what a
// comparison of two copies' blocks reads.
std::string block_text(const std::function<std::uint8_t(std::uint16_t)>& read_byte);

}  // namespace app
