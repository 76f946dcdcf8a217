/*
 * Adds seconds to calendar times and compares the formatted results, from no change at all to a
 * carry through every field.
 */
#include "app/civil_time.h"

#include <gtest/gtest.h>

namespace {

// The 2024 row crosses a leap day: 86400 seconds after noon on 28 February is noon on the 29th.
TEST(CivilTime, SecondsCarryIntoDaysMonthsAndYears) {
    const struct {
        app::CivilTime start;
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {{2026, 1, 5, 9, 0, 0}, 0, "2026-01-05 09:00:00"},
        {{2026, 1, 5, 9, 0, 0}, 61, "2026-01-05 09:01:01"},
        {{2026, 1, 5, 23, 59, 59}, 1, "2026-01-06 00:00:00"},
        {{2024, 2, 28, 12, 0, 0}, 86400, "2024-02-29 12:00:00"},
        {{2025, 12, 31, 23, 0, 0}, 3600, "2026-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::clock_text(app::add_seconds(c.start, c.seconds)), c.text);
    }
}

}  // namespace
