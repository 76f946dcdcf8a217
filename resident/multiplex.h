#pragma once
// The alternate multiplex interrupt (2Dh): its functions, the answers'
// codes, and the sharing headers the handlers start with.

#include <cstdint>

#include "platform/registers.h"
#include "resident/resident_block.h"

namespace quorvel {

namespace multiplex_function {
inline constexpr std::uint8_t installation_check = 0x00;
inline constexpr std::uint8_t uninstall = 0x02;
inline constexpr std::uint8_t hooked_interrupts = 0x04;
inline constexpr std::uint8_t hotkeys = 0x05;
}  // namespace multiplex_function

namespace multiplex_answer {
inline constexpr std::uint8_t not_supported = 0x00;
inline constexpr std::uint8_t in_use = 0xFF;        // function 00h
inline constexpr std::uint8_t unsuccessful = 0x01;  // 02h: a vector was hooked since (BL names it)
inline constexpr std::uint8_t not_now = 0x05;       // 02h: the password, the menu or a dialogue
inline constexpr std::uint8_t removed = 0xFF;       // 02h: nothing of the copy is left
inline constexpr std::uint8_t interrupt_list = 0x04;     // 04h: DX:BX is the list
inline constexpr std::uint8_t hotkeys_supported = 0xFF;  // 05h: DX:BX is the list
}  // namespace multiplex_answer

// CX of the installation check: QUORVEL 2.0.
inline constexpr std::uint16_t multiplex_version = 0x0200;
// The hot key is checked on the keyboard service's reads (functions 00h and
// 10h), after the previous handler has read it.
inline constexpr std::uint8_t hotkey_checking = 0x30;
inline constexpr std::uint8_t hotkey_chained_before = 0x01;

// A handler's header, in the block's resident code.
inline SharingHeader& sharing_header(ResidentBlock& b, std::uint16_t handler_offset) {
    return *reinterpret_cast<SharingHeader*>(b.resident_code_before +
                                             (handler_offset - resident_code_offset));
}

inline const SharingHeader& sharing_header(const ResidentBlock& b, std::uint16_t handler_offset) {
    return *reinterpret_cast<const SharingHeader*>(b.resident_code_before +
                                                   (handler_offset - resident_code_offset));
}

// Where a handler passes its calls on: the previous handler its header
// names, which the installation found in the vector, and which a program
// hooked before this one changes there when it unchains itself.
inline platform::FarPointer previous_handler(const ResidentBlock& b, std::uint16_t handler_offset) {
    return sharing_header(b, handler_offset).previous;
}

// How many interrupts the copy hooked: 2Dh, the last, only when a number was free.
inline std::uint8_t hooked_count(const ResidentBlock& b) {
    return static_cast<std::uint8_t>(multiplex_hook_count - 1 + b.multiplex_hooked);
}

}  // namespace quorvel
