// The -d option: locally DTR goes down while no carrier is present, and comes up at exit.
#include <gtest/gtest.h>

#include "remote/remote_fixture.h"

namespace tk::test {
namespace {

TEST_F(RemoteTest, DtrOptionLocally) {
    const struct {
        const char* name;
        std::uint16_t mode;
        bool carrier;
        const char* at_start;
        const char* after_exit;
    } cases[] = {
        {"no carrier: lowered, raised at exit", DISP_DTR, false, "-", "-+"},
        {"carrier present: left, raised at exit", DISP_DTR, true, "", "+"},
        {"without -d nothing", 0, false, "", ""},
    };
    for (const auto& c : cases) {
        SetUp();
        std::string calls;
        fossil_open(modem_link(std::make_unique<FakeModemLines>(c.carrier, &calls)), LocalSide{});
        fossil_startup(c.mode);
        EXPECT_EQ(calls, c.at_start) << c.name;
        fossil_exit_release();
        fossil_exit_raise_dtr();
        EXPECT_EQ(calls, c.after_exit) << c.name;
    }
}

TEST_F(RemoteTest, DtrRaisedAtExitOfARemoteRun) {
    std::string calls;
    fossil_open(modem_link(std::make_unique<FakeModemLines>(true, &calls)), LocalSide{});
    fossil_startup(DISP_REMOTE | DISP_DTR);
    EXPECT_EQ(calls, "");
    EXPECT_EQ(screen().active_flags, DISP_REMOTE | DISP_DTR);
    fossil_exit_release();
    fossil_exit_raise_dtr();
    EXPECT_EQ(calls, "+");
}

}  // namespace
}  // namespace tk::test
