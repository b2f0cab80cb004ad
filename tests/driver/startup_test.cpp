#include "driver/startup.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

TEST(Startup, ScreenMetricsOf25And43Lines) {
    RunState rs;
    compute_screen_metrics(rs, 24, 79, "");
    EXPECT_EQ(rs.page, 13);
    EXPECT_EQ(rs.prompt_row, 23);
    EXPECT_EQ(rs.description_column, 24);
    EXPECT_EQ(rs.description_width, 56);
    EXPECT_EQ(rs.description_format, "%-56.56s");
    EXPECT_EQ(rs.full_line_format, "%-79.79s");

    compute_screen_metrics(rs, 42, 79, "mm-dd-yy");
    EXPECT_EQ(rs.page, 31);
    EXPECT_EQ(rs.description_column, 32);
    EXPECT_EQ(rs.description_width, 48);
    EXPECT_EQ(rs.description_format, "%-48.48s");
}

TEST(Startup, RunTimeInHoursMinutesSeconds) {
    EXPECT_EQ(run_time_text(3727), "01:02:07");
    EXPECT_EQ(run_time_text(0), "00:00:00");
}

TEST(Startup, VersionTextAndStartDirectory) {
    RunState rs;
    rs.current_area = 5;
    startup_init_run_state(rs);
    EXPECT_EQ(rs.version_text, "Tarn-Kel v0.97");
    EXPECT_EQ(rs.current_area, -1);
    ASSERT_FALSE(rs.start_directory.empty());
    EXPECT_EQ(rs.start_directory.back(), '/');
}

}  // namespace
}  // namespace tk
