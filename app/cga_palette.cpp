/*
 * Finds the terminal colour closest to a 24-bit RGB value by the sum of squared channel
 * differences over the ANSI table.
 */
#include "app/cga_palette.h"

namespace app {

int nearest_ansi_colour(std::uint32_t rgb) {
    const auto channel = [](std::uint32_t c, int shift) {
        return static_cast<int>((c >> shift) & 0xFF);
    };
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t a = ansi_rgb[static_cast<std::size_t>(i)];
        long distance = 0;
        for (int shift : {16, 8, 0}) {
            const long d = channel(rgb, shift) - channel(a, shift);
            distance += d * d;
        }
        // The strict comparison keeps the lower number on a tie; -1 means nothing has been
        // measured yet.
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace app
