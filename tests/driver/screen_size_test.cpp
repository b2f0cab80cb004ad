// The real program on terminals of other sizes than 80 x 25: the screen is laid out on the
// rows there are (the questions on the row above the last, the error line and "Press
// ENTER" on the two bottom rows), a window too small for the editor ends the run with a
// message, and a window resized while running is taken at the next full redraw.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sample-bbs/sample_bbs.h"
#include "test_support/program_run.h"
#include "test_support/scratch_dir.h"
#include "test_support/terminal_image.h"

namespace tk {
namespace {

const std::string kDown = "\033[B";

class ScreenSize : public ::testing::Test {
  protected:
    void SetUp() override { sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10")); }

    test::RunOptions on_terminal(int rows) const {
        test::RunOptions o;
        o.env = {{"TARN_KEL_DRIVES", "C=" + dir.path()}};
        o.unset_env = {"TARN-KEL", "HALCYON", "TARN_KEL_TEST_EXIT"};
        o.directory = dir.path();
        o.rows = rows;
        return o;
    }

    // What the terminal shows now, from the output since `from` (a full redraw).
    static test::TerminalImage image(const test::ProgramRun& run, int rows, std::size_t from = 0) {
        test::TerminalImage t(rows, 80);
        t.feed(std::string_view(run.shown()).substr(from));
        return t;
    }
    // Waits until the terminal shows `text` on some row. The renderer sends only the cells
    // that changed, so a text is not always sent in one piece.
    static bool shows(test::ProgramRun& run, int rows, const std::string& text,
                      std::size_t from = 0) {
        return run.wait_until([&](const std::string& out) {
            test::TerminalImage t(rows, 80);
            t.feed(std::string_view(out).substr(from));
            return t.row_of(text) >= 0;
        });
    }

    test::ScratchDir dir;
};

TEST_F(ScreenSize, ShortAndTallTerminalsShowThePromptRowAndTheErrorLine) {
    for (const int rows : {24, 30}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
        const int last_row = rows < 25 ? rows - 1 : 24;
        test::ProgramRun run(on_terminal(rows));
        ASSERT_TRUE(run.wait_for("Which Area?")) << run.shown();
        EXPECT_EQ(image(run, rows).row_of("Which Area?"), last_row - 1);
        run.type("1\r");
        ASSERT_TRUE(run.wait_for(")Don't save")) << run.shown();
        EXPECT_EQ(image(run, rows).row_of(")Don't save"), last_row - 11 + 7);

        // README.TXT (line 4) goes from the disk behind the editor's back: D cannot delete it.
        std::filesystem::remove(dir.path() + "/FILES/UPLOADS/README.TXT");
        run.type(kDown + kDown + kDown + kDown + "d");
        ASSERT_TRUE(run.wait_for("Delete this file?")) << run.shown();
        run.type("y");
        ASSERT_TRUE(shows(run, rows, "Press ENTER to continue.")) << run.shown();
        const test::TerminalImage shown = image(run, rows);
        EXPECT_EQ(shown.row_of("Couldn't delete file!"), last_row - 1);
        EXPECT_EQ(shown.row_of("Press ENTER to continue."), last_row);
        EXPECT_EQ(shown.bells(), 1);  // the error line's bell, sounded rather than drawn
        EXPECT_EQ(run.shown().find("\u2022"), std::string::npos);  // no bullet anywhere

        run.type("\r\033");  // Enter, then ESC leaves the unchanged area
        ASSERT_TRUE(shows(run, rows, "Which Area?")) << run.shown();
        run.type("\033");
        const int status = run.wait_end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(run.terminal_restored());
    }
}

TEST_F(ScreenSize, WindowTooSmallForTheEditorEndsTheRunWithAMessage) {
    test::ProgramRun run(on_terminal(12));
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 24) << status << run.shown();
    EXPECT_NE(run.shown().find("too small for the editor: it needs at least 13 rows"),
              std::string::npos)
        << run.shown();
    EXPECT_TRUE(run.terminal_restored());

    test::RunOptions lists = on_terminal(12);  // printing the lists needs no screen
    lists.args = {"-l"};
    test::ProgramRun list(lists);
    list.wait_end();
    EXPECT_EQ(list.shown().find("too small"), std::string::npos);
}

TEST_F(ScreenSize, ResizeIsTakenAtTheNextFullRedraw) {
    test::ProgramRun run(on_terminal(25));
    ASSERT_TRUE(run.wait_for("Which Area?")) << run.shown();
    run.type("1\r");
    ASSERT_TRUE(run.wait_for(")Don't save")) << run.shown();
    const std::size_t resized_at = run.shown().size();
    run.resize(20, 80);
    run.type("\033");  // back to the picker: a full redraw
    ASSERT_TRUE(shows(run, 20, "Which Area?", resized_at)) << run.shown();
    EXPECT_EQ(image(run, 20, resized_at).row_of("Which Area?"), 18);

    run.resize(9, 80);  // below the editor's size: the layout keeps its fewest rows
    run.type("1\r");
    ASSERT_TRUE(run.wait_for("TARNKEL.ZIP")) << run.shown();
    run.type("\033\033");  // leave the area, then the picker (whose rows are not seen)
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace tk
