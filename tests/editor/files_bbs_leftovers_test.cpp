// A save removes the temporary files that killed saves of the same FILES.BBS left in its
// folder: only names of its own pattern, only when their process is gone from this machine
// and only when they have not been worked on for a few minutes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "editor/editor_fixture.h"
#include "host/clock.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
std::string ended_pid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::to_string(pid);
}

using FilesBbsLeftovers = EditorFixture;

TEST_F(FilesBbsLeftovers, SaveRemovesOnlyItsOwnStaleTemporaries) {
    const std::string gone = ended_pid();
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
    for (const Case& c : cases)
        scratch_.write("UPLOADS/" + c.name, "part of a listing");
    fs::create_directory(path(".FILES.BBS.tk" + gone + "-9"));  // not a file
    {
        host::ScopedClock later(std::time(nullptr) + 10 * 60);  // set from the kernel's clock
        edit("iq");
    }
    for (const Case& c : cases)
        EXPECT_EQ(exists(c.name), !c.removed) << c.name;
    EXPECT_TRUE(exists(".FILES.BBS.tk" + gone + "-9"));
    EXPECT_EQ(files_bbs_on_disk(), "  \nFOO.ZIP      Foo\n");

    // One that was worked on a moment ago may be another node's save under way.
    // (The clock is set from the kernel's, which gave the file its status change time.)
    scratch_.write("UPLOADS/.FILES.BBS.tk" + gone + "-3", "part of a listing");
    area_->flags &= ~AREA_BACKUP_MADE;
    {
        host::ScopedClock just_after(std::time(nullptr) + 1);
        edit("iq");
    }
    EXPECT_TRUE(exists(".FILES.BBS.tk" + gone + "-3"));
}

}  // namespace
}  // namespace tk::test
