#pragma once
// Keys of the front end and the scripts as BIOS key values, through the
// BIOS's own key table.

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/pc_key.h"

namespace app {

// The value the BIOS stores for the key; empty when the PC's keyboard has no
// such key (a modifier it cannot give is dropped first: "Shift-PgUp" is PgUp).
std::optional<std::uint16_t> bios_key_value(const PcKey& key);

// Whether a script may name the key: the BIOS knows the name.
bool is_bios_key_name(std::string_view name);

}  // namespace app
