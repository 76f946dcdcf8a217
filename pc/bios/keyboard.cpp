/*
 * Runs the BIOS key buffer as a ring of 16-bit key values in the data area and answers interrupt
 * 16h from it. press_key adds at the tail, front looks at the head and take_front removes it;
 * read_key and peek_key combine these with a wait on the machine. The ring and the flags live in
 * emulated memory and not in the object, so a program that changes them there changes what these
 * methods see. lay_data_area has to run before the first key is stored or read.
 */
#include "pc/bios/keyboard.h"

#include "pc/bios/key_table.h"
#include "platform/bios_data_area.h"

namespace pc {

Keyboard::Keyboard(Machine& machine) : machine_(machine) {}

// Head and tail start out equal, which is how buffer_empty recognises an empty ring. The start and
// end pointers give the bounds between which next_slot wraps.
void Keyboard::lay_data_area() {
    Memory& m = machine_.memory;
    m.write16(platform::bda::base + platform::bda::key_buffer_head,
              platform::bda::key_buffer_first);
    m.write16(platform::bda::base + platform::bda::key_buffer_tail,
              platform::bda::key_buffer_first);
    m.write16(platform::bda::base + platform::bda::key_buffer_start_pointer,
              platform::bda::key_buffer_first);
    m.write16(platform::bda::base + platform::bda::key_buffer_end_pointer,
              platform::bda::key_buffer_end);
    m.write8(platform::bda::base + platform::bda::shift_flags, 0);
    m.write8(platform::bda::base + platform::bda::shift_flags_2, 0);
    m.write8(platform::bda::base + platform::bda::keyboard_flags_3,
             platform::bda::enhanced_keyboard);
    m.write8(platform::bda::base + platform::bda::keyboard_led_flags, 0);
}

std::uint16_t Keyboard::head() const {
    return machine_.memory.read16(platform::bda::base + platform::bda::key_buffer_head);
}
std::uint16_t Keyboard::tail() const {
    return machine_.memory.read16(platform::bda::base + platform::bda::key_buffer_tail);
}

std::uint16_t Keyboard::next_slot(std::uint16_t offset) const {
    // A program may have moved the buffer with the start and end pointers;
    // a pointer outside them falls back to the start.
    const Memory& m = machine_.memory;
    std::uint16_t start = m.read16(platform::bda::base + platform::bda::key_buffer_start_pointer);
    std::uint16_t end = m.read16(platform::bda::base + platform::bda::key_buffer_end_pointer);
    // The ring needs at least two slots because one stays free: with a single word the next slot
    // would be the slot itself, and press_key would find the buffer full every time.
    if (end <= start || end - start < 4) {
        start = platform::bda::key_buffer_first;
        end = platform::bda::key_buffer_end;
    }
    const auto next = static_cast<std::uint16_t>(offset + 2);
    // The end offset is exclusive. The test against start also catches an offset of FFFEh, whose
    // sum wraps to 0.
    return (next >= end || next < start) ? start : next;
}

bool Keyboard::buffer_empty() const {
    return head() == tail();
}

std::size_t Keyboard::keys_in_buffer() const {
    std::size_t n = 0;
    // The limit of 256 steps ends the walk when the pointers can never meet, for instance when a
    // program left one odd and the other even.
    for (std::uint16_t at = head(); at != tail() && n < 0x100; at = next_slot(at)) {
        ++n;
    }
    return n;
}

bool Keyboard::press_key(std::uint16_t key_value) {
    const std::uint16_t at = tail();
    const std::uint16_t next = next_slot(at);
    // The ring is full when the next tail would meet the head, since equal pointers already mean
    // empty. Sixteen slots thus hold fifteen keys, and a refused key changes nothing.
    if (next == head()) {
        return false;
    }
    // The key is stored before the tail moves past it, and the machine is told last, when
    // buffer_empty already gives false.
    machine_.memory.write16(platform::FarPointer::at(platform::bda::segment, at), key_value);
    machine_.memory.write16(platform::bda::base + platform::bda::key_buffer_tail, next);
    machine_.note_input_arrived();
    return true;
}

std::uint16_t Keyboard::take_front() {
    // Nothing here checks for an empty ring, so the callers first make sure that a key is there.
    const std::uint16_t at = head();
    const std::uint16_t value =
        machine_.memory.read16(platform::FarPointer::at(platform::bda::segment, at));
    machine_.memory.write16(platform::bda::base + platform::bda::key_buffer_head, next_slot(at));
    return value;
}

// The key found stays at the head, but for the standard set the untranslatable keys before it are
// removed, so even a status call can shorten the buffer.
std::optional<std::uint16_t> Keyboard::front(KeySet keys) {
    while (!buffer_empty()) {
        const std::uint16_t stored =
            machine_.memory.read16(platform::FarPointer::at(platform::bda::segment, head()));
        if (keys == KeySet::extended) {
            return extended_form(stored);
        }
        if (auto value = standard_form(stored)) {
            return value;
        }
        take_front();  // a key an 84-key keyboard lacks: the standard read drops it
    }
    return std::nullopt;
}

std::uint16_t Keyboard::read_key(KeySet keys) {
    // The loop is needed because the key that ends the wait may be one that front drops for the
    // standard set; then the wait starts again. front has already translated the value, so the raw
    // one from take_front is ignored.
    for (;;) {
        if (auto value = front(keys)) {
            take_front();
            return *value;
        }
        machine_.wait_for_input([this] { return !buffer_empty(); });
    }
}

std::optional<std::uint16_t> Keyboard::peek_key(KeySet keys) {
    if (auto value = front(keys)) {
        return value;
    }
    // A program polling an empty buffer lets time run instead of spinning.
    machine_.wait_for_input([this] { return !buffer_empty(); });
    // There is one wait at most: if it ended without a usable key, the caller gets an empty
    // result.
    return front(keys);
}

std::uint8_t Keyboard::shift_flags() const {
    return machine_.memory.read8(platform::bda::base + platform::bda::shift_flags);
}

std::uint16_t Keyboard::extended_shift_flags() const {
    const Memory& m = machine_.memory;
    const std::uint8_t flags_2 = m.read8(platform::bda::base + platform::bda::shift_flags_2);
    const std::uint8_t flags_3 = m.read8(platform::bda::base + platform::bda::keyboard_flags_3);
    // AH: left Ctrl, left Alt (0018h bits 0, 1), right Ctrl, right Alt
    // (0096h bits 2, 3), then Scroll, Num and Caps Lock held and SysReq
    // (0018h bits 4, 5, 6, 2).
    std::uint8_t high =
        static_cast<std::uint8_t>((flags_2 & 0x03) | (flags_3 & 0x0C) | (flags_2 & 0x70));
    // SysReq moves from bit 2 to bit 7 because bit 2 of the result belongs to right Ctrl. For
    // example, flags 41h (left Ctrl, Caps Lock held) and 08h (right Alt) combine to 49h.
    if ((flags_2 & 0x04) != 0) {
        high = static_cast<std::uint8_t>(high | 0x80);
    }
    return static_cast<std::uint16_t>((high << 8) | shift_flags());
}

void Keyboard::set_scroll_lock(bool on) {
    Memory& m = machine_.memory;
    std::uint8_t flags = m.read8(platform::bda::base + platform::bda::shift_flags);
    flags = static_cast<std::uint8_t>(on ? (flags | platform::bda::scroll_lock_on)
                                         : (flags & ~platform::bda::scroll_lock_on));
    m.write8(platform::bda::base + platform::bda::shift_flags, flags);
}

bool Keyboard::scroll_lock() const {
    return (shift_flags() & platform::bda::scroll_lock_on) != 0;
}

void Keyboard::service() {
    // As on a real PC the keyboard service runs with interrupts enabled, so
    // ticks go on while it waits for a key.
    machine_.enable_interrupts();
    platform::Registers& r = machine_.cpu;
    switch (r.ah()) {
        case 0x00:  // read key
        case 0x10:  // read key, enhanced keyboard
            r.ax = read_key(r.ah() == 0x10 ? KeySet::extended : KeySet::standard);
            machine_.return_from_interrupt();
            return;
        case 0x01:    // key status
        case 0x11: {  // key status, enhanced keyboard
            const auto value = peek_key(r.ah() == 0x11 ? KeySet::extended : KeySet::standard);
            if (value) {
                r.ax = *value;
            }
            // ZF set means that no key is waiting, and AX then keeps its old value. The flag is
            // named in the return because the flags saved in the interrupt frame would otherwise
            // replace it.
            r.set_flag(platform::zero_flag, !value);
            machine_.return_from_interrupt_with_flags(platform::zero_flag);
            return;
        }
        case 0x02:  // shift flags
            r.set_al(shift_flags());
            machine_.return_from_interrupt();
            return;
        case 0x05:  // store a key in the buffer; AL 1 when full
            r.set_al(store_key(r.cx) ? 0 : 1);
            machine_.return_from_interrupt();
            return;
        case 0x12:  // extended shift flags
            r.ax = extended_shift_flags();
            machine_.return_from_interrupt();
            return;
        default:
            machine_.log("INT 16h AH=" + hex2(r.ah()) + "h: unknown function, ignored");
            machine_.return_from_interrupt();
            return;
    }
}

}  // namespace pc
