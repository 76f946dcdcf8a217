#pragma once
// A machine fault: something a real PC would have crashed or hung on. It ends
// the session with its message; it is never ignored.

#include <stdexcept>
#include <string>

namespace pc {

class MachineFault : public std::runtime_error {
  public:
    explicit MachineFault(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace pc
