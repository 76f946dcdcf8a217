#pragma once
// The script's `vram compare`: the whole display memory against the bytes
// `vram save` took, told plane by plane on an EGA or VGA.

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// "vram same", or a line for each plane (or, without planes, for the
// window) that differs: "plane 2: 4096 of 65536 bytes differ, the first at
// 0000h".
std::vector<std::string> compare_display_memory(const std::vector<std::uint8_t>& before,
                                                const std::vector<std::uint8_t>& after,
                                                bool planes);

}  // namespace app
