// The real program at the console: the messages that stay on the screen for a few seconds
// are seen while they stay, read from the terminal during the wait, and the end of a search
// shows its message instead of the last question.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sample-bbs/sample_bbs.h"
#include "test_support/program_run.h"
#include "test_support/scratch_dir.h"
#include "test_support/terminal_image.h"

namespace tk {
namespace {

class ConsoleMessages : public ::testing::Test {
  protected:
    void SetUp() override { sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10")); }

    test::RunOptions on_terminal() const {
        test::RunOptions o;
        o.env = {{"TARN_KEL_DRIVES", "C=" + dir.path()}};
        o.unset_env = {"TARN-KEL", "HALCYON", "TARN_KEL_TEST_EXIT"};
        o.directory = dir.path();
        return o;
    }

    // Waits until the terminal shows `text` on some row, within `seconds`; the row, or -1.
    static int row_shown(test::ProgramRun& run, const std::string& text, int seconds) {
        int row = -1;
        run.wait_until(
            [&](const std::string& out) {
                test::TerminalImage t(25, 80);
                t.feed(out);
                row = t.row_of(text);
                return row >= 0;
            },
            seconds);
        return row;
    }

    test::ScratchDir dir;
};

TEST_F(ConsoleMessages, TimedMessagesAreOnTheScreenDuringTheirWait) {
    test::ProgramRun run(on_terminal());
    ASSERT_TRUE(run.open_area("1")) << run.shown();

    // A text search without a match: its message stays 5 seconds and is seen well before.
    run.type("fzzz\r");
    const auto typed = std::chrono::steady_clock::now();
    EXPECT_EQ(row_shown(run, "No match found for:  ZZZ", 4), 23) << run.shown();
    EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::seconds(4));

    // The last match of a text search continued: the end message replaces the question.
    run.type("fgone\r");
    ASSERT_GE(row_shown(run, "Match found:", 8), 0) << run.shown();
    run.type("c");
    EXPECT_EQ(row_shown(run, "No match found for:  GONE", 4), 23) << run.shown();

    // A name search continued past its last file: " No more matches for " and the pattern.
    run.type("f*.zip\r");
    ASSERT_GE(row_shown(run, "Match found:", 8), 0) << run.shown();
    run.type("c");
    EXPECT_EQ(row_shown(run, "No more matches for", 5), 23) << run.shown();

    EXPECT_EQ(run.save_and_end(15), 0);
}

}  // namespace
}  // namespace tk
