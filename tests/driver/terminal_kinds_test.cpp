// The real program on the terminals a sysop has: what TERM and the locale say decides the
// colours, the line characters and the alternate screen, read from what the terminal was
// sent and from the screen it shows; a terminal that cannot place the cursor, or a window
// narrower than 80 columns, ends an editor run with code 24.
#include <gtest/gtest.h>

#include <string>

#include "sample-bbs/sample_bbs.h"
#include "test_support/program_run.h"
#include "test_support/scratch_dir.h"
#include "test_support/terminal_image.h"

namespace tk {
namespace {

// The parameters of every SGR sequence in `out`, as the texts between "ESC [" and "m".
std::vector<std::string> sgr_params(const std::string& out) {
    std::vector<std::string> all;
    for (std::size_t at = out.find("\033["); at != std::string::npos;
         at = out.find("\033[", at + 1)) {
        std::size_t end = at + 2;
        while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';'))
            ++end;
        if (end < out.size() && out[end] == 'm') all.push_back(out.substr(at + 2, end - at - 2));
    }
    return all;
}

bool has_param(const std::vector<std::string>& sgrs, int lo, int hi) {
    for (const std::string& s : sgrs) {
        std::size_t begin = 0;
        while (begin <= s.size()) {
            std::size_t end = s.find(';', begin);
            if (end == std::string::npos) end = s.size();
            if (end > begin) {
                const int n = std::stoi(s.substr(begin, end - begin));
                if (n >= lo && n <= hi) return true;
            }
            begin = end + 1;
        }
    }
    return false;
}

bool has_high_bytes(const std::string& out) {
    for (unsigned char c : out)
        if (c >= 0x80) return true;
    return false;
}

