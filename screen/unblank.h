#pragma once
// The unblank dialogue: the password, when one is set, then the screen back.

namespace quorvel {

// Runs the dialogue that the first key while blank opens, and that a moved
// mouse opens the same way. False when a wrong password keeps the screen
// blank; true when the screen is back, or waits on disk for a keyboard call
// at which DOS may be entered (busy then stays set until it is back).
bool unblank_dialogue();

}  // namespace quorvel
