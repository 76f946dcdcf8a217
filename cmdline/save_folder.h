#pragma once
// The save file's folder, checked before a disk-mode copy takes a path.

namespace quorvel {

// Ends the run with an error, before anything is installed or changed, when
// an F path leads the save file of a disk-mode copy into a folder that does
// not exist: every blanking would fail there.
void check_save_folder();

}  // namespace quorvel
