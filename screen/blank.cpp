#include "screen/blank.h"

namespace quorvel {

void blank_screen() {}
void restore_video_mode() {}
void restore_screen() {}
void read_video_state() {}

}  // namespace quorvel
