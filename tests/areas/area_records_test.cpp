/*
 * Checks the helpers that turn area files into area data: numbers from file names, normalised
 * paths, decoded SYSTEM records, the description in a DIR.BBS text and drive letters. The record
 * tests cut valid samples at exact byte counts and pair each decoder with its "missing" function,
 * which names the first absent field, or gives an empty text when the record suffices.
 */
#include <gtest/gtest.h>

#include "areas/area_readers.h"
#include "config/settings.h"
#include "sample-bbs/sample_records.h"

namespace tk {
namespace {

// The digits are decimal in .BBS names and two hexadecimal digits in .DAT names, so "10" means
// area 10 in the first and 16 in the second. A single digit is refused for .DAT.
TEST(AreaRecords, FileNamesGiveAreaNumbers) {
    EXPECT_EQ(system_bbs_number("SYSTEM.BBS"), 0);
    EXPECT_EQ(system_bbs_number("SYSTEM10.BBS"), 10);
    EXPECT_EQ(system_bbs_number("system7.bbs"), 7);
    EXPECT_FALSE(system_bbs_number("SYSTEMX.BBS"));
    EXPECT_FALSE(system_bbs_number("SYSTEM.DAT"));
    EXPECT_EQ(system_dat_number("SYSTEM0A.DAT"), 10);
    EXPECT_EQ(system_dat_number("SYSTEMFF.DAT"), 255);
    EXPECT_EQ(system_dat_number("SYSTEM10.DAT"), 16);
    EXPECT_FALSE(system_dat_number("SYSTEMG1.DAT"));
    EXPECT_FALSE(system_dat_number("SYSTEM1.DAT"));
}

// The offset is where the last path component starts: 9 in "C:\FILES\UP", just after the second
// backslash. For "D:" and "C:\" it equals the length, which leaves an empty name. A root keeps its
// backslash, other directories lose theirs.
TEST(AreaRecords, DirectoryPathsAreNormalised) {
    struct Case {
        const char* given;
        const char* directory;
        int offset;
        const char* files_bbs;
    } cases[] = {
        {"c:\\files\\", "C:\\FILES", 3, "C:\\FILES\\FILES.BBS"},
        {"C:\\FILES\\UP", "C:\\FILES\\UP", 9, "C:\\FILES\\UP\\FILES.BBS"},
        {"D:", "D:", 2, "D:\\FILES.BBS"},
        {"C:\\", "C:\\", 3, "C:\\FILES.BBS"},
    };
    for (const Case& c : cases) {
        Area a;
        set_area_paths(a, c.given);
        EXPECT_EQ(a.directory, c.directory) << c.given;
        EXPECT_EQ(a.name_offset, c.offset) << c.given;
        EXPECT_EQ(a.files_bbs, c.files_bbs) << c.given;
    }
    Area a;
    // A list path given by the caller replaces the default FILES.BBS in the directory, and is
    // upper-cased too.
    set_area_paths(a, "C:\\X", "d:\\lists\\x.bbs");
    EXPECT_EQ(a.files_bbs, "D:\\LISTS\\X.BBS");
}

TEST(AreaRecords, SystemRecordsDecode) {
    auto old = decode_system_bbs(sample::system_bbs_record(10, "C:\\FILES\\"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->privilege, 0xD0);
    EXPECT_EQ(old->directory, "C:\\FILES\\");
    EXPECT_FALSE(decode_system_bbs(""));
    // A record cut short before a field that is read: the field is missing, never 0.
    const std::string full = sample::system_bbs_record(10, "C:\\FILES\\");
    EXPECT_FALSE(decode_system_bbs("\x01\x02\x03"));
    EXPECT_EQ(system_bbs_missing("\x01"), "the privilege at offset 2");
    EXPECT_EQ(system_bbs_missing(full.substr(0, 100)), "the directory path at offset 164");
    // The path's 9 characters fill offsets 164 to 172 and its terminator sits at 173, so 173 bytes
    // are one too few and 174 are enough.
    EXPECT_EQ(system_bbs_missing(full.substr(0, 173)), "the directory path at offset 164");
    EXPECT_EQ(system_bbs_missing(full.substr(0, 174)), "");  // its terminator is there
    EXPECT_TRUE(decode_system_bbs(full.substr(0, 174)));

    std::string record = sample::system_dat_record(0x70, "", "Games", "C:\\G.BBS");
    // Fills the whole directory field, offsets 130 to 169, so the decoder must stop at the field's
    // width and not run on into the next field.
    record.replace(130, 40, std::string(40, 'D'));
    auto dat = decode_system_dat(record);
    ASSERT_TRUE(dat);
    EXPECT_EQ(dat->privilege, 0x70);
    EXPECT_EQ(dat->directory, std::string(40, 'D'));  // a full field has no terminator
    EXPECT_EQ(dat->description, "Games");
    EXPECT_EQ(dat->files_bbs, "C:\\G.BBS");
    EXPECT_FALSE(decode_system_dat(sample::system_dat_record(0x70, "C:\\X", "", "", 103)));
    EXPECT_FALSE(decode_system_dat(std::string(1, 'x')));
    EXPECT_FALSE(decode_system_dat("\x6e"));  // one byte: the version's high byte is missing
    EXPECT_EQ(system_dat_missing("\x6e"), "the version at offset 0");
    EXPECT_EQ(system_dat_missing(record.substr(0, 100)), "the directory path at offset 130");
    // The privilege is the single byte at offset 272, hence 272 bytes lack it and 273 have it.
    EXPECT_EQ(system_dat_missing(record.substr(0, 272)), "the privilege at offset 272");
    EXPECT_FALSE(decode_system_dat(record.substr(0, 272)));
    EXPECT_EQ(system_dat_missing(record.substr(0, 273)), "");
    EXPECT_TRUE(decode_system_dat(record.substr(0, 273)));
}

TEST(AreaRecords, DirBbsDescriptionIsTheLastLine) {
    EXPECT_EQ(dir_bbs_description("one\ntwo\nthree\n"), "three");
    EXPECT_EQ(dir_bbs_description("one\nlast without end"), "last without end");
    EXPECT_EQ(dir_bbs_description("a\r\nb\r\n"), "b");
    EXPECT_EQ(dir_bbs_description(""), "");
    // Lines are read 127 characters at a time.
    EXPECT_EQ(dir_bbs_description(std::string(130, 'x') + "\n"), "xxx");
}

TEST(AreaRecords, DriveAssignmentsChangeDrivesCToZOnly) {
    // The map is indexed from drive C, so D is entry 1 and Z is entry 23. Drive A has no entry,
    // and "DATA" starts with a mapped letter but has no colon, so both stay as they are.
    settings().drive_map['D' - 'C'] = 'E';
    settings().drive_map['Z' - 'C'] = 'C';
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"D:\\UPLOADS", "E:\\UPLOADS"},
                 {"Z:", "C:"},
                 {"A:\\X", "A:\\X"},
                 {"C:\\X", "C:\\X"},
                 {"DATA", "DATA"},
                 {"", ""}};
    for (auto c : cases) {
        std::string p = c.in;
        map_drive(p);
        EXPECT_EQ(p, c.out) << c.in;
    }
}

}  // namespace
}  // namespace tk
