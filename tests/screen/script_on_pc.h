#pragma once
// Runs a quorvel-pc script on a whole virtual PC with QUORVEL, as the front
// end's --script does, and gives what it printed.

#include <string>

#include "tests/support/quorvel_pc.h"

namespace quorvel_test {

// A script that does not parse fails the test and runs nothing.
std::string run_script(QuorvelPc& q, const std::string& text);

}  // namespace quorvel_test
