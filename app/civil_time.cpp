/*
 * Moves a date and time by a number of seconds, by way of a single count of seconds since 1970,
 * and formats the result. The two day-count helpers undo each other and work on years that begin
 * in March, so that a leap day falls at the end of its year.
 */
#include "app/civil_time.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace app {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0. 1 January 1970 has month index 10 of 1969: (153 * 10 +
    // 2) / 5 = 306, and with era 4 and year 369 of it the function returns 0.
    const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

CivilTime add_seconds(const CivilTime& start, std::int64_t seconds) {
    std::int64_t total = days_from_civil(start.year, start.month, start.day) * 86400 +
                         start.hour * 3600 + start.minute * 60 + start.second + seconds;
    std::int64_t days = total / 86400;
    std::int64_t rest = total % 86400;
    // Division rounds toward zero, so a time before 1970 leaves a negative rest: -1 second becomes
    // day -1 at 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilTime t;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::string clock_text(const CivilTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

CivilTime host_local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A leap second, 60, is given as 59.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
}

}  // namespace app
