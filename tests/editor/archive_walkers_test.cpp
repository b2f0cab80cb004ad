// The archive walkers on archives laid out byte by byte: ZOO and DWC (no archiver makes
// them here), the bounds every walk keeps, and damaged archives cut inside a header.
#include "archive/walkers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/dispatch.h"
#include "editor/archive_layouts.h"
#include "editor/commands/archive_date.h"
#include "host/files/raw_file.h"
#include "host/little_endian.h"
#include "test_support/scratch_dir.h"

namespace tk::test {
namespace {

// Collects what a walk reports: member names joined by commas in archive order, a count of the
// records that are not members, and the last real member for checks of its fields.
class Names : public MemberVisitor {
  public:
    bool member(const ArchiveMember& m) override {
        if (!m.is_member) {
            ++others;
            return true;
        }
        // The names are compared as one string, so a missing, repeated or misplaced member fails
        // the same check.
        names += (names.empty() ? "" : ",") + m.name;
        last = m;
        return true;
    }
    std::string names;
    int others = 0;
    ArchiveMember last;
};

using Walker = std::function<Walk(const ByteSource&, MemberVisitor&)>;

// Binds the method bound that walk_arc takes as an extra argument, so that ARC fits the Walker
// signature. The bound is captured by value because the lambda outlives this call.
Walker arc_walker(int highest_method) {
    return [highest_method](const ByteSource& s, MemberVisitor& v) {
        return walk_arc(s, highest_method, v);
    };
}

// Runs a walker over bytes in memory and checks how it ended. The names gathered so far come back
// whatever the result, and without an explicit expectation the walk must end with Walk::done, even
// on a damaged archive.
Names walked(const Walker& walker, const std::string& bytes, Walk expected = Walk::done) {
    Names n;
    EXPECT_EQ(walker(MemorySource(bytes), n), expected);
    return n;
}

// The two members differ in every field, so a value left over from the first shows up in checks of
// the last. Seconds are even because DOS times count in steps of two.
const std::vector<LayoutMember> TWO = {
    {"FIRST.TXT", 1000, 400, dos_date(1991, 5, 1), dos_time(10, 0), 0x1234, 5},
    {"SECOND.TXT", 20, 20, dos_date(1992, 6, 2), dos_time(12, 30, 2), 0xBEEF, 0},
};

TEST(ArchiveWalkers, ZooEntriesWithTheirFields) {
    const Names n = walked(walk_zoo, zoo_layout(TWO));
    EXPECT_EQ(n.names, "FIRST.TXT,SECOND.TXT");
    EXPECT_EQ(n.last.length, 20);
    EXPECT_EQ(n.last.size, 20);
    EXPECT_EQ(n.last.date, dos_date(1992, 6, 2));
    EXPECT_EQ(n.last.time, dos_time(12, 30, 2));
    EXPECT_EQ(n.last.crc, 0xBEEF);  // the member's (at 18), not the entry's own (at 54)
    EXPECT_EQ(n.last.method, "  Stored  ");
    std::vector<LayoutMember> lh5 = TWO;
    lh5[1].method = 2;
    EXPECT_EQ(walked(walk_zoo, zoo_layout(lh5)).last.method, "   LH5    ");
    // "zoo" in any case; anything else is not a ZOO archive; an archive with no entry
    // lists nothing.
    std::string lower = zoo_layout(TWO);
    lower.replace(0, 3, "zOo");
    EXPECT_EQ(walked(walk_zoo, lower).names, "FIRST.TXT,SECOND.TXT");
    walked(walk_zoo, "ZEBRA crossing, a text and no archive", Walk::not_format);
    EXPECT_EQ(walked(walk_zoo, zoo_layout({})).names, "");
}

TEST(ArchiveWalkers, DwcDirectoryBeforeTheTrailer) {
    const Names n = walked(walk_dwc, dwc_layout(TWO));
    EXPECT_EQ(n.names, "FIRST.TXT,SECOND.TXT");
    EXPECT_EQ(n.last.date, dos_date(1992, 6, 2));  // from the Unix time, in local time
    EXPECT_EQ(n.last.time, dos_time(12, 30, 2));
    EXPECT_EQ(n.last.crc, 0xBEEF);
    // Found also behind a little trailing junk and in a file shorter than 256 bytes.
    EXPECT_EQ(walked(walk_dwc, dwc_layout(TWO) + "junk").names, "FIRST.TXT,SECOND.TXT");
    // A single member keeps the archive short, so the search for the trailer cannot count on a
    // full 256 bytes before the end.
    EXPECT_EQ(walked(walk_dwc, dwc_layout({TWO[1]})).names, "SECOND.TXT");
    walked(walk_dwc, "no trailer at all", Walk::not_format);
    std::string wrong_size = dwc_layout(TWO);
    // The trailer takes up the last 27 bytes. Its first byte is set to 26, and the walk must then
    // refuse the archive instead of reading a directory through it.
    wrong_size[wrong_size.size() - 27] = 26;
    walked(walk_dwc, wrong_size, Walk::not_format);
}

TEST(ArchiveWalkers, ArcMethodBoundIsTheCallersChoice) {
    std::vector<LayoutMember> members = TWO;
    // The bound is inclusive: 11 lists this member, while 10 ends the walk in front of it, still
    // as done, and leaves FIRST.TXT as the last member seen.
    members[1].method = 11;
    EXPECT_EQ(walked(arc_walker(11), arc_layout(members)).names, "FIRST.TXT,SECOND.TXT");
    const Names n = walked(arc_walker(10), arc_layout(members));
    EXPECT_EQ(n.names, "FIRST.TXT");
    EXPECT_EQ(n.last.method, " Crunched ");
}

TEST(ArchiveWalkers, ArjMainHeaderIsNotAMemberAndUnixTimesAreConverted) {
    for (bool unix_host : {false, true}) {
        // The 2020 date given to the layout must not turn up in a member: the last one keeps its
        // 1992 stamp under both host settings.
        const Names n =
            walked(walk_arj, arj_layout(TWO, unix_host, dos_date(2020, 1, 1), dos_time(8, 0)));
        EXPECT_EQ(n.names, "FIRST.TXT,SECOND.TXT");
        EXPECT_EQ(n.others, 1);
        EXPECT_EQ(n.last.date, dos_date(1992, 6, 2));
        EXPECT_EQ(n.last.time, dos_time(12, 30, 2));
    }
    // An empty member (compressed size 0) is a member all the same; names lose their path.
    std::vector<LayoutMember> members = TWO;
    members[0].size = 0;
    members[0].name = "DIR/SUB/EMPTY.TXT";
    EXPECT_EQ(walked(walk_arj, arj_layout(members, true)).names, "EMPTY.TXT,SECOND.TXT");
}

// Every walk ends at a header it cannot trust; the members before it are kept.
TEST(ArchiveWalkers, DamagedHeadersEndTheWalk) {
    // One damaged archive, the walker to run on it and the names that must still be listed.
    struct Case {
        const char* what;
        Walker walker;
        std::string bytes;
        const char* names;
    };
    std::vector<Starts> starts(8);
    std::vector<Case> cases;
    // Both setters take the archive by value, so each case damages its own copy and the intact one
    // can be used again.
    auto set_u16 = [](std::string b, std::size_t at, std::uint16_t v) {
        host::put_u16(b, at, v);
        return b;
    };
    auto set_u32 = [](std::string b, std::size_t at, std::uint32_t v) {
        host::put_u32(b, at, v);
        return b;
    };
    std::string zoo = zoo_layout(TWO, &starts[0]);
    // The link at 6 of an entry must lead forward. Here the first entry is listed once and the
    // walk stops instead of looping; in the next case both are listed before the backward link is
    // met.
    cases.push_back({"ZOO entry pointing back to itself", walk_zoo,
                     set_u32(zoo, starts[0][0] + 6, static_cast<std::uint32_t>(starts[0][0])),
                     "FIRST.TXT"});
    cases.push_back({"ZOO entry pointing backwards", walk_zoo, set_u32(zoo, starts[0][1] + 6, 34),
                     "FIRST.TXT,SECOND.TXT"});
    std::string arj = arj_layout(TWO, false, 0, 0, &starts[1]);
    // 31 and 2601 lie just outside the accepted range of 32 to 2600.
    cases.push_back(
        {"ARJ basic header below 32", walk_arj, set_u16(arj, starts[1][1] + 2, 31), "FIRST.TXT"});
    cases.push_back({"ARJ basic header above 2600", walk_arj, set_u16(arj, starts[1][1] + 2, 2601),
                     "FIRST.TXT"});
    std::string dwc = dwc_layout(TWO);
    cases.push_back({"DWC entries before the start of the file", walk_dwc,
                     set_u16(dwc, dwc.size() - 27 + 20, 60000), ""});
    std::string small_entries = dwc;
    small_entries[dwc.size() - 27 + 2] = 20;
    cases.push_back({"DWC entries smaller than their fields", walk_dwc, small_entries, ""});
    std::string zip = zip_layout(TWO, false, &starts[2]);
    // A size this near the top of 32 bits would wrap when added to an offset: 0xFFFFFFF0 + 0x10
    // gives 0. The check against the end of the file has to hold for such sums too.
    cases.push_back({"ZIP compressed size past the end", walk_zip,
                     set_u32(zip, starts[2][1] + 18, 0xFFFFFFF0), "FIRST.TXT"});
    std::string zip_descriptors = zip_layout(TWO, true);
    // With descriptors the sizes follow the data, so the local headers alone cannot lead from
    // member to member. Cutting at the first central directory record leaves nothing to list.
    cases.push_back({"ZIP with descriptors and no central directory", walk_zip,
                     zip_descriptors.substr(0, zip_descriptors.find("PK\x01\x02")), ""});
    std::string lzh = lharc_layout(TWO, 0, &starts[3]);
    // The value is written low byte first: 250 lands in the name length at 21, and the zero high
    // byte overwrites the first character of the name at 22.
    cases.push_back({"LHARC name past its header", walk_lharc, set_u16(lzh, starts[3][1] + 21, 250),
                     "FIRST.TXT"});
    std::string lzh2 = lharc_layout(TWO, 2, &starts[4]);
    cases.push_back({"LHARC level 2 header too small", walk_lharc, set_u16(lzh2, starts[4][1], 10),
                     "FIRST.TXT"});
    std::string arc = arc_layout(TWO, &starts[5]);
    cases.push_back({"ARC compressed size past the end", arc_walker(11),
                     set_u32(arc, starts[5][1] + 15, 0x7FFFFFFF), "FIRST.TXT"});
    for (const Case& c : cases)
        EXPECT_EQ(walked(c.walker, c.bytes).names, c.names) << c.what;
}

TEST(ArchiveWalkers, LongNamesAreCutAndTheRestSkipped) {
    std::vector<LayoutMember> members = TWO;
    // SECOND.TXT is found only if the walker skips all 200 characters stored in the header, not
    // just the part it keeps.
    members[0].name = std::string(200, 'N');
    const Names n = walked(walk_zip, zip_layout(members));
    EXPECT_EQ(n.names, std::string(ARCHIVE_NAME_MAX, 'N') + ",SECOND.TXT");
    members[0].name = std::string(120, 'L');
    EXPECT_EQ(walked(walk_lharc, lharc_layout(members, 2)).names,
              std::string(ARCHIVE_NAME_MAX, 'L') + ",SECOND.TXT");
}

// An archive cut at any byte of its second member's header lists the first member and
// stops; the archive date is then the first member's.
TEST(ArchiveWalkers, CutInsideTheSecondHeaderListsTheFirstMember) {
    struct Format {
        const char* name;
        Walker walker;
        std::function<std::string(Starts*)> build;
    };
    std::vector<LayoutMember> members = {TWO[0], TWO[1], TWO[0]};
    members[1].method = 2;  // 0 would end an ARC archive
    const Format formats[] = {
        {"ARC", arc_walker(11), [&](Starts* s) { return arc_layout(members, s); }},
        {"ZIP", walk_zip, [&](Starts* s) { return zip_layout(members, false, s); }},
        {"ZOO", walk_zoo, [&](Starts* s) { return zoo_layout(members, s); }},
        {"LHARC 0", walk_lharc, [&](Starts* s) { return lharc_layout(members, 0, s); }},
        {"LHARC 1", walk_lharc, [&](Starts* s) { return lharc_layout(members, 1, s); }},
        {"LHARC 2", walk_lharc, [&](Starts* s) { return lharc_layout(members, 2, s); }},
        {"ARJ", walk_arj, [&](Starts* s) { return arj_layout(members, true, 0, 0, s); }},
    };
    for (const Format& f : formats) {
        Starts starts;
        const std::string whole = f.build(&starts);
        ASSERT_EQ(walked(f.walker, whole).names, "FIRST.TXT,SECOND.TXT,FIRST.TXT") << f.name;
        // A ZOO entry does not depend on its data; the others end where their data does.
        const std::size_t end = std::string(f.name) == "ZOO" ? starts[1] + 56 : starts[2];
        // An LHARC header that is whole is listed even when its data is cut: from some cut
        // on, inside the second member, the second member is listed too.
        const bool lharc = std::string(f.name).rfind("LHARC", 0) == 0;
        bool second_listed = false;
        for (std::size_t cut = starts[1]; cut < end; ++cut) {
            const std::string bytes = whole.substr(0, cut);
            const std::string names = walked(f.walker, bytes).names;
            if (lharc && names == "FIRST.TXT,SECOND.TXT") second_listed = true;
            EXPECT_EQ(names, second_listed ? "FIRST.TXT,SECOND.TXT" : "FIRST.TXT")
                << f.name << " cut at " << cut;
            EXPECT_EQ(second_listed, lharc && cut >= end - 20) << f.name << " cut at " << cut;
            host::DosStamp s;
            ASSERT_TRUE(newest_member_stamp(MemorySource(bytes), s)) << f.name;
            EXPECT_EQ(s.date, second_listed ? TWO[1].date : TWO[0].date) << f.name;
        }
    }
}

TEST(FileSource, ReadsThroughItsWindowAsStraightFromTheFile) {
    // A file of a window and a half: reads inside the window, across its end, longer than
    // it, at the end of the file and past it, backwards, give the same bytes as the file.
    ScratchDir dir;
    std::string bytes;
    for (std::size_t i = 0; i < FileSource::kWindow * 3 / 2; ++i)
        bytes += static_cast<char>((i * 7 + i / 251) & 0xFF);
    dir.write("a.zip", bytes);
    const int handle = host::raw_open((dir.path() + "/a.zip").c_str(), host::RAW_READ);
    ASSERT_GE(handle, 0);
    const FileSource file(handle);
    const MemorySource memory(bytes);
    const std::int64_t w = static_cast<std::int64_t>(FileSource::kWindow);
    const struct {
        std::int64_t offset;
        std::size_t count;
    } reads[] = {{0, 30},
                 {10, 100},
                 {w - 10, 30},
                 {w - 10, 5},
                 {5, FileSource::kWindow + 9},
                 {w + 100, 50000},
                 {3 * w / 2 - 4, 30},
                 {3 * w / 2, 10},
                 {3 * w / 2 + 9, 1},
                 {-1, 4},
                 {20, 0},
                 {40, 10}};
    for (const auto& r : reads)
        EXPECT_EQ(file.read_at(r.offset, r.count), memory.read_at(r.offset, r.count))
            << r.offset << " " << r.count;
    EXPECT_TRUE(host::raw_close(handle));
}

}  // namespace
}  // namespace tk::test

