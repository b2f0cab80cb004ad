/*
 * Checks how dates and times are turned into text and how the current day is found. The formatting
 * tests pass values in directly; the others work through date_settings(), the shared record that
 * holds today's date, the separators and the default pattern. That record is filled by set_today,
 * by set_country or by init_dates, and this has to happen before the call under test. Where
 * init_dates supplies the day, a scoped clock and time zone make the result predictable.
 */
#include "text/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/clock.h"
#include "test_support/host_env.h"

namespace tk {
namespace {

std::uint16_t dos_date(int year, int month, int day) {
    // Packs the year since 1980 from bit 9 up, the month from bit 5 and the day in the low five
    // bits. 1991-05-12 becomes 11 * 512 + 5 * 32 + 12 = 5804, or 0x16AC.
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

class Dates : public testing::Test {
  protected:
    void set_today(int year, int month, int day) {
        date_settings().today_year = year;
        date_settings().today_month = month;
        date_settings().today_day = day;
    }
};

TEST_F(Dates, Patterns) {
    struct Case {
        int month, day, year;
        const char* pattern;
        const char* expected;
    };
    // Years count from 1900: 103 prints as 03, and 126 as 2026 when the pattern has four y's.
    // Characters other than d, m and y are copied, so [dd] gives [12]. Month and day 0 stand for
    // no date and give eight blanks, which keeps columns aligned.
    const Case cases[] = {
        {5, 12, 91, "mm-dd-yy", "05-12-91"},
        {5, 12, 91, "dd.mm.yyyy", "12.05.1991"},
        {5, 12, 91, "dd mmm yy", "12 May 91"},
        {5, 12, 91, "yy mmm dd", "91 May 12"},
        {12, 1, 103, "mm/dd/yy", "12/01/03"},
        {12, 1, 126, "yyyy-mm-dd", "2026-12-01"},
        {5, 12, 91, "yyy-mm-dd", "91"},
        {5, 12, 91, "[dd]", "[12]"},
        {5, 12, 91, "--/--", "--/--"},
        {0, 0, 80, "mm-dd-yy", "        "},
        {5, 12, 91, "mm-dd-yyyy-", "05-12-1991-"},
    };
    for (const Case& c : cases) {
        const char* text = format_date(c.month, c.day, c.year, c.pattern);
        ASSERT_NE(text, nullptr) << c.pattern;
        EXPECT_STREQ(text, c.expected) << c.pattern;
    }
    testing::internal::CaptureStdout();
    // The last pattern above, with one trailing dash, is accepted; a second dash makes it too
    // long. The call then returns null and prints its message on stdout, hence the capture.
    EXPECT_EQ(format_date(5, 12, 91, "mm-dd-yyyy--"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR - invalid date format\n");
}

TEST_F(Dates, DosDatesAndTimes) {
    EXPECT_STREQ(file_date_text(dos_date(1991, 5, 12), "mm-dd-yy"), "05-12-91");
    EXPECT_STREQ(file_date_text(0, "mm-dd-yy"), "        ");
    // DOS times store seconds in steps of two: 18 stands for 36, and the 29 used below for 58.
    const std::uint16_t time = (14 << 11) | (7 << 5) | 18;  // 14:07:36
    EXPECT_STREQ(file_time_text(time), "14:07:36");
    // The separator is read from the settings at the time of the call, so the next text has dots.
    date_settings().time_sep = '.';
    EXPECT_STREQ(file_time_text((9 << 11) | (59 << 5) | 29), "09.59.58");
}

TEST_F(Dates, LocalTimes) {
    std::tm tm{};
    tm.tm_year = 91;
    tm.tm_mon = 4;
    tm.tm_mday = 12;
    tm.tm_hour = 8;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    // With -1 mktime works out itself whether summer time applies, so 08:05:07 reads back the same
    // in the local zone of any machine.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    EXPECT_STREQ(time_date_text(t, "dd.mm.yy"), "12.05.91");
    EXPECT_STREQ(time_text(t), "08:05:07");
    // An odd seconds count of a file time is shown one lower.
    const host::DosStamp stamp = host::to_dos(t);
    EXPECT_STREQ(file_time_text(stamp.time), "08:05:06");
}

TEST_F(Dates, DaysBeforeToday) {
    struct Case {
        int year, month, day, n;
        std::uint16_t expected;
    };
    // Crossing a month start uses up the days of the current month first: from May 20, 20 days
    // back is April 30, and 30 more give March 31. The 1992 case expects February 28, like the one
    // for 1991. The last case would fall before 1980 and stops at 0x0021, which is 1980-01-01, the
    // earliest date the format can hold.
    const Case cases[] = {
        {1991, 3, 10, 14, dos_date(1991, 2, 24)},
        {1991, 3, 1, 1, dos_date(1991, 2, 28)},
        {1992, 3, 1, 1, dos_date(1992, 2, 28)},
        {1991, 3, 10, 0, dos_date(1991, 3, 10)},
        {1991, 1, 5, 10, dos_date(1990, 12, 26)},
        {1991, 1, 1, 1, dos_date(1990, 12, 31)},
        {1991, 3, 31, 40, dos_date(1991, 2, 19)},
        {1991, 7, 15, 15, dos_date(1991, 6, 30)},
        {1991, 5, 20, 50, dos_date(1991, 3, 31)},
        {1991, 6, 30, 365, dos_date(1990, 6, 30)},
        {1980, 1, 2, 400, 0x0021},
    };
    for (const Case& c : cases) {
        set_today(c.year, c.month, c.day);
        EXPECT_EQ(days_before_today(c.n), c.expected)
            << c.year << "-" << c.month << "-" << c.day << " minus " << c.n;
    }
}

TEST_F(Dates, CountrySettingsGiveTheDefaultPattern) {
    // The first field selects the order of day, month and year, the second is the date separator
    // and the third the time separator. 1 puts the day first, 2 the year; 7 gets the month first.
    set_country({1, '.', ':'});
    EXPECT_STREQ(date_settings().default_pattern, "dd.mm.yy");
    set_country({2, '-', '.'});
    EXPECT_STREQ(date_settings().default_pattern, "yy-mm-dd");
    EXPECT_EQ(date_settings().time_sep, '.');
    set_country({7, '/', ':'});
    EXPECT_STREQ(date_settings().default_pattern, "mm/dd/yy");
}

TEST_F(Dates, InitDatesTakesTodayAndTheCountry) {
    // Both objects must outlive init_dates, because the day it stores depends on the clock and the
    // zone together.
    const test::ScopedTimeZone zone("UTC0");
    const host::ScopedClock clock(1793716059);  // 2026-11-03 14:27:39 UTC
    init_dates();
    EXPECT_EQ(date_settings().today_year, 2026);
    EXPECT_EQ(date_settings().today_month, 11);
    EXPECT_EQ(date_settings().today_day, 3);
    // The country comes from the host, so the exact pattern is not known here; three two-letter
    // fields and two separators always make eight characters.
    EXPECT_EQ(std::strlen(date_settings().default_pattern), 8u);
    EXPECT_EQ(date_settings().date_sep, host::country_info().date_sep);
}

TEST_F(Dates, TodayAndItsStampComeFromTheClock) {
    // 2026-11-03 14:27:39 UTC, a Tuesday: hour, minute, day and month all differ.
    const host::ScopedClock clock(1793716059);
    struct Case {
        const char* tz;
        int year, month, day;
        const char* stamp;
    };
    // In a POSIX TZ string a minus sign means east of UTC, so XYZ-10 is ten hours ahead and 14:27
    // becomes 00:27. A one-digit day is padded with a blank, which gives two blanks after the
    // weekday.
    const Case cases[] = {
        {"UTC0", 2026, 11, 3, "Tue  3 Nov 2026 14:27"},
        {"XYZ-10", 2026, 11, 4, "Wed  4 Nov 2026 00:27"},  // the local day is the next one
    };
    for (const Case& c : cases) {
        // The zone has to be set before init_dates, which stores the local day.
        const test::ScopedTimeZone zone(c.tz);
        init_dates();
        EXPECT_EQ(date_settings().today_year, c.year) << c.tz;
        EXPECT_EQ(date_settings().today_month, c.month) << c.tz;
        EXPECT_EQ(date_settings().today_day, c.day) << c.tz;
        char stamp[40];
        today_text(stamp, sizeof stamp);
        EXPECT_STREQ(stamp, c.stamp) << c.tz;
    }
}

TEST_F(Dates, TodayStamp) {
    // The date is set by hand but the clock is not fixed, so the time of day varies. The checks
    // therefore cover the length, the date part from index 3 and the colon at index 18, and leave
    // out the weekday and the digits of the time.
    set_today(2026, 12, 20);
    char stamp[40];
    today_text(stamp, sizeof stamp);
    const std::string s = stamp;
    ASSERT_EQ(s.size(), 21u) << s;  // "Sun 20 Dec 2026 05:50"
    EXPECT_EQ(s.substr(3, 12), " 20 Dec 2026") << s;
    EXPECT_EQ(s[18], ':') << s;
}

}  // namespace
}  // namespace tk
