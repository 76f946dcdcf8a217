#pragma once
// A bit of one of the block's flag bytes, typed by the byte it lives in: a
// Flag names its byte as a pointer to the member, so it can be tested, set
// or cleared only in that byte, and bits of two bytes do not combine.
//
// The timer changes other bits of the same bytes at interrupt time, so each
// change is one read-modify-write of the byte with no platform operation
// inside it (in a real build: one OR or AND instruction on memory).

#include <cstdint>

namespace quorvel {

template <auto Byte>
struct Flag {
    std::uint8_t mask;

    constexpr Flag operator|(Flag other) const {
        return Flag{static_cast<std::uint8_t>(mask | other.mask)};
    }
    constexpr Flag& operator|=(Flag other) { return *this = *this | other; }

    // Whether the bit is set in `byte`, a value read from its byte.
    constexpr bool in(std::uint8_t byte) const { return (byte & mask) != 0; }
};

template <typename Block, auto Byte>
inline bool any_flag(const Block& block, Flag<Byte> flag) {
    return (block.*Byte & flag.mask) != 0;
}

template <typename Block, auto Byte>
inline void set_flag(Block& block, Flag<Byte> flag) {
    block.*Byte = static_cast<std::uint8_t>(block.*Byte | flag.mask);
}

template <typename Block, auto Byte>
inline void clear_flag(Block& block, Flag<Byte> flag) {
    block.*Byte = static_cast<std::uint8_t>(block.*Byte & ~flag.mask);
}

template <typename Block, auto Byte>
inline void put_flag(Block& block, Flag<Byte> flag, bool on) {
    if (on) {
        set_flag(block, flag);
    } else {
        clear_flag(block, flag);
    }
}

// The byte holds exactly `flags`, every other bit clear.
template <typename Block, auto Byte>
inline void set_only(Block& block, Flag<Byte> flags) {
    block.*Byte = flags.mask;
}

}  // namespace quorvel
