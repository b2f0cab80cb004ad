// The -d option: locally DTR goes down while no carrier is present, and comes up at exit
// (also with the control file's "dtr").
#include <gtest/gtest.h>

#include "config/settings.h"
#include "remote/remote_fixture.h"

namespace tk::test {
namespace {

// Runs the -d start-up and exit steps on a link whose FakeModemLines append '-' or '+' to a string
// for each DTR change. The string is compared once after fossil_startup and once after the exit
// calls, and it accumulates, so "-+" means lowered at start and raised at exit. The table covers
// local runs, the second test a remote one.
TEST_F(RemoteTest, DtrOptionLocally) {
    const struct {
        const char* name;
        std::uint16_t mode;
        std::uint16_t control_file_mode;  // the flags once the configuration is read
        bool carrier;
        const char* at_start;
        const char* after_exit;
    } cases[] = {
        {"no carrier: lowered, raised at exit", DISP_DTR, DISP_DTR, false, "-", "-+"},
        {"carrier present: left, raised at exit", DISP_DTR, DISP_DTR, true, "", "+"},
        {"without -d nothing", 0, 0, false, "", ""},
        {"\"dtr\" of the control file: raised at exit", 0, DISP_DTR, false, "", "+"},
    };
    for (const auto& c : cases) {
        // One test body runs all the cases, so the fake console and the display are set up afresh
        // for each.
        SetUp();
        std::string calls;
        EXPECT_TRUE(fossil_open(modem_link(std::make_unique<FakeModemLines>(c.carrier, &calls)),
                                LocalSide{}));
        fossil_startup(c.mode);
        EXPECT_EQ(calls, c.at_start) << c.name;
        settings().mode_flags = c.control_file_mode;
        settings().local_flags = DISP_BIOS;
        EXPECT_TRUE(
            select_display(settings().mode_flags, settings().local_flags));  // as start-up does
        // The flags handed over here can differ from those at start-up: in the last case start-up
        // saw 0, so nothing was lowered, yet DISP_DTR from the control file still gives "+".
        fossil_final_mode_flags(settings().mode_flags);
        fossil_exit_release();
        fossil_exit_raise_dtr();
        EXPECT_EQ(calls, c.after_exit) << c.name;
    }
    // The settings outlive this test, so the flags are cleared for the tests that follow.
    settings().mode_flags = settings().local_flags = 0;
}

TEST_F(RemoteTest, DtrRaisedAtExitOfARemoteRun) {
    std::string calls;
    EXPECT_TRUE(
        fossil_open(modem_link(std::make_unique<FakeModemLines>(true, &calls)), LocalSide{}));
    fossil_startup(DISP_REMOTE | DISP_DTR);
    EXPECT_EQ(calls, "");
    EXPECT_EQ(screen().active_flags, DISP_REMOTE | DISP_DTR);
    fossil_exit_release();
    fossil_exit_raise_dtr();
    EXPECT_EQ(calls, "+");
}

}  // namespace
}  // namespace tk::test
