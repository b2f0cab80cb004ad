/*
 * Checks a clock that can be pinned to a moment in nested scopes, and the split of a time into
 * local calendar fields. The pinned moment outlives single calls, so the first test clears it
 * before it relies on real time.
 */
#include "host/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

#include "test_support/host_env.h"

namespace tk::host {
namespace {

// 2026-11-03 14:27:39 UTC, a Tuesday.
constexpr std::time_t kMoment = 1793716059;

TEST(Clock, AScopedClockReturnsToTheMomentBeforeItAndClearingFreesTheClock) {
    clear_test_clock();
    {
        const ScopedClock clock(kMoment);
        EXPECT_EQ(now(), kMoment);
        {
            const ScopedClock inner(kMoment + 61);
            EXPECT_EQ(now(), kMoment + 61);
        }
        EXPECT_EQ(now(), kMoment);
        EXPECT_EQ(test_clock(), kMoment);
    }
    EXPECT_FALSE(test_clock().has_value());
    // Real time may tick between calls, so now() is held between two readings.
    const std::time_t before = std::time(nullptr);
    const std::time_t seen = now();
    const std::time_t after = std::time(nullptr);
    EXPECT_LE(before, seen);
    EXPECT_LE(seen, after);
}

TEST(Clock, LocalTimeFollowsTheTimeZone) {
    struct Case {
        const char* tz;
        int year, month, day, hour, minute, second, weekday;
    };
    // The number in a POSIX zone counts hours west of UTC: EST5 turns 14:27 into 9:27, and XYZ-10
    // gives 24:27, which is 0:27 on Wednesday the 4th.
    const Case cases[] = {
        {"UTC0", 2026, 11, 3, 14, 27, 39, 2},
        {"EST5", 2026, 11, 3, 9, 27, 39, 2},
        {"XYZ-10", 2026, 11, 4, 0, 27, 39, 3},
    };
    for (const Case& c : cases) {
        const test::ScopedTimeZone zone(c.tz);
        const std::tm tm = local_time(kMoment);
        EXPECT_EQ(tm.tm_year + 1900, c.year) << c.tz;
        EXPECT_EQ(tm.tm_mon + 1, c.month) << c.tz;
        EXPECT_EQ(tm.tm_mday, c.day) << c.tz;
        EXPECT_EQ(tm.tm_hour, c.hour) << c.tz;
        EXPECT_EQ(tm.tm_min, c.minute) << c.tz;
        EXPECT_EQ(tm.tm_sec, c.second) << c.tz;
        EXPECT_EQ(tm.tm_wday, c.weekday) << c.tz;
    }
}

TEST(Clock, ATimeBeyondTheCalendarGivesZeroFields) {
    // With a 64-bit time_t this year does not fit tm_year; the day 0 returned is no real date.
    const std::tm tm = local_time(std::numeric_limits<std::time_t>::max());
    EXPECT_EQ(tm.tm_year, 0);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 0);
    EXPECT_EQ(tm.tm_hour, 0);
}

}  // namespace
}  // namespace tk::host
