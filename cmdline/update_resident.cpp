#include "cmdline/update_resident.h"

#include <cstddef>

#include "cmdline/exits.h"
#include "cmdline/messages.h"
#include "cmdline/options.h"
#include "platform/cpu.h"
#include "resident/own_block.h"
#include "resident/word_field.h"

namespace quorvel {

namespace {

// Writes into the resident copy at `segment`, field by field at the same
// offsets as in this copy's block.
class ResidentCopy {
  public:
    explicit ResidentCopy(std::uint16_t segment) : segment_(segment) {}

    // One 16-bit store, so the resident timer never sees half a value.
    void copy_word(std::size_t offset) const {
        platform::far_write16(
            platform::FarPointer::at(segment_, static_cast<std::uint16_t>(offset)),
            read_word_at(own() + offset));
    }

    void copy_byte(std::size_t offset) const {
        platform::far_write8(platform::FarPointer::at(segment_, static_cast<std::uint16_t>(offset)),
                             own()[offset]);
    }

    void copy_bytes(std::size_t offset, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) {
            copy_byte(offset + i);
        }
    }

    // A zero-terminated text, its zero included, never beyond its field.
    void copy_text(std::size_t offset, std::size_t field_size) const {
        for (std::size_t i = 0; i < field_size; ++i) {
            copy_byte(offset + i);
            if (own()[offset + i] == 0) {
                break;
            }
        }
    }

    // Only `flag` of the resident flag byte takes this copy's value; the other
    // bits hold the resident copy's live state, which its timer sets at any
    // moment. The bit is cleared, then set again from this copy's value: each
    // step is one read-modify-write of the byte that no tick may split, or a
    // blank request raised between the read and the write would be lost.
    template <auto Byte>
    void copy_flag(Flag<Byte> flag) const {
        const auto offset = static_cast<std::size_t>(&(own_block().*Byte) - own());
        const auto at = static_cast<std::uint16_t>(offset);
        const std::uint8_t bit = flag.mask;
        platform::disable_interrupts();
        platform::far_write8(
            platform::FarPointer::at(segment_, at),
            static_cast<std::uint8_t>(platform::far_read8(platform::FarPointer::at(segment_, at)) &
                                      ~bit));
        platform::enable_interrupts();
        platform::disable_interrupts();
        platform::far_write8(
            platform::FarPointer::at(segment_, at),
            static_cast<std::uint8_t>(platform::far_read8(platform::FarPointer::at(segment_, at)) |
                                      (own()[offset] & bit)));
        platform::enable_interrupts();
    }

    void set_byte(std::size_t offset, std::uint8_t value) const {
        platform::far_write8(platform::FarPointer::at(segment_, static_cast<std::uint16_t>(offset)),
                             value);
    }

  private:
    // This copy's block, byte by byte.
    static const std::uint8_t* own() { return reinterpret_cast<const std::uint8_t*>(&own_block()); }

    std::uint16_t segment_;
};

}  // namespace

#define FIELD(name) offsetof(ResidentBlock, name)

void update_resident_copy() {
    const TransientBlock& t = transient();
    const ResidentCopy copy(t.first_copy_segment);
    const std::uint16_t a = t.changed_a;
    const std::uint16_t b = t.changed_b;

    if (a & changed::update) {
        copy.copy_word(FIELD(refresh_every));
        copy.copy_word(FIELD(refresh_countdown));
    }
    if (a & changed::beep) {
        copy.copy_flag(run_flag::short_beep);
    }
    if (a & changed::display) {
        copy.copy_text(FIELD(message_text), sizeof(ResidentBlock::message_text));
        copy.set_byte(FIELD(expand_flags), 0);
    }
    if (a & changed::pattern) {
        copy.copy_word(FIELD(fill_cell));
    }
    if (a & changed::go) {
        copy.copy_byte(FIELD(move_direction));
        copy.copy_byte(FIELD(move_options));
    }
    if (a & changed::pass_key) {
        copy.copy_flag(state_flag::pass_unblank_key);
    }
    if (a & changed::keep_video) {
        copy.copy_flag(run_flag::keep_video_mode);
    }
    if (a & changed::keep_text) {
        copy.copy_flag(run_flag::keep_text);
    }
    if (a & changed::hotkey) {
        copy.copy_word(FIELD(hotkey));
    }
    if (a & changed::attribute) {
        copy.copy_byte(FIELD(text_attr));
    }
    if (a & changed::row) {
        copy.copy_byte(FIELD(row_origin));
    }
    if (a & changed::time) {
        copy.copy_word(FIELD(idle_reload));
        copy.copy_word(FIELD(idle_countdown));
    }
    if (a & changed::interval) {
        copy.copy_word(FIELD(move_interval));
        copy.copy_word(FIELD(move_countdown));
    }
    if (a & changed::file_path) {
        copy.copy_text(FIELD(save_file_path), sizeof(ResidentBlock::save_file_path));
    }
    if (b & changed::your_day) {
        // Day and month are one word, compared whole with the DOS date.
        copy.copy_word(FIELD(birthday_day));
        copy.copy_bytes(FIELD(birthday_text), sizeof(ResidentBlock::birthday_text));
        // The date line, made again with the new day at the end of the options.
        copy.copy_text(FIELD(date_text), sizeof(ResidentBlock::date_text));
    }
    if (b & changed::clear_on_escape) {
        copy.copy_flag(run_flag::unblank_sends_clear_key);
    }
    if (b & changed::clear_key) {
        copy.copy_word(FIELD(clear_key));
    }
    if (b & changed::alt_attribute) {
        copy.copy_byte(FIELD(alt_attr));
    }
    if (b & changed::clear_delay) {
        copy.copy_word(FIELD(clear_delay));
    }
    if (b & changed::watch_mouse) {
        copy.copy_flag(run_flag::watch_mouse);
    }
    if (b & changed::power) {
        copy.copy_byte(FIELD(power_state));
        copy.copy_byte(FIELD(power_minutes));
    }

    if (a != 0 || b != 0) {
        message_exit(changes_done_message);
    }
    error_exit(nothing_to_change_message, Echo::none, 0);
}

#undef FIELD

}  // namespace quorvel
