#pragma once
// Installation: the notice, the environment released, the five hooks, and
// termination staying resident. It never returns.

namespace quorvel {

[[noreturn]] void install();

}  // namespace quorvel