class TerminalKinds : public ::testing::Test {
  protected:
    void SetUp() override { sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10")); }

    test::RunOptions on(const std::string& term, const std::string& locale, int cols = 80) const {
        test::RunOptions o;
        o.env = {{"TARN_KEL_DRIVES", "C=" + dir.path()}, {"TERM", term}, {"LC_ALL", locale}};
        o.unset_env = {"TARN-KEL", "HALCYON", "TARN_KEL_TEST_EXIT"};
        o.directory = dir.path();
        o.cols = cols;
        return o;
    }

    static test::TerminalImage image(const std::string& out, int cols = 80) {
        test::TerminalImage t(25, cols);
        t.feed(out);
        return t;
    }

    test::ScratchDir dir;
};

TEST_F(TerminalKinds, ColoursLinesAndTheAlternateScreenFollowTheTerminal) {
    const struct {
        const char *term, *locale;
        bool alternate, bright_sgr, colour, utf8;
    } cases[] = {
        {"xterm-256color", "C.UTF-8", true, true, true, true},
        {"screen", "C", true, false, true, false},
        {"vt100", "C", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        test::ProgramRun run(on(c.term, c.locale));
        ASSERT_TRUE(run.open_area("1")) << run.shown();
        const std::string during = run.shown();
        // The box of the listing's first lines: UTF-8 double lines, or the terminal's own
        // line characters (drawn single).
        const test::TerminalImage shown = image(during);
        const int box = shown.row_of("New uploads");
        ASSERT_GE(box, 1) << during;
        EXPECT_NE(shown.row(box - 1).find(c.utf8 ? "\u2554\u2550\u2550" : "\u250c\u2500\u2500"),
                  std::string::npos)
            << shown.row(box - 1);
        EXPECT_EQ(has_high_bytes(during), c.utf8);
        const std::vector<std::string> sgrs = sgr_params(during);
        EXPECT_EQ(has_param(sgrs, 90, 97), c.bright_sgr);
        EXPECT_EQ(has_param(sgrs, 30, 47), c.colour);
        EXPECT_TRUE(c.colour || has_param(sgrs, 7, 7));      // the selection bar in reverse
        EXPECT_TRUE(c.bright_sgr || has_param(sgrs, 1, 1));  // bright as bold

        EXPECT_EQ(run.save_and_end(), 0);
        const std::string& out = run.shown();
        EXPECT_EQ(out.find("\033[?1049h") != std::string::npos, c.alternate);
        EXPECT_EQ(out.find("\033[?1049l") != std::string::npos, c.alternate);
    }
}

TEST_F(TerminalKinds, TheExitLineAndTheMessageAreOnTheShellsScreen) {
    test::RunOptions o = on("xterm-256color", "C.UTF-8");
    o.unset_env = {"TARN-KEL", "HALCYON"};
    o.env.emplace_back("TARN_KEL_TEST_EXIT", "4");
    test::ProgramRun run(o);
    ASSERT_TRUE(run.wait_for("TARN File Area Manager")) << run.shown();
    run.type("x");
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << status;
    const std::string& out = run.shown();
    const std::size_t left = out.find("\033[?1049l");
    ASSERT_NE(left, std::string::npos) << out;
    EXPECT_LT(out.find("\033[?1049h"), out.find("TARN File Area Manager"));
    EXPECT_LT(left, out.find("TARN-KEL: exit(4)"));
    const test::TerminalImage shown = image(out);
    EXPECT_EQ(shown.row_of("TARN File Area Manager"), -1);  // the picture went with its screen
    const int exit_line = shown.row_of("TARN-KEL: exit(4)");
    EXPECT_GE(exit_line, 0) << out;
    EXPECT_GT(shown.row_of("Unable to find Tarn-Kel configuration file"), exit_line) << out;
}

TEST_F(TerminalKinds, ATerminalWithoutCursorAddressingOrTooNarrowEndsTheEditorWith24) {
    const struct {
        const char* term;
        int cols;
        const char* message;
    } cases[] = {
        {"dumb", 80, "cannot place the cursor"},
        {"xterm-256color", 60, "too narrow for the editor: it needs at least 80 columns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        test::ProgramRun run(on(c.term, "C.UTF-8", c.cols));
        const int status = run.wait_end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 24) << status << run.shown();
        EXPECT_NE(run.shown().find(c.message), std::string::npos) << run.shown();
        EXPECT_TRUE(run.terminal_restored());
        if (std::string(c.term) == "dumb") {  // plain lines: no cursor placed
            EXPECT_EQ(run.shown().find("H\033"), std::string::npos) << run.shown();
        }

        test::RunOptions lists = on(c.term, "C.UTF-8", c.cols);  // -l needs no screen
        lists.args = {"-l"};
        test::ProgramRun list(lists);
        const int list_status = list.wait_end();
        EXPECT_TRUE(WIFEXITED(list_status) && WEXITSTATUS(list_status) == 0) << list.shown();
        EXPECT_NE(list.shown().find("processing area"), std::string::npos);
    }
}

TEST_F(TerminalKinds, TheShellPromptComesOnALineOfItsOwnAfterTheReindex) {
    sample::SampleBbs bbs = sample::standard_sample("1.20");
    bbs.held_areas = {10};  // re-indexed at the end of the run: its progress is the last output
    sample::write_sample_bbs(dir.path(), bbs);
    test::RunOptions o = on("xterm-256color", "C.UTF-8");
    o.args = {"-l"};
    o.env.emplace_back("TARN", "C:\\TARN");
    test::ProgramRun run(o);
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.shown();
    const std::string& out = run.shown();
    ASSERT_NE(out.find("saving area:"), std::string::npos) << out;
    // After the line end only the terminal's modes are reset (no text).
    const std::size_t last_end = out.rfind("\r\n");
    ASSERT_NE(last_end, std::string::npos);
    EXPECT_GT(last_end, out.rfind("saving area:")) << out;
    EXPECT_EQ(out.substr(last_end + 2).find_first_not_of("\033[0m?25h"), std::string::npos)
        << out.substr(last_end);
}

}  // namespace
}  // namespace tk
