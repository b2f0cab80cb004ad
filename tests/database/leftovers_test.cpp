// Temporary files that killed runs left in the folders a run works in (the database folder,
// the folders of the areas it opens, the folders of its lists) are removed when their
// process is gone and they are a few minutes old: HOLD saves, copies, lists. Names of any
// other pattern, and those of running processes, stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "database/database_fixture.h"
#include "editor/editor_run.h"
#include "host/clock.h"
#include "host/files/folder_names.h"
#include "test_support/child_run.h"

namespace tk::test {
namespace {

using Leftovers = DatabaseFixture;

TEST_F(Leftovers, TheDatabaseAndAreaFoldersLoseOnlyStaleTemporariesOfTheProgram) {
    const std::string gone = ended_process_id();
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {".FA00003.TMP.tk" + gone + "-0", true},             // a HOLD save
        {".filesbbs.new.tk" + gone + "-2", true},            // an install's marker
        {".ALLFILES.TXT.tk" + gone + "-1", true},            // a list
        {"FILES/UPLOADS/.BIG.ZIP.tk" + gone + "-c4", true},  // a copy into an area
        {"FILES/UPLOADS/.FILES.BBS.tk" + gone + "-1", true},
        {".FA00003.TMP.tk1-0", false},      // its process is running
        {".FA00003.TMP.tk" + gone, false},  // not the pattern
        {"FILES/UPLOADS/.BIG.ZIP.tkx-1", false},
        {"FILES/UTILS/.BIG.ZIP.tk" + gone + "-c4", false},  // an area not opened
    };
    std::time_t written = 0;  // the kernel's time of the last change to them
    for (const Case& c : cases) {
        dir.write(c.name, "part of a file");
        written = std::max(written, status_change_time(dir.path() + "/" + c.name));
    }
    {
        host::ScopedClock later(written + 10 * 60);
        start();
        ASSERT_TRUE(load_area(session, 1));
    }
    for (const Case& c : cases)
        EXPECT_EQ(exists(c.name), !c.removed) << c.name;

    // One worked on a moment ago may be another node's write under way.
    dir.write(".FA00003.TMP.tk" + gone + "-0", "part of a file");
    {
        host::ScopedClock just_after(
            status_change_time(dir.path() + "/.FA00003.TMP.tk" + gone + "-0") + 1);
        start();
    }
    EXPECT_TRUE(exists(".FA00003.TMP.tk" + gone + "-0"));
}

}  // namespace
}  // namespace tk::test
