/*
 * Checks DOS wildcard matching, the 8.3 name rule and directory listings over a real scratch
 * folder. The fixture fills the folder and maps drive C to it through an environment variable, so
 * tests use DOS paths while the files keep their mixed-case host names. The same entries are then
 * reached as a whole list, step by step, through a call that reports errors in errno, and through
 * an index that answers many lookups from one read.
 */
#include "host/files/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/dos_time.h"
#include "host/files/directory_index.h"
#include "test_support/host_env.h"
#include "test_support/permission_bits.h"
#include "test_support/scratch_dir.h"

namespace tk::host {
namespace {

std::vector<std::string> names(const std::vector<DirEntry>& entries) {
    std::vector<std::string> out;
    for (const DirEntry& e : entries)
        out.push_back(e.name);
    return out;
}

// Name and pattern compare as blank-padded fields of eight and three characters. "FOO?.TXT" fails
// on "FOOBAR.TXT" because its fifth place is blank where the name has 'A'; "READ?X" fails on
// "READ" because the "?" takes a blank, but the X then meets one.
TEST(DosMatch, FollowsDosFieldRules) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"FOO.ZIP", "*.*", true},
        {"FOO", "*.*", true},
        {"FOO", "*", true},
        {"FOO.ZIP", "*", false},  // "*" leaves the extension blank
        {"FOO.ZIP", "*.ZIP", true},
        {"foo.zip", "F*.Z?P", true},  // case ignored
        {"FOO.ZIP", "FOO.ZI", false},
        {"FOO.ZI", "FOO.ZI?", true},  // "?" matches the padding
        {"FOO", "FOO.???", true},
        {"FOO", "FOO.", true},
        {"FOO.Z", "FOO.", false},
        {"FOOBAR.TXT", "FOO?.TXT", false},
        {"FOO.TXT", "FOO?????.TXT", true},
        {"ABCDEFGH.TXT", "A*Z.TXT", true},         // text after "*" in a field is ignored
        {"FOOBARBA.TEX", "FOOBARBAZ.TEXT", true},  // surplus pattern text is cut off
        {"FOOBARBAZ.TXT", "*.*", false},           // not an 8.3 name
        {"A.B.C", "*.*", false},
        {"", "*.*", true},
        {"README", "R?ADME", true},
        {"READ", "READ????", true},
        {"READ", "READ?X", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_match(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(DosName, EightThreeForm) {
    for (const char* ok : {"A", "FOO.ZIP", "12345678.123", "a~1.t", "$$$.#", "x-y_z.{}"})
        EXPECT_TRUE(is_dos_name(ok)) << ok;
    // "A." is refused as a name, although a pattern may end in a dot, as "FOO." does above.
    for (const char* bad : {"", ".profile", ".", "..", "123456789", "A.1234", "A.B.C", "A.", "A B",
                            "A+B", "A?", "A*", "A[1]", "A;1", "A=B", "A\tB", ".A"})
        EXPECT_FALSE(is_dos_name(bad)) << bad;
}

class DirSearchTest : public ::testing::Test {
  protected:
    // A plain search shows four of these: the long name and the dot-name are not 8.3 names, "sub"
    // is a directory, and the two spellings of "readme" count as one.
    void SetUp() override {
        dir.write("area/b.zip", "12345");
        dir.write("area/A.ZIP", "1");
        dir.write("area/readme", "abc");
        dir.write("area/Readme", "other");  // same DOS name: "README" shows once
        dir.write("area/long_file_name.zip", "x");
        dir.write("area/.hidden", "x");
        dir.write("area/sub/x", "");
        dir.write("area/c.txt", "");
    }
    test::ScratchDir dir;
    // Must be declared after dir, as its value is built from dir.path(); it is also destroyed
    // first, while the folder still exists.
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
};

TEST_F(DirSearchTest, VisibleNamesUpperCaseInByteOrder) {
    EXPECT_EQ(names(find_files("C:\\AREA\\*.*", 0)),
              (std::vector<std::string>{"A.ZIP", "B.ZIP", "C.TXT", "README"}));
    // The attribute adds directories to the files; it does not limit the result to directories.
    EXPECT_EQ(names(find_files("C:\\AREA\\*.*", ATTR_DIRECTORY)),
              (std::vector<std::string>{"A.ZIP", "B.ZIP", "C.TXT", "README", "SUB"}));
    EXPECT_EQ(names(find_files("C:\\AREA\\*.ZIP", 0)),
              (std::vector<std::string>{"A.ZIP", "B.ZIP"}));
    EXPECT_EQ(names(find_files("C:/area/b.ZIP", 0)), (std::vector<std::string>{"B.ZIP"}));
}

TEST_F(DirSearchTest, EntriesCarrySizeDateAndAttribute) {
    // The date packs years since 1980, month and day, here 4 July 1994. The time packs hours,
    // minutes and half seconds, here 13:30:20, with 20 stored as 10.
    DosStamp stamp{static_cast<std::uint16_t>((14 << 9) | (7 << 5) | 4),
                   static_cast<std::uint16_t>((13 << 11) | (30 << 5) | 10)};
    ASSERT_TRUE(set_file_stamp("C:\\AREA\\B.ZIP", stamp));
    auto entries = find_files("C:\\AREA\\B.ZIP", 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(entries[0].date, stamp.date);
    EXPECT_EQ(entries[0].time, stamp.time);
    EXPECT_EQ(entries[0].attr, 0);
    // Of two names equal but for case, the one a path lookup takes is the one described.
    auto readme = find_files("C:\\AREA\\README", 0);
    // The two files hold three and five bytes, so the size tells which one was taken.
    ASSERT_EQ(readme.size(), 1u);
    EXPECT_EQ(readme[0].size, 5u);  // "Readme" sorts before "readme"
    auto sub = find_files("C:\\AREA\\SUB", ATTR_DIRECTORY);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].attr, ATTR_DIRECTORY);
}

TEST_F(DirSearchTest, FindFirstFindNext) {
    DirSearch s;
    std::vector<std::string> seen;
    // A successful first() already stands on a match, so the entry is read before next() is
    // called.
    for (bool ok = s.first("C:\\AREA\\*.ZIP", 0); ok; ok = s.next())
        seen.push_back(s.entry().name);
    EXPECT_EQ(seen, (std::vector<std::string>{"A.ZIP", "B.ZIP"}));
    EXPECT_FALSE(s.next());
    // A folder that exists but holds no match is reported with the same errno as a missing folder.
    EXPECT_FALSE(s.first("C:\\AREA\\*.ARJ", 0));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(DirSearchTest, BadDirectoriesGiveNothingWithErrno) {
    std::vector<DirEntry> out;
    EXPECT_FALSE(read_directory("C:\\MISSING", "*.*", 0, out));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(read_directory("E:\\", "*.*", 0, out));  // unmapped drive
    EXPECT_EQ(errno, ENOENT);
    // This call has no failure result, so a missing folder looks like an empty one.
    EXPECT_TRUE(find_files("C:\\MISSING\\*.*", 0).empty());
    ::chmod((dir.path() + "/area").c_str(), 0);
    {
        // Root normally passes over mode bits, so without this EACCES would not appear when the
        // tests run as root. The mode is put back after the block so the folder can be entered
        // again.
        test::PermissionBitsHold bits;  // root as well
        ASSERT_TRUE(bits.holds());
        EXPECT_FALSE(read_directory("C:\\AREA", "*.*", 0, out));
        EXPECT_EQ(errno, EACCES);
    }
    ::chmod((dir.path() + "/area").c_str(), 0755);
}

TEST_F(DirSearchTest, IndexFindsManyNamesFromOneRead) {
    DirectoryIndex index;
    ASSERT_TRUE(index.read("C:\\AREA\\"));
    EXPECT_EQ(index.entries().size(), 4u);
    // Checked with ASSERT because the next line reads through the pointer. The lookup ignores
    // case.
    ASSERT_NE(index.find("b.zip"), nullptr);
    EXPECT_EQ(index.find("B.ZIP")->size, 5u);
    // The index holds names in DOS form only, so a long host name cannot be found even when
    // spelled in full.
    EXPECT_EQ(index.find("LONG_FILE_NAME.ZIP"), nullptr);
    EXPECT_EQ(index.find("SUB"), nullptr);  // attribute 0: files only
    EXPECT_EQ(index.find("D.ZIP"), nullptr);
    auto zips = index.matching("*.ZIP");
    ASSERT_EQ(zips.size(), 2u);
    EXPECT_EQ(zips[0]->name, "A.ZIP");
    EXPECT_EQ(zips[1]->name, "B.ZIP");

    // The index does not look at the directory again.
    dir.write("area/d.zip", "");
    EXPECT_EQ(index.find("D.ZIP"), nullptr);
    // A failed read also empties the index, so entries of the earlier folder cannot be taken for
    // the new one's.
    EXPECT_FALSE(index.read("C:\\NOWHERE"));
    EXPECT_TRUE(index.entries().empty());
}

}  // namespace
}  // namespace tk::host
