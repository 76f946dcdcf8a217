#pragma once
// The register file of a real-mode x86 CPU, as the system sees it at the seam.

#include <cstdint>

namespace platform {

inline constexpr std::uint16_t carry_flag = 0x0001;
inline constexpr std::uint16_t zero_flag = 0x0040;
inline constexpr std::uint16_t trap_flag = 0x0100;
inline constexpr std::uint16_t interrupt_flag = 0x0200;
inline constexpr std::uint16_t direction_flag = 0x0400;
// Bit 1 of a CPU's flags, which is always set.
inline constexpr std::uint16_t reserved_flag = 0x0002;

// The mark of a record made for a call out (see Registers' constructors).
struct CallOut {};
inline constexpr CallOut call_out{};

struct Registers {
    std::uint16_t ax, bx, cx, dx;
    std::uint16_t si, di, bp, sp;
    std::uint16_t ds, es, ss, cs;
    std::uint16_t ip, flags;

    // A record starts all zero, its flags too.
    constexpr Registers() {
        ax = bx = cx = dx = si = di = bp = sp = ds = es = ss = cs = ip = flags = 0;
    }
    // A record for one call out (an interrupt or a far call), whose caller
    // sets every register the callee reads. The seam defines the others: a
    // real PC leaves them as they happen to be, which costs no stores at each
    // call (the callee ignores them); the virtual PC makes them zero, so that
    // its runs repeat. After the call the record holds AX to ES and the flags
    // as the callee left them; read nothing else of it.
    explicit Registers(CallOut);

    constexpr std::uint8_t al() const { return low(ax); }
    constexpr std::uint8_t ah() const { return high(ax); }
    constexpr std::uint8_t bl() const { return low(bx); }
    constexpr std::uint8_t bh() const { return high(bx); }
    constexpr std::uint8_t cl() const { return low(cx); }
    constexpr std::uint8_t ch() const { return high(cx); }
    constexpr std::uint8_t dl() const { return low(dx); }
    constexpr std::uint8_t dh() const { return high(dx); }
    // Setting one half keeps the other: with AX = 4300h, set_al(0x80) gives 4380h.
    constexpr void set_al(std::uint8_t v) { ax = with_low(ax, v); }
    constexpr void set_ah(std::uint8_t v) { ax = with_high(ax, v); }
    constexpr void set_bl(std::uint8_t v) { bx = with_low(bx, v); }
    constexpr void set_bh(std::uint8_t v) { bx = with_high(bx, v); }
    constexpr void set_cl(std::uint8_t v) { cx = with_low(cx, v); }
    constexpr void set_ch(std::uint8_t v) { cx = with_high(cx, v); }
    constexpr void set_dl(std::uint8_t v) { dx = with_low(dx, v); }
    constexpr void set_dh(std::uint8_t v) { dx = with_high(dx, v); }

    constexpr bool carry() const { return (flags & carry_flag) != 0; }
    constexpr bool zero() const { return (flags & zero_flag) != 0; }
    // `bit` is a mask such as carry_flag; the other flags keep their values.
    constexpr void set_flag(std::uint16_t bit, bool on) {
        flags = static_cast<std::uint16_t>(on ? (flags | bit) : (flags & ~bit));
    }

    static constexpr std::uint8_t low(std::uint16_t w) { return static_cast<std::uint8_t>(w); }
    static constexpr std::uint8_t high(std::uint16_t w) {
        return static_cast<std::uint8_t>(w >> 8);
    }
    static constexpr std::uint16_t with_low(std::uint16_t w, std::uint8_t v) {
        return static_cast<std::uint16_t>((w & 0xFF00) | v);
    }
    static constexpr std::uint16_t with_high(std::uint16_t w, std::uint8_t v) {
        return static_cast<std::uint16_t>((w & 0x00FF) | (v << 8));
    }
};

// The high byte comes first: hour 13 and minute 5 give 0D05h.
constexpr std::uint16_t make_word(std::uint8_t high_byte, std::uint8_t low_byte) {
    return static_cast<std::uint16_t>((high_byte << 8) | low_byte);
}

}  // namespace platform
