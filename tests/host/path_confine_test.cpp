/*
 * Checks the rules that keep DOS-style paths on their drive or below their base folder, and that
 * tell whether a real host location falls inside the mapped drives. directory_on_base_drive
 * returns an empty string to refuse a path. real_location and real_location_of resolve links for a
 * path and for an open descriptor, and inside_drive_map judges the result. Tests that touch the
 * disk map drive letters to scratch folders through TARN_KEL_DRIVES.
 */
#include "host/files/path_confine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/files/paths.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk::host {
namespace {

namespace fs = std::filesystem;

// On a lettered base a typed path hangs from the drive's root, not from the base folder: ALT on
// C:\FILES gives C:\ALT. On a base without a letter, climbing above it is refused: in a/../../x
// the first .. undoes a and the second would leave /srv/area.
TEST(DirectoryOnBaseDrive, RecordAndTypedPathsStayOnTheAreasDrive) {
    struct Case {
        const char* typed;
        const char* base;
        const char* expected;
    } cases[] = {
        {"", "C:\\FILES\\UPLOADS", "C:\\FILES\\UPLOADS"},
        {"D:\\CD", "C:\\FILES", "D:\\CD"},
        {"/tmp/x/outside", "C:\\FILES\\UPLOADS", "C:/tmp/x/outside"},  // a record's host path
        {"\\ALT", "C:\\FILES", "C:\\ALT"},
        {"ALT", "C:\\FILES", "C:\\ALT"},
        {"..\\..\\ETC", "C:\\FILES", "C:\\..\\..\\ETC"},  // ".." clamps at the drive's root
        // A folder outside the drive map: only below it.
        {"SUB\\DIR", "/srv/area", "/srv/area\\SUB\\DIR"},
        {"/tmp/x", "/srv/area", "/srv/area\\tmp/x"},
        {"..\\x", "/srv/area", ""},
        {"a/../../x", "/srv/area", ""},
        {"SUB", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directory_on_base_drive(c.typed, c.base), c.expected) << c.typed;
}

TEST(DirectoryOnBaseDrive, DotDotOnTheDriveNeverClimbsAboveItsRoot) {
    test::ScratchDir dir;
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path() + "/c"};
    fs::create_directories(dir.path() + "/c/FILES");
    EXPECT_EQ(host_path(directory_on_base_drive("..\\..\\..", "C:\\FILES")), dir.path() + "/c");
}

TEST(DriveMap, RealLocationsFollowLinksOnPathsAndDescriptors) {
    // Two scratch folders are needed so that a link can lead out of both mapped drives; a link
    // from C to D still counts as inside.
    test::ScratchDir dir, outside;
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path() + "/c;D=" + dir.path() + "/d"};
    dir.write("c/IN.TXT", "in");
    dir.write("d/CD.TXT", "cd");
    outside.write("secret.txt", "secret");
    fs::create_symlink(outside.path() + "/secret.txt", dir.path() + "/c/LINK.TXT");
    fs::create_symlink(dir.path() + "/d/CD.TXT", dir.path() + "/c/CD.TXT");
    struct Case {
        const char* dos;
        bool inside;
    } cases[] = {{"C:\\IN.TXT", true}, {"C:\\LINK.TXT", false}, {"C:\\CD.TXT", true}};
    for (const Case& c : cases) {
        const auto real = real_location(c.dos);
        ASSERT_TRUE(real) << c.dos;
        EXPECT_EQ(inside_drive_map(*real), c.inside) << c.dos;
        // open follows the link, so the descriptor refers to the target and must report the same
        // location as the path did.
        const int fd = ::open(host_path(c.dos)->c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const auto of_fd = real_location_of(fd);
        ::close(fd);
        ASSERT_TRUE(of_fd);
        EXPECT_EQ(*of_fd, *real);
    }
    EXPECT_FALSE(real_location("C:\\NONE.TXT"));
    EXPECT_FALSE(inside_drive_map("/"));
    // A folder whose name begins like a mapped one is not inside it.
    EXPECT_FALSE(lies_within(dir.path() + "/cd", dir.path() + "/c"));
    EXPECT_TRUE(lies_within(dir.path() + "/c/x", dir.path() + "/c"));
    EXPECT_TRUE(lies_within(dir.path() + "/c", dir.path() + "/c"));
}

}  // namespace
}  // namespace tk::host
