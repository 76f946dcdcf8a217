#pragma once
// The display adapter the virtual PC is built with.

namespace pc {

enum class Adapter { cga, mda, ega, vga };

inline bool is_ega_class(Adapter a) {
    return a == Adapter::ega || a == Adapter::vga;
}

}  // namespace pc
