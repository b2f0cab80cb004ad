#include "host/files/folder_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <string>

#include "host/files/dir_search.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"
#include "host/files/text_file.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk::host {
namespace {

// Whole seconds, as a filesystem with coarse times keeps them.
void set_mtime(const std::string& path, std::time_t when, long nanoseconds = 0) {
    // The first entry is the access time, left alone by UTIME_OMIT; the second is the modification
    // time.
    const timespec times[2] = {{0, UTIME_OMIT}, {when, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The whole second now, taken just after the second began: a folder time of this second
// minus n is then n to n + a few tenths of a second old when the program reads it, even on a
// loaded machine.
std::time_t start_of_this_second() {
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_nsec < 50'000'000) return now.tv_sec;
        timespec pause{0, 1'000'000'000 - now.tv_nsec};
        ::nanosleep(&pause, nullptr);
    }
}

// Picks the expected read count in the last test. An unknown filesystem, or a failed statfs,
// counts as having coarse times.
bool on_local_filesystem_with_fine_times(const std::string& path) {
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

// A drive C whose folders ROOT (the drive) and "area" were last changed a minute ago, as on
// a BBS that nothing is writing to.
class FolderCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("area/files.bbs", "x");
        dir.write("area/Foo.ZIP", "x");
        dir.write("area/readme.txt", "x");
        dir.write("area/.FILES.BBS.tk1-0", "x");
        // Has to come last, since creating the files set both folder times to now.
        age();
    }
    void age() {
        set_mtime(dir.path(), settled_time);
        set_mtime(area(), settled_time);
    }
    std::string area() const { return dir.path() + "/area"; }
    std::string in_area(const std::string& name) const { return area() + "/" + name; }
    // The count runs on from test to test until clear resets it, so tests compare differences.
    unsigned long long reads() const { return folder_cache().reads(); }

    test::ScratchDir dir;
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
    // Taken once, so every call of age restores exactly the same time and the cache sees no
    // difference. A minute is well past the few seconds in which a folder's time is doubted.
    std::time_t settled_time = std::time(nullptr) - 60;
};

TEST_F(FolderCacheTest, SettledFolderIsReadOnceForEveryLookupAndSearch) {
    const auto start = reads();
    EXPECT_EQ(host_path("C:\\AREA\\FILES.BBS"), in_area("files.bbs"));
    EXPECT_EQ(host_path("C:\\AREA\\README.TXT"), in_area("readme.txt"));
    EXPECT_EQ(host_path("C:\\AREA\\FOO.ZIP"), in_area("Foo.ZIP"));
    // A name that isn't there comes back as it was asked for, and that answer too is given from
    // the listing.
    EXPECT_EQ(host_path("C:\\AREA\\MISSING.ZIP"), in_area("MISSING.ZIP"));
    EXPECT_EQ(reads() - start, 2u);  // the drive's folder and the area, once each

    std::vector<DirEntry> found;
    ASSERT_TRUE(read_directory("C:\\AREA", "*.*", 0, found));
    ASSERT_EQ(found.size(), 3u);  // the dot-name is kept, but no DOS search shows it
    EXPECT_EQ(found[0].name, "FILES.BBS");
    EXPECT_EQ(reads() - start, 2u);

    const FoldedNames* names = folder_cache().names(area());
    // The lookup takes the upper-case form and returns a range, as several names on disk can fold
    // to the same one; here it holds a single name.
    ASSERT_NE(names, nullptr);
    auto [first, last] = names->with_fold(".FILES.BBS.TK1-0");
    ASSERT_EQ(last - first, 1);
    EXPECT_EQ(first->name, ".FILES.BBS.tk1-0");

    folder_cache().clear();
    // The path is spelled as on disk, so it is found directly and no listing is needed; clear had
    // set the counter to 0.
    EXPECT_EQ(host_path("C:\\area\\files.bbs"), in_area("files.bbs"));  // exact: no read
    EXPECT_EQ(reads(), 0u);
}

TEST_F(FolderCacheTest, BeyondItsBudgetTheCacheForgetsTheFoldersUsedLongestAgo) {
    for (const char* folder : {"one", "two", "three"})
        for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip"})
            dir.write(std::string(folder) + "/" + name, "x");
    for (const char* folder : {"one", "two", "three"})
        set_mtime(dir.path() + "/" + folder, settled_time);
    age();
    folder_cache().clear();
    folder_cache().set_kept_names(10);  // the drive's 4 names and one folder's 4, not two
    const auto names_in = [&](const char* folder) {
        return folder_cache().names(dir.path() + "/" + folder) != nullptr;
    };
    ASSERT_TRUE(names_in(""));
    ASSERT_TRUE(names_in("one"));
    EXPECT_EQ(reads(), 2u);
    ASSERT_TRUE(names_in(""));  // used: the drive is newer than "one" now
    ASSERT_TRUE(names_in("two"));
    EXPECT_EQ(reads(), 3u);
    ASSERT_TRUE(names_in("two"));
    ASSERT_TRUE(names_in(""));
    EXPECT_EQ(reads(), 3u);  // both kept, the drive used last
    ASSERT_TRUE(names_in("one"));
    EXPECT_EQ(reads(), 4u);  // forgotten, read again; "two" goes in its place
    ASSERT_TRUE(names_in(""));
    EXPECT_EQ(reads(), 4u);
    ASSERT_TRUE(names_in("two"));
    EXPECT_EQ(reads(), 5u);
    // A folder larger than the whole budget is kept while it is in use: the budget is at
    // least twice the largest folder kept.
    folder_cache().set_kept_names(2);
    ASSERT_TRUE(names_in("three"));
    ASSERT_TRUE(names_in("three"));
    EXPECT_EQ(reads(), 6u);
    // The lookup reads the drive's folder again; the small folder read beside it does not
    // push the larger one out.
    EXPECT_EQ(host_path("C:\\THREE\\A.ZIP"), dir.path() + "/three/a.zip");
    EXPECT_EQ(reads(), 7u);
    ASSERT_TRUE(names_in(""));
    ASSERT_TRUE(names_in("three"));
    EXPECT_EQ(reads(), 7u);
    folder_cache().set_kept_names(FolderCache::kKeptNames);
}

TEST_F(FolderCacheTest, AnotherProgramsChangeIsSeen) {
    EXPECT_EQ(host_path("C:\\AREA\\FOO.ZIP"), in_area("Foo.ZIP"));
    const auto start = reads();
    // "O" comes before "o" in byte order, so this upload takes over the DOS name that Foo.ZIP
    // answered to before.
    dir.write("area/FOO.zip", "upload");  // sorts before Foo.ZIP
    dir.write("area/new.arc", "upload");
    EXPECT_EQ(host_path("C:\\AREA\\FOO.ZIP"), in_area("FOO.zip"));
    EXPECT_EQ(host_path("C:\\AREA\\NEW.ARC"), in_area("new.arc"));
    // Removed with the C library and not dos_delete, so the cache isn't told. The lookup then
    // returns the spelling asked for.
    std::remove(in_area("readme.txt").c_str());
    EXPECT_EQ(host_path("C:\\AREA\\README.TXT"), in_area("README.TXT"));
    // A lower bound only: the folder's time is now fresh, so each lookup may read again.
    EXPECT_GE(reads() - start, 1u);
}

TEST_F(FolderCacheTest, OwnChangesAreSeenWithoutReadingAgain) {
    EXPECT_EQ(host_path("C:\\AREA\\FILES.BBS"), in_area("files.bbs"));
    const auto start = reads();
    // A filesystem that caches attributes still shows the folder's old time after each step.
    ASSERT_TRUE(dos_rename("C:\\AREA\\README.TXT", "C:\\AREA\\Notes.Txt"));
    age();
    ASSERT_TRUE(dos_delete("C:\\AREA\\FOO.ZIP"));
    age();
    int fd = raw_create("C:\\AREA\\Made.Txt");
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(raw_close(fd));
    age();
    ASSERT_TRUE(dos_mkdir("C:\\AREA\\Sub"));
    age();
    AtomicFileWriter out;
    ASSERT_TRUE(out.open("C:\\AREA\\Saved.Bbs", FileMode::text));
    age();
    ASSERT_TRUE(out.write("x\n") && out.commit());
    age();
    EXPECT_EQ(host_path("C:\\AREA\\NOTES.TXT"), in_area("Notes.Txt"));
    EXPECT_EQ(host_path("C:\\AREA\\README.TXT"), in_area("README.TXT"));
    EXPECT_EQ(host_path("C:\\AREA\\foo.zip"), in_area("foo.zip"));
    EXPECT_EQ(host_path("C:\\AREA\\MADE.TXT"), in_area("Made.Txt"));
    EXPECT_EQ(host_path("C:\\AREA\\SUB"), in_area("Sub"));
    EXPECT_EQ(host_path("C:\\AREA\\SAVED.BBS"), in_area("Saved.Bbs"));
    const FoldedNames* names = folder_cache().names(area());
    ASSERT_NE(names, nullptr);
    for (const FolderName& n : names->all())  // the temporary file is gone
        EXPECT_TRUE(n.name.find(".tk") == std::string::npos || n.name == ".FILES.BBS.tk1-0")
            << n.name;
    EXPECT_EQ(reads(), start);
}

TEST_F(FolderCacheTest, WithinACommandOwnChangesNeedNoReadAndTheNextCommandLooksAgain) {
    for (int i = 0; i < 20; ++i)
        dir.write("area/f" + std::to_string(i) + ".zip", "x");
    age();
    {
        FolderCache::Command command(folder_cache());
        EXPECT_EQ(host_path("C:\\AREA\\F0.ZIP"), in_area("f0.zip"));
        const auto start = reads();
        // Each delete moves the folder's time; the names kept follow the deletes.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(dos_delete("C:\\AREA\\F" + std::to_string(i) + ".ZIP")) << i;
        ASSERT_TRUE(dos_rename("C:\\AREA\\README.TXT", "C:\\AREA\\Notes.Txt"));
        EXPECT_EQ(host_path("C:\\AREA\\F3.ZIP"), in_area("F3.ZIP"));
        EXPECT_EQ(host_path("C:\\AREA\\NOTES.TXT"), in_area("Notes.Txt"));
        EXPECT_EQ(reads(), start);
        dir.write("area/theirs.zip", "upload");  // another program, during the command
    }
    // The next command reads the folder once: the other program's file is there, and the
    // program's own changes are still as made.
    FolderCache::Command next(folder_cache());
    const auto start = reads();
    EXPECT_EQ(host_path("C:\\AREA\\THEIRS.ZIP"), in_area("theirs.zip"));
    EXPECT_EQ(host_path("C:\\AREA\\NOTES.TXT"), in_area("Notes.Txt"));
    EXPECT_EQ(host_path("C:\\AREA\\F7.ZIP"), in_area("F7.ZIP"));
    EXPECT_EQ(reads() - start, 1u);
}

TEST_F(FolderCacheTest, AfterOwnChangesOneCommandAfterAnotherNeedsNoReadForAHeldName) {
    for (int i = 0; i < 20; ++i)
        dir.write("area/f" + std::to_string(i) + ".zip", "x");
    dir.write("area/Twin.zip", "x");
    dir.write("area/twin.zip", "x");
    age();
    EXPECT_EQ(host_path("C:\\AREA\\F0.ZIP"), in_area("f0.zip"));
    // One delete a command, as D pressed again and again: each moves the folder's time.
    const auto start = reads();
    for (int i = 0; i < 20; ++i) {
        FolderCache::Command command(folder_cache());
        ASSERT_TRUE(dos_delete("C:\\AREA\\F" + std::to_string(i) + ".ZIP")) << i;
        EXPECT_NE(::access(in_area("f" + std::to_string(i) + ".zip").c_str(), F_OK), 0) << i;
    }
    EXPECT_EQ(reads(), start);
    // Anything else reads the folder: a name it did not hold, one that has gone since, and
    // one it holds more than once (the first in byte order is wanted).
    struct Case {
        const char* dos;
        std::string host;
    } cases[] = {{"C:\\AREA\\THEIRS.ZIP", in_area("theirs.zip")},
                 {"C:\\AREA\\README.TXT", in_area("README.TXT")},
                 {"C:\\AREA\\TWIN.ZIP", in_area("Twin.zip")}};
    dir.write("area/theirs.zip", "upload");
    std::remove(in_area("readme.txt").c_str());
    for (const Case& c : cases) {
        {
            FolderCache::Command own(folder_cache());
            ASSERT_TRUE(dos_delete("C:\\AREA\\FILES.BBS"));  // the program's own change again
        }
        dir.write("area/files.bbs", "x");
        FolderCache::Command command(folder_cache());
        const auto before = reads();
        EXPECT_EQ(host_path(c.dos), c.host) << c.dos;
        EXPECT_EQ(reads() - before, 1u) << c.dos;
    }
}

TEST(FoldedNames, ChangesAfterTheReadAreSeenByLookupsAndInTheWholeList) {
    FoldedNames names;
    names.assign({{"b.zip"}, {"A.zip"}, {"a.ZIP"}, {"c"}});
    names.add("A.ZIP");  // sorts first of the A.ZIPs
    names.remove("A.zip");
    names.remove("c");
    names.add("c");  // back again
    names.add("d.txt");
    names.remove("d.txt");
    names.add("0");
    struct Case {
        const char* name;
        std::optional<std::string> exact_first, first;
    } cases[] = {
        {"a.zip", "A.ZIP", "A.ZIP"}, {"a.ZIP", "a.ZIP", "A.ZIP"},
        {"A.zip", "A.ZIP", "A.ZIP"}, {"C", "c", "c"},
        {"D.TXT", {}, {}},           {"0", "0", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.pick(c.name), c.exact_first) << c.name;
        EXPECT_EQ(names.pick(c.name, false), c.first) << c.name;
    }
    std::string all;
    for (const FolderName& n : names.all())
        all += n.name + " ";
    EXPECT_EQ(all, "0 A.ZIP a.ZIP b.zip c ");
    auto [first, last] = names.with_fold("A.ZIP");
    EXPECT_EQ(last - first, 2);
}

TEST_F(FolderCacheTest, OwnChangeDoesNotHideAnotherAtTheSameMoment) {
    EXPECT_EQ(host_path("C:\\AREA\\FILES.BBS"), in_area("files.bbs"));
    int fd = raw_create("C:\\AREA\\MINE.TXT");
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(raw_close(fd));
    dir.write("area/theirs.zip", "upload");
    EXPECT_EQ(host_path("C:\\AREA\\THEIRS.ZIP"), in_area("theirs.zip"));
}

TEST_F(FolderCacheTest, FolderTimeCloseToTheReadIsNotTrusted) {
    struct Case {
        long age_seconds;
        unsigned long long second_look_reads;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {10, 0}};
    for (const Case& c : cases) {
        folder_cache().clear();
        set_mtime(area(), start_of_this_second() - c.age_seconds);
        EXPECT_EQ(host_path("C:\\AREA\\FILES.BBS"), in_area("files.bbs"));
        const auto start = reads();
        EXPECT_EQ(host_path("C:\\AREA\\README.TXT"), in_area("readme.txt"));
        EXPECT_EQ(reads() - start, c.second_look_reads) << c.age_seconds;
    }

    // A time with a fraction of a second on a local filesystem comes from a fine clock: it
    // is trusted a tenth of a second on.
    folder_cache().clear();
    set_mtime(area(), std::time(nullptr) - 1, 500'000'000);
    EXPECT_EQ(host_path("C:\\AREA\\FILES.BBS"), in_area("files.bbs"));
    auto start = reads();
    EXPECT_EQ(host_path("C:\\AREA\\README.TXT"), in_area("readme.txt"));
    EXPECT_EQ(reads() - start, on_local_filesystem_with_fine_times(area()) ? 0u : 1u);

    // A change in the same tick of a two-second clock leaves the folder's time as it was.
    folder_cache().clear();
    const std::time_t tick = start_of_this_second() - 1;
    set_mtime(area(), tick);
    EXPECT_EQ(host_path("C:\\AREA\\LATE.ZIP"), in_area("LATE.ZIP"));
    dir.write("area/late.zip", "upload");
    set_mtime(area(), tick);
    EXPECT_EQ(host_path("C:\\AREA\\LATE.ZIP"), in_area("late.zip"));
}

}  // namespace
}  // namespace tk::host
