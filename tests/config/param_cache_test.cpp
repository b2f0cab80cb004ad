/*
 * Checks that settings and areas can be turned into the bytes of the cache and back.
 * expected_cache writes the layout out by hand with Bytes for the values Fixture sets, and
 * encode_cache must give the same string. The decoding tests start from an encoded Fixture, as it
 * is or damaged, and encode the result again to judge it. The file tests at the end work on the
 * shared settings() and area_table() instead of a Fixture, and check what write_cache leaves in
 * the directory.
 */
#include "config/param_cache.h"
#include "areas/area_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "host/write_fault.h"
#include "sample-bbs/sample_bbs.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

// Little-endian bytes appended in order, as the layout tables give them.
struct Bytes {
    std::string b;
    Bytes& u8(unsigned v) {
        b += static_cast<char>(v);
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(unsigned long v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& text(std::string_view t) {
        b += t;
        return *this;
    }
    // t must not be longer than width: the difference is unsigned, and a negative one would wrap
    // to a huge length.
    Bytes& field(std::string_view t, std::size_t width) {
        b += t;
        b.append(width - t.size(), '\0');
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        b.append(n, '\0');
        return *this;
    }
};

struct Fixture {
    Settings s;
    AreaTable areas;
    Fixture() {
        s.bbs_kind = BBS_KIND_103;
        s.highest_area = 100;
        s.option_flags = OPT_BACKUP | OPT_TRIM;
        s.level_kill = 0xD0;
        s.level_rawdir = 0x90;
        s.operator_level = 0xD0;
        s.date_format = "dd.mm.yy";
        s.mode_flags = 0x0041;
        s.local_flags = 0x000D;
        s.quiet = 1;
        s.line_mode = 42;
        s.section_count = 1;
        s.menu_select.set_attr(0x4E);
        s.drive_map[1] = 'E';
        s.log_file = "TK.LOG";
        s.root_path = "C:\\BBS\\";
        ListSection& sec = s.sections[0];
        sec.new_days = 30;
        sec.area_choice = LIST_ONLY_LISTED;
        sec.level = 3;
        sec.headers = {"Head one", "", "Three"};
        sec.file_name = "NEW.TXT";
        sec.command = "zip";
        sec.areas = {1, 300};
        sec.totals = 1;
        sec.downloads = 1;
        Area& a = areas.find_or_make(7);
        a.name_offset = 3;
        a.privilege = 0x50;
        a.locks = 0x80000001;
        a.flags = AREA_DIR_EXISTS | AREA_FILES_BBS;
        a.directory = "C:\\DL";
        a.files_bbs = "C:\\DL\\FILES.BBS";
        a.description = "Downloads";
        areas.find_or_make(3).directory = "C:\\GONE";  // not usable: never cached
    }
};

std::string expected_cache() {
    Bytes e;
    e.text("QK").u16(97).u16(0).u16(100).u16(0x0802).u8(0xB0).u8(0xB0).u8(0xB0).u8(0xB0);
    e.u8(0x90).u8(0xD0).u8(0).field("dd.mm.yy", 12).u16(0x41).u16(0x0D).u8(1).zeros(2);
    e.u16(42).u16(1);
    e.u8(0x16).u8(1).u8(0x4E).u8(0).u8(0x16).u8(1).u8(0x03).u8(0);
    e.u8(0x16).u8(1).u8(0x34).u8(0).u8(0x16).u8(1).u8(0x2F).u8(0);
    // The drive map has 24 bytes with E for drive D. Then come the lengths of TK.LOG and the root
    // path, 6 and 7, whose texts follow after the fixed 120 bytes.
    e.u8(0).u8('E').zeros(22).u8(6).u8(7).u8(0).text("ZX").zeros(35);
    // QK and four two-byte numbers take bytes 0 to 9, so byte 10 is the first of the four levels
    // put down as 0xB0.
    e.b[10] = static_cast<char>(0xD0);  // priv_kill
    e.text("TK.LOG").text("C:\\BBS\\");
    // The section: 92 bytes, then its texts and area numbers.
    e.u16(62).u16(80).u16(30).u16(0).zeros(7).u8(1).u8(3).zeros(12).u8(1).u8(0xB0);
    e.u8(0).u8(0).u8(1).u8(0).u8(1).u8(0).u8(0).u8(0).u8(0).zeros(14);
    // Lengths of the three headers, the file name and the command, then the number of areas. The
    // empty second header has length 0 and adds no bytes to the texts below.
    e.u8(8).u8(0).u8(5).u8(7).u8(3).u16(2).u8(1).u8(0).zeros(29);
    e.text("Head one").text("Three").text("NEW.TXT").text("zip").u16(1).u16(300);
    // The usable area.
    e.u16(7).u16(3).u8(0x50).u32(0x80000001UL).u16(0x000A).u8(5).u8(15).u8(9);
    e.text("C:\\DL").text("C:\\DL\\FILES.BBS").text("Downloads");
    // 0xFFFF where the next area number would stand ends the list.
    e.u16(0xFFFF);
    return e.b;
}

TEST(ParamCache, MatchesTheLayoutByteForByte) {
    Fixture f;
    EXPECT_EQ(encode_cache(f.s, f.areas), expected_cache());
}

TEST(ParamCache, WrittenAndReadBackGivesTheSameSettingsSectionsAndAreas) {
    Fixture f;
    f.s.section_count = 2;
    f.s.sections.push_back(f.s.sections[0]);
    f.s.sections[1].file_name = "ALL.TXT";
    std::string bytes = encode_cache(f.s, f.areas);
    Settings back;
    AreaTable areas;
    int count = 0;
    ASSERT_TRUE(decode_cache(bytes, back, areas, count));
    EXPECT_EQ(count, 1);
    // Encoding the result again compares what the cache holds in one step, without a list of
    // fields.
    EXPECT_EQ(encode_cache(back, areas), bytes);
    EXPECT_EQ(back.sections.size(), 2u);
    EXPECT_EQ(back.sections[1].file_name, "ALL.TXT");
    EXPECT_EQ(back.sections[0].headers[2], "Three");
    EXPECT_EQ(back.root_path, "C:\\BBS\\");
    EXPECT_EQ(back.drive_map[1], 'E');
    ASSERT_EQ(areas.size(), 1u);
    const Area& a = *areas.find(7);
    EXPECT_EQ(a.flags, AREA_DIR_EXISTS | AREA_FILES_BBS);
    EXPECT_EQ(a.description, "Downloads");
    EXPECT_EQ(a.locks, 0x80000001u);
}

TEST(ParamCache, ReadingClearsTheCheckedFlag) {
    Fixture f;
    f.areas.find(7)->flags |= AREA_CHECKED;
    AreaTable areas;
    Settings back;
    int count = 0;
    ASSERT_TRUE(decode_cache(encode_cache(f.s, f.areas), back, areas, count));
    EXPECT_FALSE(areas.find(7)->has(AREA_CHECKED));
}

TEST(ParamCache, DamagedCachesAreInvalidAndLeaveSettingsAlone) {
    Fixture f;
    std::string good = encode_cache(f.s, f.areas);
    auto invalid = [](std::string bytes) {
        Settings s;
        // 9 differs from the 1 in the encoded settings, so a decoder that had begun to fill s
        // before refusing would show.
        s.quiet = 9;
        AreaTable areas;
        int count = 0;
        bool bad = !decode_cache(bytes, s, areas, count);
        return bad && s.quiet == 9;
    };
    std::string magic = good;
    // The letters ZX stand at bytes 83 and 84 of the fixed part.
    magic[84] = 'Y';
    EXPECT_TRUE(invalid(magic));
    std::string first = good;
    first[0] = 'q';
    EXPECT_TRUE(invalid(first));
    for (unsigned format : {79u, 0u}) {
        std::string old = good;
        // Byte 2 is the low byte of the format number. 97 is what gets written, 80 is still read
        // further down, 79 is refused.
        old[2] = static_cast<char>(format);
        EXPECT_TRUE(invalid(old)) << format;
    }
    std::string old80 = good;
    old80[2] = 80;
    Settings s;
    AreaTable areas;
    int count = 0;
    EXPECT_TRUE(decode_cache(old80, s, areas, count));
    // The lengths inside fix where the cache ends, so every shorter piece, the empty one included,
    // is refused, and so is one byte more.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_TRUE(invalid(good.substr(0, cut))) << cut;
    EXPECT_TRUE(invalid(good + "x"));
}

// Whatever the bytes, damaged copies of a good cache and noise alike: a cache that does not
// decode is -1 and leaves the settings as they were; one that decodes encodes to bytes that
// decode again to the same.
TEST(ParamCache, AnyBytesDecodeWholeOrLeaveTheSettingsAlone) {
    // The fixed seed gives the same bytes on each run, so the i in a failure message finds the
    // case again.
    std::mt19937 rng(97);
    Fixture f;
    const std::string good = encode_cache(f.s, f.areas);
    const std::string settings_before = encode_cache(f.s, AreaTable{});
    int decoded = 0;
    auto check = [&](const std::string& bytes, int i) {
        Settings s = f.s;
        AreaTable areas;
        int count = 0;
        if (!decode_cache(bytes, s, areas, count)) {
            EXPECT_EQ(encode_cache(s, AreaTable{}), settings_before) << i;
            return;
        }
        ++decoded;
        // This is not compared with bytes, since a round trip may change them, as it drops
        // AREA_CHECKED. From here on a further round must change nothing.
        const std::string again = encode_cache(s, areas);
        Settings back;
        AreaTable back_areas;
        // A failing ASSERT returns from this lambda only; the loop below goes on with the next
        // case.
        ASSERT_TRUE(decode_cache(again, back, back_areas, count)) << i;
        EXPECT_EQ(encode_cache(back, back_areas), again) << i;
    };
    for (int i = 0; i < 2000; ++i) {
        std::string bytes = good;
        // The four positions may coincide or get the value they had, so a copy can stay good.
        for (int j = 0; j < 4; ++j)
            bytes[rng() % bytes.size()] = static_cast<char>(rng());
        check(bytes, i);
        std::string noise(rng() % 400, '\0');
        for (char& c : noise)
            c = static_cast<char>(rng());
        check(noise, i);
    }
    // Both outcomes came up.
    EXPECT_GT(decoded, 0);
    // 2000 rounds with two checks each make 4000, and some of them must have been refused.
    EXPECT_LT(decoded, 4000);
}

}  // namespace
}  // namespace tk

