#pragma once
// A DOS date and time of day, to the second.

namespace pc {

struct DosDateTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The host's local time now.
DosDateTime host_local_time();

}  // namespace pc
