// Backups of FILES.BBS when every backup name is taken: the oldest numbered one is replaced,
// FILES.BAK never; the backup names are not orphans.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "editor/editor_fixture.h"
#include "editor/listing/files_bbs_io.h"

namespace tk::test {
namespace {

using FilesBbsBackups = EditorFixture;

constexpr std::string_view COUNTERS = "0123456789ABCDEFGHIJLMNOPQRSTUVWXYZ";  // no K

void set_time(const std::string& path, long seconds) {
    const timespec t[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, 0), 0) << path;
}

TEST_F(FilesBbsBackups, EveryNameTakenReplacesTheOldestNumberedOne) {
    files_bbs("FOO.ZIP Foo\n");
    const std::string listing = scratch_.read("UPLOADS/FILES.BBS");
    const long base = 700000000;
    file("FILES.BAK", "first");
    set_time(path("FILES.BAK"), base - 1000);  // the oldest of all, and kept
    for (std::size_t i = 0; i < COUNTERS.size(); ++i) {
        const std::string name = std::string("FILES.BA") + COUNTERS[i];
        file(name, name);
        set_time(path(name), base + static_cast<long>(i));
    }
    // Two equally old: the first by name goes.
    set_time(path("FILES.BA7"), base - 10);
    set_time(path("FILES.BA3"), base - 10);
    load();
    EXPECT_EQ(lines().find("ORPHAN"), std::string::npos) << lines();

    term_.capture_at_key(4);  // the Enter after the note naming the backup replaced
    edit("i\rq\r");
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BA3"), listing);
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BA7"), "FILES.BA7");
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BAK"), "first");
    EXPECT_NE(files_bbs_on_disk().find("FOO.ZIP"), std::string::npos);
    EXPECT_TRUE(term_.captured_shows("replaced the oldest")) << term_.captured_rows(0, 24);
    EXPECT_TRUE(term_.captured_shows("FILES.BA3")) << term_.captured_rows(0, 24);

    // The next run replaces the next oldest.
    area_->flags &= ~AREA_BACKUP_MADE;
    edit("i\rq\r");
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BA7").substr(0, 2), "  ");
}

TEST_F(FilesBbsBackups, OnlyTheBackupNamesOfTheListingAreNotOrphans) {
    files_bbs("FOO.ZIP Foo\n");
    for (const char* name : {"FILES.BA0", "FILES.BAZ", "FILES.BA_", "FILES.B0"})
        file(name);
    load();
    const std::string shown = lines();
    for (const char* name : {"FILES.BA0", "FILES.BAZ"})
        EXPECT_EQ(shown.find(name), std::string::npos) << shown;
    for (const char* name : {"FILES.BA_", "FILES.B0"})
        EXPECT_NE(shown.find(name), std::string::npos) << shown;
}

}  // namespace
}  // namespace tk::test
