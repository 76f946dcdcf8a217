#pragma once
// The keyboard side of the BIOS: the key buffer and shift flags in the data
// area, and interrupt 16h over them. The front end and scripts put keys in
// through press_key, as the keyboard interrupt of a real PC would.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/machine.h"

namespace pc {

// The keys a read sees: the standard functions (00h, 01h) leave out and
// translate the keys an 84-key keyboard lacks; the extended ones (10h, 11h)
// see every key.
enum class KeySet { standard, extended };

class Keyboard {
  public:
    static constexpr std::size_t buffer_capacity = 15;

    explicit Keyboard(Machine& machine);

    // Empty buffer, flags off, an enhanced keyboard attached.
    void lay_data_area();

    // Interrupt 16h, entered with its frame on the stack.
    void service();

    bool press_key(std::uint16_t key_value);
    bool buffer_empty() const;
    std::size_t keys_in_buffer() const;
    void set_scroll_lock(bool on);
    bool scroll_lock() const;

    // The services behind the functions, callable without a frame.
    // 00h / 10h: waits until a key is there (ticks come only with IF set).
    std::uint16_t read_key(KeySet keys);
    // 01h / 11h: the next key, left in the buffer, or empty.
    std::optional<std::uint16_t> peek_key(KeySet keys);
    // 05h: false when the buffer is full.
    bool store_key(std::uint16_t key_value) { return press_key(key_value); }
    std::uint8_t shift_flags() const;
    std::uint16_t extended_shift_flags() const;

  private:
    std::uint16_t head() const;
    std::uint16_t tail() const;
    std::uint16_t next_slot(std::uint16_t offset) const;
    std::uint16_t take_front();
    // Takes away keys the standard functions do not know; the next key, if any.
    std::optional<std::uint16_t> front(KeySet keys);

    Machine& machine_;
};

}  // namespace pc
