/*
 * Checks the conversion between Unix time and packed DOS stamps, file stamps set and read by path
 * and by handle, and the date order and separators taken from locale formats. Expected instants
 * are built in UTC and expected stamps in local time, so a conversion that skipped the zone would
 * be one or two hours off.
 */
#include "host/dos_time.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "host/files/raw_file.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk::host {
namespace {

// 15 January 1994 gives 14 << 9 | 1 << 5 | 15, which is 0x1C2F. The year has seven bits, so the
// range ends at 1980 + 127 = 2107.
constexpr std::uint16_t dos_date(int y, int m, int d) {
    return static_cast<std::uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}
// Seconds are halved to fit five bits, so an odd second is lost: 7 and 6 both store 3.
constexpr std::uint16_t dos_time(int h, int m, int s) {
    return static_cast<std::uint16_t>((h << 11) | (m << 5) | (s / 2));
}

// Local time is a zone with summer time, so the conversions must really use it.
class DosTimeTest : public ::testing::Test {
  protected:
    void SetUp() override { ::tzset(); }
    void TearDown() override {
        // TZ must be restored before tzset() runs, or the C library would keep this zone for later
        // tests. The optional lets that happen before the fixture is destroyed.
        tz_.reset();
        ::tzset();
    }
    // One hour ahead of UTC, and two from the last Sunday of March to the last Sunday of October.
    std::optional<test::ScopedEnv> tz_{std::in_place, "TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};
};

std::time_t utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC, where mktime would apply the very zone under test.
    return ::timegm(&tm);
}

// 22:15:58 UTC on 4 July is 00:15:58 on 5 July here, so the zone moves the date too. The last two
// rows are the first and last stamps DOS can hold.
TEST_F(DosTimeTest, ConvertsBothWaysInLocalTime) {
    struct Case {
        std::time_t t;
        DosStamp stamp;
    } cases[] = {
        {utc(1994, 1, 15, 11, 30, 20), {dos_date(1994, 1, 15), dos_time(12, 30, 20)}},  // CET
        {utc(2024, 7, 4, 22, 15, 58), {dos_date(2024, 7, 5), dos_time(0, 15, 58)}},     // CEST
        {utc(1979, 12, 31, 23, 0, 0), {dos_date(1980, 1, 1), dos_time(0, 0, 0)}},
        {utc(2107, 12, 31, 22, 59, 58), {dos_date(2107, 12, 31), dos_time(23, 59, 58)}},
    };
    for (const Case& c : cases) {
        DosStamp s = to_dos(c.t);
        EXPECT_EQ(s.date, c.stamp.date) << c.t;
        EXPECT_EQ(s.time, c.stamp.time) << c.t;
        EXPECT_EQ(from_dos(c.stamp), c.t) << c.t;
    }
}

TEST_F(DosTimeTest, TwoSecondResolutionAndLimits) {
    std::time_t odd = utc(2000, 2, 29, 10, 0, 7);
    EXPECT_EQ(to_dos(odd).time, dos_time(11, 0, 6));
    EXPECT_EQ(from_dos(to_dos(odd)), odd - 1);
    EXPECT_EQ(to_dos(0).date, dos_date(1980, 1, 1));  // before DOS time
    // The year 2200 would need 220 in a field that holds at most 127, so date and time both stop
    // at the last stamp.
    DosStamp late = to_dos(utc(2200, 1, 1, 0, 0, 0));
    EXPECT_EQ(late.date, dos_date(2107, 12, 31));
    EXPECT_EQ(late.time, dos_time(23, 59, 58));
    // Month 0 and day 0 name no calendar day; such a stamp reads as the first day of DOS time.
    EXPECT_EQ(from_dos(DosStamp{0, 0}), from_dos(DosStamp{dos_date(1980, 1, 1), 0}));
}

TEST_F(DosTimeTest, FileStampsByPathAndHandle) {
    test::ScratchDir dir;
    dir.write("f.zip", "x");
    // The file is "f.zip" on disk, so the calls below must find it whatever the case.
    std::string path = dir.path() + "/F.ZIP";
    DosStamp set{dos_date(1995, 3, 25), dos_time(23, 59, 58)};
    ASSERT_TRUE(set_file_stamp(path, set));
    DosStamp got;
    ASSERT_TRUE(file_stamp(path, got));
    EXPECT_EQ(got.date, set.date);
    EXPECT_EQ(got.time, set.time);

    int h = raw_open(path.c_str(), RAW_READ_WRITE);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(raw_set_datetime(h, dos_date(2010, 8, 1), dos_time(9, 8, 4)));
    std::uint16_t d = 0, t = 0;
    ASSERT_TRUE(raw_get_datetime(h, &d, &t));
    EXPECT_TRUE(raw_close(h));
    EXPECT_EQ(d, dos_date(2010, 8, 1));
    EXPECT_EQ(t, dos_time(9, 8, 4));

    EXPECT_FALSE(file_stamp(dir.path() + "/none", got));
    EXPECT_FALSE(set_file_stamp(dir.path() + "/none", set));
}

TEST(CountryInfo, FromLocaleFormats) {
    struct Case {
        const char* date_fmt;
        const char* time_fmt;
        // 0 is month first, 1 day first and 2 year first.
        int order;
        char date_sep;
        char time_sep;
    } cases[] = {
        {"%m/%d/%y", "%H:%M:%S", 0, '/', ':'},  // C, en_US
        {"%d.%m.%Y", "%H:%M:%S", 1, '.', ':'},  // de_DE
        {"%d/%m/%y", "%T", 1, '/', ':'},        // en_GB
        {"%Y-%m-%d", "%H.%M.%S", 2, '-', '.'},  // sv_SE date, fi_FI time
        {"%F", "%R", 2, '-', ':'},
        {"%D", "%r", 0, '/', ':'},
        {"%Y. %m. %d.", "%p %I시 %M분 %S초", 2, '.', ':'},  // ko_KR: no usable time separator
        {"%Y年%m月%d日", "%H時%M分%S秒", 2, '/', ':'},      // ja_JP: no usable date separator
        {"%e-%m-%Y", "%H:%M", 1, '-', ':'},
        {"%Od.%Om.%Oy", "%H:%M", 1, '.', ':'},
        {"", "", 0, '/', ':'},
        {"%a %b", "%X", 0, '/', ':'},
    };
    for (const Case& c : cases) {
        CountryInfo info = country_from_formats(c.date_fmt, c.time_fmt);
        EXPECT_EQ(info.date_order, c.order) << c.date_fmt;
        EXPECT_EQ(info.date_sep, c.date_sep) << c.date_fmt;
        EXPECT_EQ(info.time_sep, c.time_sep) << c.time_fmt;
    }
}

TEST(CountryInfo, PosixLocaleGivesTheDefaults) {
    // LC_ALL overrides the other locale variables, so the machine's own settings do not matter.
    test::ScopedEnv all("LC_ALL", "C");
    CountryInfo info = country_info();
    EXPECT_EQ(info.date_order, 0);
    EXPECT_EQ(info.date_sep, '/');
    EXPECT_EQ(info.time_sep, ':');
}

}  // namespace
}  // namespace tk::host