namespace tk::test {
namespace {

std::string names_of(const std::string& bytes) {
    Names n;
    walk_archive(MemorySource(bytes), choose_archive_format(MemorySource(bytes)).format, n);
    return n.names;
}

// An LHA header's first byte is its size: whatever byte that is, the method field at 2
// decides. Names are chosen so that the header size is each byte that would otherwise choose
// another reader (a level-0 checksum of 1 to 11 would pass the ARC reader).
TEST(ArchiveDispatch, LhaMethodFieldDecidesWhateverTheFirstByte) {
    for (int level : {0, 1, 2, 3}) {
        for (int first : {0x1A, 0x50, 0x5A, 0x60}) {  // ^Z P Z `
            bool made = false;
            for (std::size_t n = 1; n < 79 && !made; ++n) {
                LayoutMember m = TWO[0];
                m.name = std::string(n, 'N');
                std::string bytes = lharc_layout({m, TWO[1]}, level);
                if (static_cast<unsigned char>(bytes[0]) != first) continue;
                made = true;
                SCOPED_TRACE("level " + std::to_string(level) + " first byte " +
                             std::to_string(first));
                EXPECT_EQ(choose_archive_format(MemorySource(bytes)).format, ArchiveFormat::lharc);
                EXPECT_EQ(names_of(bytes), m.name + ",SECOND.TXT");
                host::DosStamp s;
                ASSERT_TRUE(newest_member_stamp(MemorySource(bytes), s));
                EXPECT_EQ(s.date, TWO[1].date);
            }
            if (level == 0 || level == 1) {
                EXPECT_TRUE(made) << level << " " << first;
            }
        }
    }
    // The walker takes the methods the choice takes, and no others.
    for (const char* method : {"-lh0-", "-lh5-", "-lhd-", "-lz4-", "-lz5-", "-lzs-"}) {
        std::string bytes = lharc_layout(TWO, 1);
        bytes.replace(2, 5, method);
        EXPECT_EQ(choose_archive_format(MemorySource(bytes)).format, ArchiveFormat::lharc)
            << method;
        EXPECT_EQ(walked(walk_lharc, bytes).names.substr(0, 9), "FIRST.TXT") << method;
    }
    std::string other = lharc_layout(TWO, 1);
    other.replace(2, 5, "-lzx-");
    walked(walk_lharc, other, Walk::not_format);
}

// When the first byte's reader finds no member, LHARC, DWC and libarchive's formats follow;
// when none finds one either, the first reader's empty listing stands.
TEST(ArchiveDispatch, NextReadersWhenTheFirstFindsNoMember) {
    const std::string dwc = dwc_layout(TWO, 'P');
    EXPECT_EQ(choose_archive_format(MemorySource(dwc)).format, ArchiveFormat::dwc);
    EXPECT_EQ(names_of(dwc), "FIRST.TXT,SECOND.TXT");
    const std::string arc_dwc = dwc_layout(TWO, '\x1A');
    EXPECT_EQ(choose_archive_format(MemorySource(arc_dwc)).format, ArchiveFormat::dwc);
    EXPECT_EQ(choose_archive_format(MemorySource("Xylophones, no archive")).format,
              ArchiveFormat::none);
    EXPECT_EQ(choose_archive_format(MemorySource("plain text with p")).format, ArchiveFormat::zip);
    EXPECT_EQ(choose_archive_format(MemorySource(zip_layout({}))).format, ArchiveFormat::zip);
    const ArchiveChoice zebra = choose_archive_format(MemorySource("Zebra crossing, long text"));
    EXPECT_EQ(zebra.format, ArchiveFormat::none);
    EXPECT_TRUE(zebra.zoo_signature_missing);
    EXPECT_EQ(choose_archive_format(MemorySource("")).format, ArchiveFormat::none);
}

// Level 3 (32-bit sizes) and folders from the extended header of type 2.
TEST(ArchiveWalkers, LharcLevelThreeAndFolders) {
    std::vector<LayoutMember> members = TWO;
    members[0].name = "DOCS\\SUB\\FIRST.TXT";
    const Names n = walked(walk_lharc, lharc_layout(members, 3));
    EXPECT_EQ(n.names, "DOCS\\SUB\\FIRST.TXT,SECOND.TXT");
    EXPECT_EQ(n.last.length, 20);
    EXPECT_EQ(n.last.size, 20);
    EXPECT_EQ(n.last.crc, 0xBEEF);
    EXPECT_EQ(n.last.date, dos_date(1992, 6, 2));
    EXPECT_EQ(n.last.time, dos_time(12, 30, 2));
    EXPECT_EQ(n.last.second, 2);
    // A folder entry: no name, the folder alone.
    members[0].name = "DOCS\\";
    members[0].size = members[0].length = 0;
    EXPECT_EQ(walked(walk_lharc, lharc_layout(members, 3)).names, "DOCS,SECOND.TXT");
}

// A DWC time is a Unix time: shown to the second.
TEST(ArchiveWalkers, DwcKeepsTheOddSecond) {
    std::string bytes = dwc_layout({TWO[1]});
    const std::size_t entry = bytes.size() - 27 - 34;
    const std::uint32_t t = host::get_u32(bytes, entry + 17) + 1;
    bytes[entry + 17] = static_cast<char>(t & 0xFF);
    const Names n = walked(walk_dwc, bytes);
    EXPECT_EQ(n.last.second, 3);
    EXPECT_EQ(n.last.time, dos_time(12, 30, 2));
}

}  // namespace
}  // namespace tk::test

