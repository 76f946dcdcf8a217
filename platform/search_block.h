#pragma once
// The search block DOS keeps in a program's transfer area between find
// first and find next, with the entry it found last.

#include <cstddef>
#include <cstdint>

namespace platform::search_block {

inline constexpr std::uint16_t drive = 0;
inline constexpr std::uint16_t search_id = 13;
inline constexpr std::uint16_t next_index = 15;
inline constexpr std::uint16_t attribute = 21;
inline constexpr std::uint16_t time = 22;
inline constexpr std::uint16_t date = 24;
inline constexpr std::uint16_t size = 26;
inline constexpr std::uint16_t name = 30;
inline constexpr std::size_t name_length = 13;
inline constexpr std::uint16_t length = 43;

}  // namespace platform::search_block
