/*
 * Describes members of the resident block in a compile-time table of name, offset, size and kind,
 * and turns their bytes into text. A lookup by name gives a table entry, field_value_text formats
 * one entry, and block_text formats the whole table. The formatting reads through a callback that
 * takes an offset in the block, so it does not depend on where the block lies. For the copy in the
 * PC's memory, find_resident_copy gives the segment that the callers need first; the blanked state
 * and the message place are then read straight from memory, without the table.
 */
#include "app/resident_fields.h"

#include <array>
#include <cstddef>
#include <cstdio>

#include "app/cp437.h"
#include "pc/machine.h"
#include "resident/install_check.h"
#include "resident/resident_block.h"

namespace app {

namespace {

using quorvel::HookTable;
using quorvel::ResidentBlock;
using quorvel::ResidentDirectory;

// Picks the kind from the member's type: a far pointer is tested first, an integral type is a
// number, and whatever is left, such as an array or a struct, is shown as raw bytes. A character
// array would land in bytes too, so the type alone cannot mark a text.
template <typename T>
constexpr FieldKind kind_of() {
    if constexpr (std::is_same_v<T, platform::FarPointer>) {
        return FieldKind::far_pointer;
    } else if constexpr (std::is_integral_v<T>) {
        return FieldKind::number;
    } else {
        return FieldKind::bytes;
    }
}

// Name, offset and size come from the member itself, so moving or resizing it in ResidentBlock
// needs no change in the table. The member's spelling becomes the name that scripts use, so
// renaming it also changes what a script must write.
#define QUORVEL_FIELD(member)                                                   \
    ResidentField {                                                             \
#member, static_cast < std::uint16_t>(offsetof(ResidentBlock, member)), \
            static_cast < std::uint16_t>(sizeof(ResidentBlock::member)),        \
            kind_of < decltype(ResidentBlock::member)>()                        \
    }
// Sets the kind by hand, because kind_of would give bytes for a character array. Use it for
// members whose text ends at a zero or at the field's end.
#define QUORVEL_TEXT(member)                                                             \
    ResidentField {                                                                      \
#member, static_cast < std::uint16_t>(offsetof(ResidentBlock, member)),          \
            static_cast < std::uint16_t>(sizeof(ResidentBlock::member)), FieldKind::text \
    }
// The offset is the outer member's place in the block plus the inner member's place in Type, so
// Type has to be the type of the outer member. The adjacent literals join into one name, such as
// "hook_table.count".
#define QUORVEL_NESTED(outer, Type, member)                                                        \
    ResidentField {                                                                                \
#outer "." #member,                                                                        \
            static_cast < std::uint16_t>(offsetof(ResidentBlock, outer) + offsetof(Type, member)), \
            static_cast < std::uint16_t>(sizeof(Type::member)),                                    \
            kind_of < decltype(Type::member)>()                                                    \
    }
// A bit of a flag byte, named `bit` in the namespace `space` of the byte `space`s.
#define QUORVEL_FLAG(space, bit)                                                                   \
    ResidentField {                                                                                \
#bit, static_cast < std::uint16_t>(offsetof(ResidentBlock, space##s)), 1, FieldKind::flag, \
            quorvel::space::bit.mask                                                               \
    }

// The one table behind both the lookup and the dump: its order is the order of block_text's lines,
// and a member that is not listed can be neither found nor printed. Entries overlap on purpose. A
// flag entry covers the same byte as run_flags or state_flags, with size 1 and the bit's mask, and
// a nested entry lies inside its outer field, so the sizes do not add up to the block's size. The
// array's length follows from the list.
constexpr std::array fields = {
    QUORVEL_FLAG(run_flag, save_to_disk),
    QUORVEL_FLAG(run_flag, unblank_sends_clear_key),
    QUORVEL_FLAG(run_flag, keep_video_mode),
    QUORVEL_FLAG(run_flag, keep_text),
    QUORVEL_FLAG(run_flag, short_beep),
    QUORVEL_FLAG(run_flag, blank_request),
    QUORVEL_FLAG(run_flag, mode_switched),
    QUORVEL_FLAG(state_flag, busy),
    QUORVEL_FLAG(state_flag, in_tick),
    QUORVEL_FLAG(state_flag, save_to_xms),
    QUORVEL_FLAG(state_flag, pass_unblank_key),
    QUORVEL_FLAG(state_flag, move_due),
    QUORVEL_FLAG(state_flag, blanked),

    QUORVEL_FIELD(run_flags),
    QUORVEL_FIELD(reserved_after_run_flags),
    QUORVEL_FIELD(state_flags),
    QUORVEL_NESTED(resident_directory, ResidentDirectory, layout_version),
    QUORVEL_NESTED(resident_directory, ResidentDirectory, reserved),
    QUORVEL_NESTED(resident_directory, ResidentDirectory, save_file_path),
    QUORVEL_NESTED(resident_directory, ResidentDirectory, notice_text),
    QUORVEL_NESTED(resident_directory, ResidentDirectory, save_area),
    QUORVEL_NESTED(resident_directory, ResidentDirectory, hook_table),
    QUORVEL_NESTED(resident_directory, ResidentDirectory, message_text),
    QUORVEL_NESTED(resident_directory, ResidentDirectory, date_text),
    QUORVEL_FIELD(reserved_head),

    QUORVEL_TEXT(save_file_path),
    QUORVEL_FIELD(saved_cursor),
    QUORVEL_FIELD(max_column),
    QUORVEL_FIELD(max_row),
    QUORVEL_FIELD(column_origin),
    QUORVEL_FIELD(row_origin),
    QUORVEL_FIELD(hook_table),
    QUORVEL_NESTED(hook_table, HookTable, count),
    QUORVEL_NESTED(hook_table, HookTable, numbers),
    QUORVEL_NESTED(hook_table, HookTable, prev_int11),
    QUORVEL_NESTED(hook_table, HookTable, prev_int16),
    QUORVEL_NESTED(hook_table, HookTable, prev_int1c),
    QUORVEL_NESTED(hook_table, HookTable, prev_int21),
    QUORVEL_NESTED(hook_table, HookTable, equipment_hook),
    QUORVEL_NESTED(hook_table, HookTable, keyboard_hook),
    QUORVEL_NESTED(hook_table, HookTable, timer_hook),
    QUORVEL_NESTED(hook_table, HookTable, dos_call_hook),
    QUORVEL_NESTED(hook_table, HookTable, signature),
    QUORVEL_FIELD(key_read_function),
    QUORVEL_FIELD(text_attr),
    QUORVEL_FIELD(alt_attr),
    QUORVEL_FIELD(scroll_offset),
    QUORVEL_FIELD(expanded_last),
    QUORVEL_FIELD(hotkey),
    QUORVEL_FIELD(clear_key),
    QUORVEL_FIELD(video_mode),
    QUORVEL_FIELD(adapter_kind),
    QUORVEL_FIELD(video_offset),
    QUORVEL_FIELD(video_segment),
    QUORVEL_FIELD(save_words),
    QUORVEL_FIELD(fill_cell),
    QUORVEL_FIELD(video_page),
    QUORVEL_FIELD(resident_segment),
    QUORVEL_FIELD(saved_sp),
    QUORVEL_FIELD(saved_ss),
    QUORVEL_TEXT(password),
    QUORVEL_FIELD(password_end),
    QUORVEL_TEXT(message_text),
    QUORVEL_TEXT(expanded_text),
    QUORVEL_FIELD(line_save),
    QUORVEL_TEXT(date_text),
    QUORVEL_FIELD(idle_countdown),
    QUORVEL_FIELD(idle_reload),
    QUORVEL_FIELD(dos_major),
    QUORVEL_TEXT(notice_text),
    QUORVEL_FIELD(stack_top),
    QUORVEL_FIELD(series_claims),
    QUORVEL_FIELD(resident_code_before),

    QUORVEL_FIELD(clock_minute),
    QUORVEL_FIELD(clock_hour),
    QUORVEL_FIELD(ticks_to_minute),
    QUORVEL_FIELD(move_interval),
    QUORVEL_FIELD(move_countdown),
    QUORVEL_FIELD(blank_minutes),
    QUORVEL_FIELD(blank_hours),
    QUORVEL_FIELD(total_minutes),
    QUORVEL_FIELD(total_hours),
    QUORVEL_FIELD(entry_return),
    QUORVEL_FIELD(out_flags),
    QUORVEL_FIELD(out_end_column),
    QUORVEL_FIELD(out_start),
    QUORVEL_FIELD(clear_delay),
    QUORVEL_FIELD(last_key),
    QUORVEL_FIELD(expand_flags),
    QUORVEL_FIELD(dos_seconds),
    QUORVEL_FIELD(refresh_every),
    QUORVEL_FIELD(refresh_countdown),
    QUORVEL_FIELD(in_refresh),
    QUORVEL_FIELD(chirp_start_low),
    QUORVEL_FIELD(chirp_start_high),
    QUORVEL_FIELD(month_names),
    QUORVEL_TEXT(birthday_text),
    QUORVEL_FIELD(birthday_day),
    QUORVEL_FIELD(birthday_month),
    QUORVEL_FIELD(move_phase),
    QUORVEL_FIELD(move_options),
    QUORVEL_FIELD(move_direction),
    QUORVEL_FIELD(msg_column),
    QUORVEL_FIELD(msg_row),

    QUORVEL_TEXT(menu_line),
    QUORVEL_FIELD(indos_flag),
    QUORVEL_FIELD(dos_function_entered),
    QUORVEL_FIELD(deferred_work),
    QUORVEL_FIELD(bracket_depth),
    QUORVEL_FIELD(xms_entry),
    QUORVEL_FIELD(xms_handle),
    QUORVEL_FIELD(critical_error_answer),
    QUORVEL_FIELD(critical_error_vector_kept),
    QUORVEL_FIELD(critical_error_code),
    QUORVEL_FIELD(critical_error_flag),
    QUORVEL_FIELD(critical_error_depth),
    QUORVEL_FIELD(critical_error_retries),
    QUORVEL_FIELD(plane_keep_paragraph),
    QUORVEL_FIELD(mouse_driver),
    QUORVEL_FIELD(mouse_column),
    QUORVEL_FIELD(mouse_row),
    QUORVEL_FIELD(mouse_buttons),
    QUORVEL_FIELD(multiplex_number),
    QUORVEL_FIELD(multiplex_hooked),
    QUORVEL_FIELD(multiplex_signature),
    QUORVEL_FIELD(multiplex_hooks),
    QUORVEL_FIELD(multiplex_hotkeys),
    QUORVEL_FIELD(vbe_mode),
    QUORVEL_FIELD(vbe_window),
    QUORVEL_FIELD(vbe_start_pixel),
    QUORVEL_FIELD(vbe_start_line),
    QUORVEL_FIELD(vbe_frame_buffer),
    QUORVEL_FIELD(vbe_memory_model),
    QUORVEL_FIELD(vbe_flags),
    QUORVEL_FIELD(power_state),
    QUORVEL_FIELD(power_minutes),
    QUORVEL_FIELD(resident_code_after),
    QUORVEL_FIELD(password_code),
};

#undef QUORVEL_FIELD
#undef QUORVEL_TEXT
#undef QUORVEL_NESTED
#undef QUORVEL_FLAG

// A text's bytes behind its zero, from the zero to the last byte that is not
// zero, as " (then HEX)"; nothing when they are all zero.
void append_bytes_behind_text(std::string& out, const ResidentField& field,
                              const std::function<std::uint8_t(std::uint16_t)>& read_byte) {
    const auto at = [&](std::uint16_t i) {
        return read_byte(static_cast<std::uint16_t>(field.offset + i));
    };
    // Index of the ending zero, or field.size when the text fills the field; in that case nothing
    // lies behind it and the function returns without output.
    std::uint16_t zero = 0;
    while (zero < field.size && at(zero) != 0) {
        ++zero;
    }
    // One past the last byte that is not zero, searched backwards but not below the ending zero.
    // For the eight bytes 41 42 00 43 00 00 00 00, zero is 2 and last is 4, and the output is "
    // (then 0043)".
    std::uint16_t last = field.size;
    while (last > zero && at(static_cast<std::uint16_t>(last - 1)) == 0) {
        --last;
    }
    if (last <= zero + 1) {
        return;
    }
    out += " (then ";
    char hex[4];
    for (std::uint16_t i = zero; i < last; ++i) {
        // Two digits and the closing zero fit in the buffer, as each value is one byte.
        std::snprintf(hex, sizeof hex, "%02X", at(i));
        out += hex;
    }
    out += ")";
}

}  // namespace

std::span<const ResidentField> all_resident_fields() {
    // The table has static storage, so the span stays valid for the whole run.
    return fields;
}

// Exact names are tried over the whole table before short ones. "save_file_path" therefore gives
// the block's own text, and the member of the same name inside resident_directory needs its full
// dotted name.
std::optional<ResidentField> find_resident_field(std::string_view name) {
    for (const ResidentField& f : fields) {
        if (f.name == name) {
            return f;
        }
    }
    // A nested member by its own name, when no other member has it.
    std::optional<ResidentField> found;
    for (const ResidentField& f : fields) {
        // Compares only what follows the dot, so "count" finds "hook_table.count". Names without a
        // dot were dealt with in the first pass.
        const auto dot = f.name.find('.');
        if (dot != std::string_view::npos && f.name.substr(dot + 1) == name) {
            // A second match makes the short name ambiguous. It is then refused, so that the
            // answer does not depend on the table's order.
            if (found) {
                return std::nullopt;
            }
            found = f;
        }
    }
    return found;
}

std::string field_value_text(const ResidentField& field,
                             const std::function<std::uint8_t(std::uint16_t)>& read_byte) {
    const auto at = [&](std::uint16_t i) {
        return read_byte(static_cast<std::uint16_t>(field.offset + i));
    };
    // Large enough for the longest piece formatted here, a far pointer of nine characters and its
    // closing zero.
    char text[16];
    switch (field.kind) {
        case FieldKind::flag:
            return (at(0) & field.mask) != 0 ? "1" : "0";
        case FieldKind::number: {
            // The low byte comes first: 34h 12h gives 1234h, shown as 4660. A one-byte field must
            // not read at(1), which belongs to the next member.
            unsigned value = at(0);
            if (field.size == 2) {
                value |= static_cast<unsigned>(at(1)) << 8;
            }
            return std::to_string(value);
        }
        case FieldKind::far_pointer:
            // A far pointer is stored with its offset first and low bytes first, so the bytes are
            // read from the back: 78 56 34 12 shows as 1234:5678.
            std::snprintf(text, sizeof text, "%02X%02X:%02X%02X", at(3), at(2), at(1), at(0));
            return text;
        case FieldKind::text: {
            std::string out;
            for (std::uint16_t i = 0; i < field.size; ++i) {
                const std::uint8_t c = at(i);
                if (c == 0) {
                    break;
                }
                // One CP437 byte can take several bytes in UTF-8, so the result can be longer than
                // the field.
                append_cp437_as_utf8(out, c);
            }
            return out;
        }
        case FieldKind::bytes: {
            std::string out;
            // The bytes run together in memory order, without swapping, so a word inside such a
            // field shows its low byte first.
            for (std::uint16_t i = 0; i < field.size; ++i) {
                std::snprintf(text, sizeof text, "%02X", at(i));
                out += text;
            }
            return out;
        }
    }
    return {};
}

std::optional<std::uint16_t> find_resident_copy(pc::Machine& machine) {
    // Starts from a copy of the current registers, so that the call's inputs are not written into
    // the CPU's own; only the four set below matter for the request.
    platform::Registers check = machine.cpu;
    check.ax = quorvel::resident_request_ax;
    check.bx = quorvel::install_check_bx;
    // Zero stands for "no copy": when no handler answers and CX comes back as it went in, the test
    // below sees 0.
    check.cx = 0;
    check.dx = 0;
    const std::uint16_t segment = machine.call_interrupt(quorvel::equipment_interrupt, check).cx;
    if (segment == 0) {
        return std::nullopt;
    }
    return segment;
}

// The segment must come from find_resident_copy. Nothing here checks that a resident block lies
// there, and another segment would give the bit of some unrelated byte.
bool resident_copy_blanked(const pc::Machine& machine, std::uint16_t segment) {
    const std::uint8_t state = machine.memory.read8(
        platform::FarPointer::at(segment, offsetof(ResidentBlock, state_flags)).linear());
    return quorvel::state_flag::blanked.in(state);
}

MessagePlace resident_message_place(const pc::Machine& machine, std::uint16_t segment) {
    const auto byte = [&](std::size_t offset) {
        return machine.memory.read8(
            platform::FarPointer::at(segment, static_cast<std::uint16_t>(offset)).linear());
    };
    // The bytes are added as int, so a sum above 255 does not wrap. A message row of 10 with a row
    // origin of 2 gives screen row 12.
    return MessagePlace{
        byte(offsetof(ResidentBlock, msg_row)) + byte(offsetof(ResidentBlock, row_origin)),
        byte(offsetof(ResidentBlock, msg_column)) + byte(offsetof(ResidentBlock, column_origin))};
}

std::string block_text(const std::function<std::uint8_t(std::uint16_t)>& read_byte) {
    std::string out;
    for (const ResidentField& f : fields) {
        out.append(f.name).append(" ").append(field_value_text(f, read_byte));
        // Only a text stops at its first zero, so only a text can hide bytes. Without this step,
        // two blocks that differ behind that zero would give the same lines.
        if (f.kind == FieldKind::text) {
            append_bytes_behind_text(out, f, read_byte);
        }
        out.append("\n");
    }
    return out;
}

}  // namespace app
