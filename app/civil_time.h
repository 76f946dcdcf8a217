#pragma once
// Calendar arithmetic for the virtual clock the status line shows.

#include <cstdint>
#include <string>

#include "app/options.h"

namespace app {

CivilTime add_seconds(const CivilTime& start, std::int64_t seconds);

// "YYYY-MM-DD HH:MM:SS".
std::string clock_text(const CivilTime& t);

// The host's local time now.
CivilTime host_local_now();

}  // namespace app
