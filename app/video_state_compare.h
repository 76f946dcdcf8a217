#pragma once
// The rest of the script's `vram compare`: the VGA's colours and the
// registers through which programs reach the planes, as `vram save` saw them,
// each that differs on a line of its own after the display memory's.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios/video.h"

namespace app {

struct SeenVideoState {
    std::array<std::uint8_t, 256 * 3> colours{};  // red, green, blue of each
    pc::VideoPlanes::Registers registers{};
};

SeenVideoState see_video_state(const pc::Video& video);

// "colours: 256 of 256 differ, the first 00h", "map mask 05h, now 0Fh"; no
// line where all is the same.
std::vector<std::string> compare_video_state(const SeenVideoState& before,
                                             const SeenVideoState& after);

}  // namespace app
