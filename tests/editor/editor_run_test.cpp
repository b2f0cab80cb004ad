// The editor's part of the run: the area loop with the picker, and the fixed area.
#include "editor/editor_run.h"

#include <gtest/gtest.h>

#include "runtime/run_state.h"
#include "editor/editor_fixture.h"

namespace tk::test {
namespace {

using EditorRun = EditorFixture;

TEST_F(EditorRun, PickerLoopEditsAreasUntilQuit) {
    file("FOO.ZIP");
    files_bbs("FOO.ZIP Foo\n");
    // Pick area 1, insert a line, save; an unknown number shows the picker again; quit.
    term_.type(
        "1\r"
        "iq"
        "55\r"
        "q");
    EXPECT_EQ(run_editor(), 0);
    EXPECT_EQ(files_bbs_on_disk(), "  \nFOO.ZIP      Foo\n");
    EXPECT_EQ(listing().count(), 0);
}

TEST_F(EditorRun, UncheckedAreaIsCheckedWhenLoaded) {
    area_->flags = AREA_DIR_EXISTS;  // from the cache: not checked in this run
    files_bbs("FOO.ZIP Foo\n");
    file("FOO.ZIP");
    run_state().current_area = 1;
    term_.type("q");
    EXPECT_EQ(run_editor(), 0);
    EXPECT_TRUE(area_->has(AREA_CHECKED));
    EXPECT_TRUE(area_->has(AREA_FILES_BBS));
}

TEST_F(EditorRun, FixedArea) {
    files_bbs("");
    run_state().current_area = 1;
    term_.type("iq");
    EXPECT_EQ(run_editor(), 0);
    EXPECT_EQ(files_bbs_on_disk(), "  \n");

    run_state().current_area = 42;
    EXPECT_EQ(run_editor(), 19);

    area_->flags = AREA_CHECKED;  // directory not accessible: nothing is shown
    run_state().current_area = 1;
    EXPECT_EQ(run_editor(), 0);
}

TEST_F(EditorRun, AreaWhoseDirectoryIsGoneIsNotEdited) {
    area_->directory = dir_ + "/GONE";
    area_->files_bbs = dir_ + "/GONE/FILES.BBS";
    area_->flags = AREA_DIR_EXISTS;
    run_state().current_area = 1;
    term_.type("n");  // the offer to create its FILES.BBS is declined
    EXPECT_EQ(run_editor(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/GONE"));
}

TEST_F(EditorRun, DecliningToCreateFilesBbsReturnsToThePicker) {
    term_.type(
        "1\r"
        "n"
        "q");
    EXPECT_EQ(run_editor(), 0);
    EXPECT_FALSE(exists("FILES.BBS"));
}

}  // namespace
}  // namespace tk::test
