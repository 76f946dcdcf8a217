#pragma once
// Every run of QUORVEL begins in quorvel_start. The option scanner comes back
// to end_of_options at the end of a clean scan.

namespace quorvel {

[[noreturn]] void quorvel_start();
[[noreturn]] void end_of_options();

}  // namespace quorvel
