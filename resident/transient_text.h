#pragma once
// Texts the transient part prints: laid out in the print buffer of the
// transient block with their "$" and written to standard output.

namespace quorvel {

void print_text(const char* text);

}  // namespace quorvel
