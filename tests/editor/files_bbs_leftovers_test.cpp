// A save removes the temporary files that killed saves of the same FILES.BBS left in its
// folder: only names of its own pattern, only when their process is gone from this machine
// and only when they have not been worked on for a few minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "editor/editor_fixture.h"
#include "host/clock.h"
#include "test_support/child_run.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

using FilesBbsLeftovers = EditorFixture;

TEST_F(FilesBbsLeftovers, SaveRemovesOnlyItsOwnStaleTemporaries) {
    const std::string gone = ended_process_id();
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {".FILES.BBS.tk" + gone + "-3", true},
        {".files.bbs.tk" + gone + "-0", true},   // the name differs in case only
        {".FILES.BAK.tk" + gone + "-c7", true},  // a copy made for a backup
        {".FILES.BA0.tk" + gone + "-c12", true},
        {".FILES.BBS.tk1-4", false},              // its process is running
        {".ALL.LST.tk" + gone + "-1", false},     // some other file's
        {".FILES.BBS.tk" + gone + "-1x", false},  // not the pattern
        {".FILES.BBS.tkx-1", false},
        {"FILES.BBS.tk" + gone + "-1", false},
        {".FILES.BBS.tk" + gone, false},
    };
    files_bbs("FOO.ZIP      Foo\n");
    std::time_t written = 0;  // the kernel's time of the last change to them
    for (const Case& c : cases) {
        scratch_.write("UPLOADS/" + c.name, "part of a listing");
        written = std::max(written, status_change_time(path(c.name)));
    }
    fs::create_directory(path(".FILES.BBS.tk" + gone + "-9"));  // not a file
    {
        host::ScopedClock later(written + 10 * 60);
        edit("iq");
    }
    for (const Case& c : cases)
        EXPECT_EQ(exists(c.name), !c.removed) << c.name;
    EXPECT_TRUE(exists(".FILES.BBS.tk" + gone + "-9"));
    EXPECT_EQ(files_bbs_on_disk(), "  \nFOO.ZIP      Foo\n");

    // One that was worked on a moment ago may be another node's save under way.
    scratch_.write("UPLOADS/.FILES.BBS.tk" + gone + "-3", "part of a listing");
    area_->flags &= ~AREA_BACKUP_MADE;
    {
        host::ScopedClock just_after(status_change_time(path(".FILES.BBS.tk" + gone + "-3")) + 1);
        edit("iq");
    }
    EXPECT_TRUE(exists(".FILES.BBS.tk" + gone + "-3"));
}

}  // namespace
}  // namespace tk::test
