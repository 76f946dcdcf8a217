/*
 * Copies the VGA's 256 colours and its plane registers into plain data, and words the differences
 * between two such copies. Colour n lies at bytes n * 3 to n * 3 + 2 in red, green, blue order;
 * both functions rely on that layout. The comparison works on the two copies alone, so the earlier
 * one may be as old as the caller likes.
 */
#include "app/video_state_compare.h"

#include "pc/hex.h"

namespace app {

SeenVideoState see_video_state(const pc::Video& video) {
    SeenVideoState seen;
    for (int n = 0; n < 256; ++n) {
        const pc::DacColour colour = video.dac().colour(static_cast<std::uint8_t>(n));
        seen.colours[static_cast<std::size_t>(n) * 3] = colour.red;
        seen.colours[static_cast<std::size_t>(n) * 3 + 1] = colour.green;
        seen.colours[static_cast<std::size_t>(n) * 3 + 2] = colour.blue;
    }
    seen.registers = video.planes().registers();
    return seen;
}

std::vector<std::string> compare_video_state(const SeenVideoState& before,
                                             const SeenVideoState& after) {
    std::vector<std::string> lines;
    int differ = 0;
    int first = 0;
    // Counts down so that `first` ends as the lowest differing colour: with 3 and 200 changed, it
    // is set to 200 and then to 3.
    for (int n = 255; n >= 0; --n) {
        const auto at = static_cast<std::size_t>(n) * 3;
        if (before.colours[at] != after.colours[at] ||
            before.colours[at + 1] != after.colours[at + 1] ||
            before.colours[at + 2] != after.colours[at + 2]) {
            ++differ;
            first = n;
        }
    }
    if (differ != 0) {
        lines.push_back("colours: " + std::to_string(differ) + " of 256 differ, the first " +
                        pc::hex2(static_cast<std::uint8_t>(first)) + "h");
    }
    const pc::VideoPlanes::Registers& a = before.registers;
    const pc::VideoPlanes::Registers& b = after.registers;
    // A register without a row here is copied but not reported.
    const struct {
        const char* name;
        std::uint8_t before, after;
    } registers[] = {{"map mask", a.map_mask, b.map_mask},
                     {"memory mode", a.memory_mode, b.memory_mode},
                     {"read map", a.read_map, b.read_map},
                     {"graphics mode", a.graphics_mode, b.graphics_mode},
                     {"miscellaneous", a.misc, b.misc}};
    for (const auto& r : registers) {
        if (r.before != r.after) {
            lines.push_back(std::string(r.name) + " " + pc::hex2(r.before) + "h, now " +
                            pc::hex2(r.after) + "h");
        }
    }
    return lines;
}

}  // namespace app