namespace tk::test {
namespace {

// A read that comes up short inside the file's length (the file cut while it is read) is a
// failure, not the end of the archive: no archive date comes of it.
TEST(ArchiveSource, AShortReadInsideTheFileFails) {
    ScratchDir dir;
    dir.write("T.ZIP", zip_layout(TWO));
    const std::string path = dir.path() + "/T.ZIP";
    const int handle = host::raw_open(path.c_str(), host::RAW_READ);
    ASSERT_GE(handle, 0);
    const FileSource src(handle);  // its length is taken here
    std::filesystem::resize_file(path, 40);
    host::DosStamp s;
    EXPECT_FALSE(newest_member_stamp(src, s));
    EXPECT_TRUE(src.failed());
    EXPECT_EQ(src.read_at(30, 20), "") << "a short read gives no bytes";
    EXPECT_TRUE(host::raw_close(handle));

    // Bytes read into the window before the file was cut stay what they were; a read beyond
    // the window then fails.
    const std::size_t w = FileSource::kWindow;
    dir.write("BIG.ZIP", std::string(2 * w, 'b'));
    const int big_handle = host::raw_open((dir.path() + "/BIG.ZIP").c_str(), host::RAW_READ);
    ASSERT_GE(big_handle, 0);
    const FileSource big(big_handle);
    EXPECT_EQ(big.read_at(0, 4), "bbbb");
    std::filesystem::resize_file(dir.path() + "/BIG.ZIP", w + 10);
    EXPECT_EQ(big.read_at(8, 4), "bbbb");
    EXPECT_FALSE(big.failed());
    EXPECT_EQ(big.read_at(static_cast<std::int64_t>(w) + 5, 20), "");
    EXPECT_TRUE(big.failed());
    EXPECT_TRUE(host::raw_close(big_handle));
    // A read past the end is no failure.
    const MemorySource memory("PK");
    EXPECT_EQ(memory.read_at(1, 10), "K");
    EXPECT_FALSE(memory.failed());
}

}  // namespace
}  // namespace tk::test