namespace tk {
namespace {

TEST(ParamCacheFile, WrittenWholeOrEndsWithCode5) {
    test::ScratchDir dir;
    settings().root_path = "C:\\BBS\\";
    EXPECT_EQ(write_cache(dir.path() + "/TK.prm"), CacheWriteError::none);
    EXPECT_EQ(dir.read("TK.prm"), encode_cache(settings(), area_table()));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/TK.prm.tmp"));
    EXPECT_EQ(write_cache(dir.path() + "/missing/TK.prm"), CacheWriteError::cannot_create);
}

TEST(ParamCacheFile, FailedWriteEndsWithCode6AndKeepsTheOldCache) {
    test::ScratchDir dir;
    settings().root_path = "C:\\BBS\\";
    dir.write("TK.prm", "old cache");
    for (long long budget : {0LL, 10LL}) {
        {
            // The inner block lifts the fault again before the directory is looked at.
            host::WriteFailureScope full(budget);
            EXPECT_EQ(write_cache(dir.path() + "/TK.prm"), CacheWriteError::write_failed) << budget;
        }
        EXPECT_EQ(dir.read("TK.prm"), "old cache") << budget;
        // One entry means that the old cache is alone and no temporary file of whatever name
        // stayed behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << budget;
    }
}

}  // namespace
}  // namespace tk
