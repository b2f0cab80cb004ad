// A sysop's session with the real program on a pseudo-terminal and the sample BBS: pick an
// area, tag a line and kill it, edit a description, leave saving with Q, quit the picker;
// then FILES.BBS and its backup on disk, and the terminal as it was.
#include <gtest/gtest.h>

#include <string>

#include "sample-bbs/sample_bbs.h"
#include "test_support/program_run.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

const std::string kUp = "\033[A", kDown = "\033[B", kEnd = "\033[F";

TEST(EditorSession, TagKillEditAndSaveOnTheSampleBbs) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    const std::string files_bbs = "FILES/UPLOADS/FILES.BBS";
    const std::string original = dir.read(files_bbs);
    ASSERT_NE(original.find("GONE.ZIP"), std::string::npos);

    test::ProgramRun s(test::run_on_bbs(dir.path()));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.open_area("1")) << s.shown();

    // Lines: three box comments, TARNKEL.ZIP, README.TXT, GONE.ZIP (missing), ...
    // Keys are read in order, so only the questions are waited for.
    s.type(kDown + kDown + kDown + kDown + kDown);
    s.type("t");  // tag GONE.ZIP; the current line moves on to the next
    s.type("k");  // kill tagged: confirm each or go for the whole thing
    ASSERT_TRUE(s.wait_for("[C,g]")) << s.shown();
    s.type("g");

    s.type(kUp + kUp + kUp);  // TARNKEL.ZIP
    s.type("e");
    ASSERT_TRUE(s.wait_for("OVER WRITE")) << s.shown();
    s.type(kEnd + ", version 2\r");
    int status = s.save_and_end();
    ASSERT_TRUE(WIFEXITED(status)) << s.shown();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(s.terminal_restored());

    const std::string saved = dir.read(files_bbs);
    EXPECT_EQ(saved.find("GONE.ZIP"), std::string::npos) << saved;
    EXPECT_NE(saved.find("TARNKEL.ZIP  The Tarn file area manager, version 2\r\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("README.TXT   Read this first\r\n"), std::string::npos) << saved;
    EXPECT_EQ(dir.read("FILES/UPLOADS/FILES.BAK"), original);
}

// The BBS adds an upload's entry to FILES.BBS while the sysop has the area open: the save
// keeps it after the saved listing and says so.
TEST(EditorSession, UploadAddedWhileTheAreaIsOpenSurvivesTheSave) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    const std::string files_bbs = "FILES/UPLOADS/FILES.BBS";
    const std::string original = dir.read(files_bbs);
    const std::string upload = "NEWUP.ZIP  Uploaded while the area was open\r\n";

    test::ProgramRun s(test::run_on_bbs(dir.path()));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.open_area("1")) << s.shown();
    dir.write(files_bbs, original + upload);  // as the BBS appends, in place
    s.type("iq");                             // a new line at the top, then leave saving
    ASSERT_TRUE(s.wait_for("Kept 1 line another program added to")) << s.shown();
    s.type("\r");
    ASSERT_TRUE(s.wait_for("Which Area?")) << s.shown();
    s.type("q\r");
    const int status = s.wait_end();
    ASSERT_TRUE(WIFEXITED(status)) << s.shown();
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string saved = dir.read(files_bbs);
    ASSERT_GE(saved.size(), upload.size());
    EXPECT_EQ(saved.substr(saved.size() - upload.size()), upload) << saved;
    EXPECT_EQ(saved.find(upload), saved.size() - upload.size()) << saved;
    EXPECT_EQ(dir.read("FILES/UPLOADS/FILES.BAK"), original + upload);
}

}  // namespace
}  // namespace tk

namespace tk {
namespace {

// Two editors on one area: the second waits for the folder of the first's FILES.BBS, then
// ends with 255 without having read or written it; another area it may edit meanwhile.
TEST(EditorSession, ASecondEditorOfAnAreaWaitsAndChangesNothing) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    const std::string files_bbs = "FILES/UPLOADS/FILES.BBS";
    const std::string original = dir.read(files_bbs);

    test::ProgramRun first(test::run_on_bbs(dir.path()));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.open_area("1")) << first.shown();

    test::RunOptions options = test::run_on_bbs(dir.path());
    options.env.push_back({"TARN_KEL_LOCK_WAIT", "1"});
    test::ProgramRun second(options);
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.wait_for("Which Area?")) << second.shown();
    second.type("1\r");
    const int status = second.wait_end(10);
    ASSERT_TRUE(WIFEXITED(status)) << second.shown();
    EXPECT_EQ(WEXITSTATUS(status), 255) << second.shown();
    EXPECT_NE(second.shown().find("FILES.BBS still in use: nothing changed"), std::string::npos)
        << second.shown();
    EXPECT_EQ(dir.read(files_bbs), original);

    EXPECT_EQ(first.save_and_end(), 0) << first.shown();
}

}  // namespace
}  // namespace tk
