#pragma once
// The script's `vram compare`: the whole display memory against the bytes
// `vram save` took, told plane by plane on an EGA or VGA, bank by bank of
// 64 KiB in a VBE mode.

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// How the display memory is told in 64 KiB pieces.
enum class MemoryPieces { planes, window, banks };

// "vram same", or a line for each piece that differs: "plane 2: 4096 of
// 65536 bytes differ, the first at 0000h"; a last bank shorter than 64 KiB
// says its own size.
std::vector<std::string> compare_display_memory(const std::vector<std::uint8_t>& before,
                                                const std::vector<std::uint8_t>& after,
                                                MemoryPieces pieces);

}  // namespace app
