#pragma once
// The font plane of an EGA or VGA graphics picture. A blank that switches the
// mode to text puts its own cells back while the text mode is still set,
// which undoes whatever it wrote in planes 0 and 1; but the text mode set
// also loads its font into plane 2, over the picture's bytes there. Those
// bytes are kept before the switch and put back once the graphics mode is set
// again, through the sequencer's map mask and the graphics controller's read
// map.

namespace quorvel {

void keep_font_plane();
void put_back_font_plane();

}  // namespace quorvel
