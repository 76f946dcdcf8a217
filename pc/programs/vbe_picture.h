#pragma once
// GRAPHICS in a VBE mode, as an SVGA program draws: the mode found through
// the controller and mode information (4F00h, 4F01h), set with 4F02h, and
// every byte of the picture written through the window at the banks 4F05h
// selects, or with mode bit 14 (4101h) through the linear frame buffer,
// which the BIOS's block move reaches.

#include <cstdint>
#include <optional>

#include "pc/programs/program_context.h"

namespace pc {

struct VbePictureRequest {
    std::uint16_t mode = 0x101;  // bit 14: the linear frame buffer
    // The bank left selected while the picture is up; none: the last one
    // drawn in.
    std::optional<std::uint16_t> last_bank;
    // The first scan line shown (4F07h): the picture is drawn from there on.
    std::uint16_t first_line = 0;
    // The program's own colours once the picture is drawn (set_own_colours).
    bool own_colours = false;
};

// Draws and waits for a key, then sets `old_mode` again. False, with
// nothing changed, when the BIOS has no such mode, bank or display start.
bool show_vbe_picture(ProgramContext& c, const VbePictureRequest& request, std::uint8_t old_mode);

// GRAPHICS /C: colour N of the DAC becomes red N / 4, green N + 21h, blue
// 3Fh - N (6 bits each), none of them the VGA's default; in a 16-colour mode
// (`planar`) the map mask is left at planes 0 and 2, the write mode at 2
// and the read map at plane 3, as a paint program may leave them between
// two strokes.
void set_own_colours(ProgramContext& c, bool planar);

// What waits for the key in every GRAPHICS picture: polling, as a game or a
// viewer does, so that a blanker sees keyboard calls while it is up.
void wait_for_key_by_polling(ProgramContext& c);

}  // namespace pc
