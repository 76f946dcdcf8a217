#pragma once
// The password asked before the screen comes back. Nothing is echoed; the
// typed entry lives in the first 20 bytes of line_save only until it has been
// compared.

namespace quorvel {

// Lies in the password code's area, which a copy in memory mode without a
// password gives to its saved cells: call it only when password_is_set(b).
// Beeps, reads an entry up to Enter (a 21st character starts it over with a
// beep) and compares it with the stored hash. An entry that waits a minute
// for its next key is dropped and does not match.
bool password_entry_matches();

}  // namespace quorvel
