#pragma once
// A second run while a copy is resident: the options it was given go into the
// resident copy, field by field, and the run ends.

namespace quorvel {

[[noreturn]] void update_resident_copy();

}  // namespace quorvel
