/*
 * Compares two copies of the display memory 64 KiB at a time and words the result for a script. A
 * piece without differences adds no line, so an empty list at the end means that the copies are
 * equal.
 */
#include "app/display_memory_compare.h"

#include <algorithm>

#include "pc/hex.h"

namespace app {
namespace {

constexpr std::size_t plane_bytes = 0x10000;

}  // namespace

std::vector<std::string> compare_display_memory(const std::vector<std::uint8_t>& before,
                                                const std::vector<std::uint8_t>& after,
                                                MemoryPieces pieces) {
    std::vector<std::string> lines;
    // An adapter's memory keeps its size; a different size is all different.
    const std::size_t size = std::max(before.size(), after.size());
    for (std::size_t start = 0; start < size; start += plane_bytes) {
        std::size_t differ = 0;
        std::size_t first = 0;
        for (std::size_t i = start; i < start + plane_bytes && i < size; ++i) {
            // A byte that only one copy has counts as different. With 65536 bytes before and 65540
            // after, the second piece reports 4 of 4 bytes, the first at 0000h.
            const bool same = i < before.size() && i < after.size() && before[i] == after[i];
            // Only a differing byte reaches the increment, and the first one sets the offset
            // within its piece, which therefore fits four hex digits.
            if (!same && differ++ == 0) {
                first = i - start;
            }
        }
        if (differ == 0) {
            continue;
        }
        const std::string number = std::to_string(start / plane_bytes);
        const std::string where = pieces == MemoryPieces::planes  ? "plane " + number
                                  : pieces == MemoryPieces::banks ? "bank " + number
                                                                  : std::string("window");
        const std::size_t piece = std::min(plane_bytes, size - start);
        lines.push_back(where + ": " + std::to_string(differ) + " of " + std::to_string(piece) +
                        " bytes differ, the first at " +
                        pc::hex4(static_cast<std::uint16_t>(first)) + "h");
    }
    if (lines.empty()) {
        lines.emplace_back("vram same");
    }
    return lines;
}

}  // namespace app
