/*
 * Exercises the translation of DOS-style paths into host paths and the file operations built on
 * it. host_path picks the folder for the drive letter from TARN_KEL_DRIVES, turns both kinds of
 * separator into /, resolves .. without leaving the drive, and matches existing names regardless
 * of case; an unmapped drive gives no value. The operations take DOS paths and show failure in
 * their return value, and several set errno as well. Some cases depend on a host file system that
 * distinguishes case.
 */
#include "host/files/paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk::host {
namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
  protected:
    // Must be declared before drives, whose initialiser calls dir.path(); members are built in
    // order of declaration and destroyed in reverse, so the variable is restored while dir still
    // exists.
    test::ScratchDir dir;
    // D is a folder inside C and its letter is given in lower case; X names a folder that is not
    // expected to exist, and E is left out as the unmapped drive.
    test::ScopedEnv drives{"TARN_KEL_DRIVES",
                           "X=/nowhere;C=" + dir.path() + ";d=" + dir.path() + "/cd"};
};

TEST_F(PathsTest, DriveMapAndSeparators) {
    dir.write("cd/readme.txt", "x");
    struct Case {
        const char* dos;
        std::optional<std::string> host;
    } cases[] = {
        {"C:\\README.TXT", dir.path() + "/README.TXT"},     // not there: kept as given
        {"D:\\README.TXT", dir.path() + "/cd/readme.txt"},  // lower-case letter in the map
        {"d:/Readme.txt", dir.path() + "/cd/readme.txt"},
        {"C:\\CD\\", dir.path() + "/cd/"},
        {"C:", dir.path()},
        {"C:CD", dir.path() + "/cd"},
        {"E:\\FILE", std::nullopt},  // unmapped
        {"/tmp/a\\b", "/tmp/a/b"},   // host path, both separators
        {"rel\\name", "rel/name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host_path(c.dos), c.host) << c.dos;
}

// In D:\SUB\..\..\..\X.TXT the first .. returns to the root of D and the other two stay there,
// giving cd/X.TXT and not a file in C. A component before .. need not exist, as NOPE shows.
TEST_F(PathsTest, DotDotNeverClimbsAboveAMappedDrive) {
    dir.write("cd/sub/x.txt", "x");
    struct Case {
        const char* dos;
        std::string host;
    } cases[] = {
        {"C:\\..\\..\\etc\\passwd", dir.path() + "/etc/passwd"},
        {"D:\\SUB\\..\\..\\..\\X.TXT", dir.path() + "/cd/X.TXT"},
        {"D:\\SUB\\..\\SUB\\X.TXT", dir.path() + "/cd/sub/x.txt"},
        {"D:\\NOPE\\..\\SUB\\.\\X.TXT", dir.path() + "/cd/sub/x.txt"},
        {"D:..", dir.path() + "/cd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host_path(c.dos), c.host) << c.dos;
    // With / itself as the drive, the result must still be / and not an empty path.
    test::ScopedEnv root_drive("TARN_KEL_DRIVES", "R=/");
    EXPECT_EQ(host_path("R:\\..\\TMP\\.."), "/");
}

TEST_F(PathsTest, DriveMapIsReadFromTheEnvironmentEachCall) {
    {
        test::ScopedEnv other("TARN_KEL_DRIVES", "C=/elsewhere");
        EXPECT_EQ(host_path("C:\\A"), "/elsewhere/A");
    }
    EXPECT_EQ(host_path("C:\\A"), dir.path() + "/A");
    test::ScopedEnv none("TARN_KEL_DRIVES", nullptr);
    EXPECT_EQ(host_path("C:\\A"), std::nullopt);
}

// Files and files both exist. FILES matches neither exactly, so byte order picks Files, because F
// (0x46) sorts before f (0x66). The exact match files wins even though foo.zip is found in the
// other folder.
TEST_F(PathsTest, CaseInsensitiveLookupPrefersExactThenByteOrder) {
    dir.write("Files/foo.zip", "1");
    dir.write("Files/Foo.ZIP", "2");
    dir.write("Files/bar.zip", "3");
    dir.write("Files/BAR.ZIP", "4");
    dir.write("files/other", "5");
    EXPECT_EQ(host_path("C:\\FILES\\BAR.ZIP"), dir.path() + "/Files/BAR.ZIP");  // exact wins
    EXPECT_EQ(host_path("C:\\FILES\\FOO.ZIP"), dir.path() + "/Files/Foo.ZIP");  // byte order
    EXPECT_EQ(host_path("C:\\files\\foo.zip"), dir.path() + "/files/foo.zip");  // exact dir
    EXPECT_EQ(host_path("C:\\FILES\\NEW.TXT"), dir.path() + "/Files/NEW.TXT");  // created name
    EXPECT_EQ(host_path("C:\\NODIR\\SUB\\F"), dir.path() + "/NODIR/SUB/F");
}

TEST_F(PathsTest, RenameRefusesAnExistingTarget) {
    dir.write("files.bbs", "new");
    dir.write("files.bak", "old");
    // The target is matched regardless of case, so FILES.BAK collides with files.bak; a POSIX
    // rename would silently replace that file.
    EXPECT_FALSE(dos_rename("C:\\FILES.BBS", "C:\\FILES.BAK"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(dir.read("files.bak"), "old");
    ASSERT_TRUE(dos_rename("C:\\FILES.BBS", "C:\\FILES.BA0"));
    EXPECT_EQ(dir.read("FILES.BA0"), "new");
    EXPECT_FALSE(fs::exists(dir.path() + "/files.bbs"));

    EXPECT_FALSE(dos_rename("C:\\NONE", "C:\\OTHER"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(dos_rename("E:\\A", "C:\\B"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(PathsTest, DeleteMkdirChdirReportErrno) {
    dir.write("a.txt", "x");
    EXPECT_TRUE(dos_exists("C:\\A.TXT"));
    EXPECT_TRUE(dos_delete("C:\\A.TXT"));
    EXPECT_FALSE(dos_exists("C:\\A.TXT"));
    EXPECT_FALSE(dos_delete("C:\\A.TXT"));
    EXPECT_EQ(errno, ENOENT);

    EXPECT_TRUE(dos_mkdir("C:\\NEWDIR"));
    EXPECT_TRUE(fs::is_directory(dir.path() + "/NEWDIR"));
    EXPECT_FALSE(dos_mkdir("C:\\newdir"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(dos_mkdir("E:\\NEWDIR"));
    EXPECT_EQ(errno, ENOENT);

    // The working directory belongs to the whole process, so it is saved here and put back before
    // dir is destroyed.
    std::string start = current_directory();
    ASSERT_TRUE(dos_chdir("C:\\newdir"));
    EXPECT_EQ(current_directory(), fs::canonical(dir.path()).string() + "/NEWDIR/");
    ASSERT_TRUE(dos_chdir(start));
    EXPECT_FALSE(dos_chdir("C:\\MISSING"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(PathsTest, SameDriveAndFreeSpace) {
    dir.write("cd/x", "");
    EXPECT_TRUE(same_drive("C:\\", "D:\\"));
    EXPECT_TRUE(same_drive("C:\\", "D:\\NOT_YET_MADE.ZIP"));
    EXPECT_FALSE(same_drive("C:\\", "E:\\"));
    EXPECT_FALSE(same_drive("C:\\", "X:\\"));  // mapped to a folder that is not there
    EXPECT_GT(free_space("C:\\"), 0);
    EXPECT_EQ(free_space("E:\\"), -1);
    EXPECT_EQ(free_space("X:\\"), -1);
}

// The separator or drive colon stays with the directory part, so joining both parts gives the path
// back.
TEST(Paths, SplitPath) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
    } cases[] = {
        {"C:\\FILES\\*.ZIP", "C:\\FILES\\", "*.ZIP"},
        {"C:X.TXT", "C:", "X.TXT"},
        {"X.TXT", "", "X.TXT"},
        {"/a/b/", "/a/b/", ""},
    };
    for (const Case& c : cases) {
        PathParts p = split_path(c.path);
        EXPECT_EQ(p.dir, c.dir) << c.path;
        EXPECT_EQ(p.name, c.name) << c.path;
    }
}

TEST(Paths, PlainNames) {
    // Three dots are an ordinary name; just . and .. have a special meaning as folders.
    for (const char* ok : {"FOO.ZIP", "A", "...", "X Y"})
        EXPECT_TRUE(is_plain_name(ok)) << ok;
    for (const char* bad : {"", ".", "..", "A\\B", "A/B", "C:X", "..\\X"})
        EXPECT_FALSE(is_plain_name(bad)) << bad;
}

}  // namespace
}  // namespace tk::host
