/*
 * Turns a front-end key into a BIOS key value: raw keys pass through unchanged, while characters
 * and names are looked up in the BIOS key table.
 */
#include "app/bios_keys.h"

#include "pc/bios/key_table.h"

namespace app {

std::optional<std::uint16_t> bios_key_value(const PcKey& key) {
    switch (key.kind) {
        case PcKey::Kind::raw:
            return key.raw;
        case PcKey::Kind::character:
            return pc::key_for_character(key.character);
        case PcKey::Kind::named: {
            if (auto value = pc::named_key(key.name)) {
                return value;
            }
            // The full name was tried first, so a combination the table knows keeps its modifier.
            // Just one leading prefix is dropped.
            for (std::string_view prefix : {"Shift-", "Ctrl-", "Alt-"}) {
                if (key.name.starts_with(prefix)) {
                    return pc::named_key(std::string_view(key.name).substr(prefix.size()));
                }
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool is_bios_key_name(std::string_view name) {
    return pc::named_key(name).has_value();
}

}  // namespace app
