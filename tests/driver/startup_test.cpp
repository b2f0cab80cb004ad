/*
 * Tests the start of a run: the editor's layout worked out from the screen size and date format,
 * the choice of line count, the out-of-memory handler and the first run state. Several functions
 * read the shared settings(), screen() and run_state() instead of arguments, so the tests fill
 * these in before the call and reset some of them afterwards for the tests that follow.
 */
#include "driver/startup.h"
#include "editor/editor_metrics.h"
#include "editor/editor_run.h"

#include <gtest/gtest.h>

#include "areas/area.h"
#include "config/settings.h"
#include "driver/command_line.h"
#include "term/display.h"
#include "test_support/child_run.h"
#include "test_support/term_fake_devices.h"

namespace tk {
namespace {

TEST(Startup, ScreenMetricsOf25And43Lines) {
    RunState rs;
    // The sizes are the last row and column counted from 0, so 24 and 79 mean 25 lines of 80
    // columns.
    EditorMetrics m = compute_screen_metrics(rs, 24, 79, "");
    // Both screens give the last row less 11: 24 gives 13 and 42 gives 31.
    EXPECT_EQ(m.page, 13);
    EXPECT_EQ(rs.prompt_row, 23);
    EXPECT_EQ(m.description_column, 24);
    EXPECT_EQ(m.description_width, 56);
    EXPECT_EQ(m.description_format, "%-56.56s");
    EXPECT_EQ(m.full_line_format, "%-79.79s");

    m = compute_screen_metrics(rs, 42, 79, "mm-dd-yy");
    EXPECT_EQ(m.page, 31);
    // The eight characters of the date move the description from column 24 to 32, and its width
    // shrinks from 56 to 48, so the two still add up to 80.
    EXPECT_EQ(m.description_column, 32);
    EXPECT_EQ(m.description_width, 48);
    EXPECT_EQ(m.description_format, "%-48.48s");
}

TEST(Startup, ScreenMetricsTakeTheFinalScreenAndTheEditorsDateFormat) {
    RunState rs;
    settings().date_format = "mm-dd-yy";
    screen().last_row = 24;
    screen().last_col = 79;
    startup_screen_metrics(rs);
    EditorMetrics m = new_editor_session().metrics;  // as the editor's run takes them
    EXPECT_EQ(m.description_column, 32);
    EXPECT_EQ(m.description_width, 48);
    EXPECT_EQ(m.full_line_format, "%-79.79s");
    settings().date_format.clear();
    // The metrics are taken again after the format is cleared; the session made next must show the
    // wider description.
    startup_screen_metrics(rs);
    m = new_editor_session().metrics;
    EXPECT_EQ(m.description_column, 24);
    EXPECT_EQ(m.description_width, 56);
}

// -4 (or -2) on the command line asks for the line count; it wins over the control file's.
TEST(Startup, LineCountOfTheCommandLineIsApplied) {
    // A requested value of 0 means no option is given, and 42 is the last row of 43 lines. In the
    // second case the control file's 24 loses to the option.
    const struct {
        int requested;
        std::uint8_t control_file_mode;
        int last_row, rows;
    } cases[] = {{42, 0, 42, 43}, {42, 24, 42, 43}, {0, 42, 42, 43}, {0, 0, 24, 25}};
    static test::FakePcScreen pc;  // the display keeps it after the test
    for (const auto& c : cases) {
        // Assigned in place, so each case starts from 25 rows while the display's pointer to the
        // fake stays valid.
        pc = test::FakePcScreen(25, 80, true, true);
        init_display(test::FakeConsole::devices(pc));
        screen().line_mode = c.control_file_mode;
        settings().mode_flags = 0;
        settings().local_flags = DISP_BIOS | DISP_COLOUR;
        // The second pass over the command line comes after the control file.
        if (c.requested != 0) {
            char program[] = "tarn-kel", option[] = "-4";
            char* argv[] = {program, option, nullptr};
            parse_command_line(2, argv, 2);
        }
        startup_select_display();
        EXPECT_EQ(screen().last_row, c.last_row) << c.requested;
        EXPECT_EQ(pc.rows(), c.rows) << c.requested;
        restore_line_mode();
        EXPECT_EQ(pc.rows(), 25) << "given back at exit";
    }
    run_state().requested_last_row = 0;
    screen().line_mode = 0;
}

TEST(StartupDeathTest, RunningOutOfMemoryEndsWithCode1) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's operator new reports the failure itself";
#endif
    // The handler is installed inside the child that EXPECT_EXIT starts, so the test process keeps
    // its own. A quarter of SIZE_MAX is a legal array size, so the request reaches operator new
    // and fails there, which is what calls the handler.
    EXPECT_EXIT(
        {
            startup_install_out_of_memory_handler();
            volatile std::size_t huge = SIZE_MAX / 4;
            char* p = new char[huge];
            p[0] = 1;
        },
        testing::ExitedWithCode(1), "Not enough memory available");
}

TEST(Startup, VersionTextAndStartDirectory) {
    RunState rs;
    // Set to something other than -1, so the check below proves that the call resets it.
    rs.current_area = 5;
    startup_init_run_state(rs);
    EXPECT_EQ(rs.version_text, "Tarn-Kel v0.97");
    EXPECT_EQ(rs.current_area, -1);
    ASSERT_FALSE(rs.start_directory.empty());
    EXPECT_EQ(rs.start_directory.back(), '/');
}

}  // namespace
}  // namespace tk
