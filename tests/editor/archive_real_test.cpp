// The archive readers on archives made by the real archivers (zip, arj, arc, lha), each
// listing compared with what an independent lister shows (unzip -v, arj v, arc v, lsar -L):
// names, lengths, sizes, dates, times and CRCs; and the archive date (newest member). The
// formats of today (7z, tar, RAR) are read through libarchive.
// Tests skip when an archiver is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "archive/dispatch.h"
#include "archive/walkers.h"
#include "editor/archive_layouts.h"
#include "editor/archive_tools.h"
#include "editor/commands/archive_date.h"
#include "host/dos_time.h"
#include "host/files/raw_file.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk::test {
namespace {

// One file to be archived; its bytes are kept so that its CRC can be worked out independently of
// the archiver.
struct Source {
    std::string name;
    std::string bytes;
    std::uint16_t date, time;
};

// Each line is 46 bytes and ends in a digit that varies with its offset (0, 4, 1, ...), so the
// text compresses well without being one exact repeat. The last line is cut to give `n` bytes; 0
// gives an empty string.
std::string text_of(std::size_t n) {
    std::string s;
    while (s.size() < n)
        s += "the quick brown fox jumps over the lazy dog " + std::to_string(s.size() % 7) + "\n";
    return s.substr(0, n);
}

// 12 and 20 characters, stored, empty; dates at two-second resolution; the newest last.
std::vector<Source> sources(bool dos_names) {
    // The order matters: expect_newest() relies on the last entry's date and expect_crc32()
    // compares by position. All seconds are even, as a DOS time cannot hold odd ones.
    return {{"TWELVE12.TXT", text_of(1800), dos_date(1991, 5, 1), dos_time(10, 0)},
            {dos_names ? "TWENTY.TXT" : "TWENTY_CHARS_NAME.TX", text_of(700), dos_date(1991, 5, 1),
             dos_time(12, 30, 2)},
            {"STORED.BIN", "x", dos_date(1995, 12, 31), dos_time(23, 59, 58)},
            {"EMPTY.TXT", "", dos_date(2000, 2, 29), dos_time(0, 0)}};
}

// The reflected CRC-32, bit by bit. 0u - (crc & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch. Empty input gives 0.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// One listed member in numeric form; the as_ functions turn it into the text of a lister. The CRC
// is 16 bits wide, so a CRC-32 appears only by its low half.
struct Row {
    std::string name;
    long long length = 0, size = 0;
    std::uint16_t date = 0, time = 0, crc = 0;
};

class Collect : public MemberVisitor {
  public:
    bool member(const ArchiveMember& m) override {
        // Items that are not members are passed over; returning true lets the walk go on to the
        // end.
        if (m.is_member) rows.push_back({m.name, m.length, m.size, m.date, m.time, m.crc});
        return true;
    }
    std::vector<Row> rows;
};

// Unpacks a DOS date: 0x16A1 gives 11, 5 and 1, shown as 1991-05-01.
std::string ymd(std::uint16_t d) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", 1980 + (d >> 9), (d >> 5) & 15, d & 31);
    return b;
}
// The low five bits count two-second steps: 29 is shown as 58, and 1 as 02 with one zero put in
// front.
std::string hms(std::uint16_t t, bool seconds = true) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d", t >> 11, (t >> 5) & 63);
    return seconds ? b + (":" + std::string(2 - std::to_string(2 * (t & 31)).size(), '0') +
                          std::to_string(2 * (t & 31)))
                   : b;
}
std::string hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04x", v & 0xFFFF);
    return b;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        lines.push_back(l);
    return lines;
}

// "name length size date time crc" as `unzip -v` shows it.
std::vector<std::string> unzip_rows(const std::string& out) {
    std::vector<std::string> rows;
    int dashes = 0;
    for (const std::string& l : lines_of(out)) {
        if (l.rfind("--------", 0) == 0) {
            ++dashes;
            continue;
        }
        if (dashes != 1) continue;
        std::stringstream f(l);
        std::string length, method, size, ratio, date, time, crc, name;
        f >> length >> method >> size >> ratio >> date >> time >> crc >> name;
        // The lister shows eight hex digits of CRC; dropping four leaves the low 16 bits that a
        // Row holds.
        rows.push_back(name + " " + length + " " + size + " " + date + " " + time + " " +
                       crc.substr(4));
    }
    return rows;
}
// Times go without seconds here, since this listing shows hours and minutes only.
std::vector<std::string> as_unzip(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& r : rows)
        out.push_back(r.name + " " + std::to_string(r.length) + " " + std::to_string(r.size) + " " +
                      ymd(r.date) + " " + hms(r.time, false) + " " + hex4(r.crc));
    return out;
}

// "name length size yy-mm-dd hh:mm:ss" as `arj v` shows it.
std::vector<std::string> arj_rows(const std::string& out) {
    std::vector<std::string> rows;
    const std::vector<std::string> lines = lines_of(out);
    // A member takes two lines, the name on the first and the numbers on the next, so the loop
    // stops one line early to keep lines[i + 1] valid.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& l = lines[i];
        // A name line looks like "001) NAME". The length is tested first, which keeps l[3] and
        // substr(5) within the string.
        if (l.size() < 6 || l[3] != ')' || !std::isdigit(static_cast<unsigned char>(l[0])))
            continue;
        std::stringstream f(lines[i + 1]);
        std::string rev, host, length, size, ratio, date, time;
        f >> rev >> host >> length >> size >> ratio >> date >> time;
        rows.push_back(l.substr(5) + " " + length + " " + size + " " + date + " " + time);
    }
    return rows;
}
// The lister's years have two digits, so substr(2) turns 1991-05-01 into 91-05-01.
std::vector<std::string> as_arj(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& r : rows)
        out.push_back(r.name + " " + std::to_string(r.length) + " " + std::to_string(r.size) + " " +
                      ymd(r.date).substr(2) + " " + hms(r.time));
    return out;
}

// "name length size d Mon yy hh:mm[ap] crc" as `arc v` shows it.
std::vector<std::string> arc_rows(const std::string& out) {
    std::vector<std::string> rows;
    bool in = false;
    // The first "====" line opens the table and the second ends the reading, before the totals.
    for (const std::string& l : lines_of(out)) {
        if (l.find("====") != std::string::npos) {
            if (in) break;
            in = true;
            continue;
        }
        if (!in) continue;
        std::stringstream f(l);
        std::string name, length, stowage, factor, size, day, month, year, time, crc;
        f >> name >> length >> stowage >> factor >> size >> day >> month >> year >> time >> crc;
        rows.push_back(name + " " + length + " " + size + " " + day + " " + month + " " + year +
                       " " + time + " " + crc);
    }
    return rows;
}
std::vector<std::string> as_arc(const std::vector<Row>& rows) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::string> out;
    // The month indexes `months` after subtracting 1, so every row needs a valid date; a month of
    // 0 would read before the array.
    for (const Row& r : rows) {
        const int hour = r.time >> 11;
        char time[16];
        // Midnight stays 0 and noon stays 12: 0:00 becomes "0:00a", 12:30 "12:30p" and 23:59
        // "11:59p".
        std::snprintf(time, sizeof time, "%d:%02d%c", hour > 12 ? hour - 12 : hour,
                      (r.time >> 5) & 63, hour < 12 ? 'a' : 'p');
        // Only the last two digits are shown, so 2000 gives 0, printed as "00".
        const int year = (1980 + (r.date >> 9)) % 100;
        char y[4];
        std::snprintf(y, sizeof y, "%02d", year);
        out.push_back(r.name + " " + std::to_string(r.length) + " " + std::to_string(r.size) + " " +
                      std::to_string(r.date & 31) + " " + months[((r.date >> 5) & 15) - 1] + " " +
                      y + " " + time + " " + hex4(r.crc));
    }
    return out;
}

// "name length size yyyy-mm-dd hh:mm:ss crc" from `lsar -L` (crc "-" when not shown).
std::vector<std::string> lsar_rows(const std::string& out, bool with_crc = true) {
    std::vector<std::string> rows;
    std::string name, length, size, when, crc;
    // A member's fields are spread over several lines, so a row is written only when the next name
    // or the end of the text is reached. An empty name means that no member has begun; the CRC
    // falls back to "-" for a member that shows none.
    auto flush = [&] {
        if (!name.empty())
            rows.push_back(name + " " + length + " " + size + " " + when + " " + crc);
        name.clear();
        crc = "-";
    };
    // Cuts at the first colon only, so the colons inside a time stay in the value.
    auto value = [](const std::string& l) {
        const std::size_t colon = l.find(':');
        std::size_t v = l.find_first_not_of(' ', colon + 1);
        return v == std::string::npos ? std::string() : l.substr(v);
    };
    // Takes the exact count in brackets when there is one, otherwise the leading number: both
    // "1.80 KB (1800 bytes)" and "1800 bytes" give 1800.
    auto bytes = [](const std::string& v) {  // "1.80 KB (1800 bytes)" or "39 bytes"
        const std::size_t open = v.find('(');
        std::stringstream f(open == std::string::npos ? v : v.substr(open + 1));
        std::string n;
        f >> n;
        return n;
    };
    for (const std::string& l : lines_of(out)) {
        if (l.rfind("  Name:", 0) == 0) {
            flush();
            name = value(l);
        } else if (l.rfind("  Size:", 0) == 0) {
            length = bytes(value(l));
        } else if (l.rfind("  Compressed size:", 0) == 0) {
            size = bytes(value(l));
        } else if (l.rfind("  Last modified:", 0) == 0) {
            // "yyyy-mm-dd hh:mm:ss" is 19 characters; whatever follows is dropped.
            when = value(l).substr(0, 19);
        } else if (with_crc && l.find("CRC16:") != std::string::npos) {
            // Drops the two characters in front of the hex digits, to match hex4().
            crc = value(l).substr(2);
        }
    }
    // No further name line follows the last member, so it must be flushed here.
    flush();
    return rows;
}
// `with_crc` must be the same as in the lsar_rows() call it is compared with, as both put "-" for
// a CRC left out.
std::vector<std::string> as_lsar(const std::vector<Row>& rows, bool with_crc) {
    std::vector<std::string> out;
    for (const Row& r : rows)
        out.push_back(r.name + " " + std::to_string(r.length) + " " + std::to_string(r.size) + " " +
                      ymd(r.date) + " " + hms(r.time) + " " + (with_crc ? hex4(r.crc) : "-"));
    return out;
}

class RealArchives : public ::testing::Test {
  protected:
    // The archivers, the listers and the test itself on UTC, so that local times agree.
    RealArchives() {
        // The tools are child processes and inherit TZ, while tzset() makes this process take up
        // the change.
        tz_.emplace("TZ", "UTC");
        ::tzset();
    }
    ~RealArchives() override {
        // The old TZ must be back before tzset() runs; left to the member's own destruction, it
        // would return only after the call.
        tz_.reset();
        ::tzset();
    }

    // The sources in the scratch folder with their dates; their names, for the command line.
    std::vector<std::string> make_sources(bool dos_names) {
        std::vector<std::string> names;
        for (const Source& s : sources(dos_names)) {
            scratch_.write(s.name, s.bytes);
            EXPECT_TRUE(host::set_file_stamp(scratch_.path() + "/" + s.name,
                                             host::DosStamp{s.date, s.time}));
            names.push_back(s.name);
        }
        return names;
    }
    std::string read(const std::string& name) { return scratch_.read(name); }

    // Takes any walker of this signature and requires it to reach the end of the archive. walk_arc
    // has an extra argument, so the ARC test calls it directly.
    std::vector<Row> walk(Walk (*walker)(const ByteSource&, MemberVisitor&),
                          const std::string& archive) {
        Collect c;
        const std::string bytes = read(archive);
        EXPECT_EQ(walker(MemorySource(bytes), c), Walk::done) << archive;
        return c.rows;
    }
    // The archive date is that of the newest source (the empty one of 2000).
    void expect_newest(const std::string& archive) {
        // The newest source has the earliest time of day, 0:00, and no data: a reader that
        // compared times alone would pick STORED.BIN at 23:59:58, and one that skipped empty
        // members would miss it.
        const std::string bytes = read(archive);
        host::DosStamp s;
        ASSERT_TRUE(newest_member_stamp(MemorySource(bytes), s)) << archive;
        EXPECT_EQ(s.date, dos_date(2000, 2, 29)) << archive;
        EXPECT_EQ(s.time, dos_time(0, 0)) << archive;
    }
    // The CRC column shows the low 16 bits of the CRC-32 (ZIP, ARJ).
    void expect_crc32(const std::vector<Row>& rows) {
        // Rows are matched by position, so this suits only archives that keep the command-line
        // order. The names differ with `dos_names` but the bytes do not, so either value would do.
        const std::vector<Source> src = sources(false);
        ASSERT_EQ(rows.size(), src.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].crc, crc32(src[i].bytes) & 0xFFFF) << rows[i].name;
    }
    // `argv` is taken by value and extended, so the file names come after the command's own
    // arguments.
    std::vector<std::string> with(std::vector<std::string> argv,
                                  const std::vector<std::string>& names) {
        argv.insert(argv.end(), names.begin(), names.end());
        return argv;
    }

    std::optional<ScopedEnv> tz_;
    ScratchDir scratch_;
};

TEST_F(RealArchives, ZipAsUnzipListsIt) {
    TK_NEED_TOOL("zip");
    TK_NEED_TOOL("unzip");
    const auto names = make_sources(false);
    run_tool(scratch_.path(), with({"zip", "-q", "-X", "T.ZIP"}, names));
    const std::vector<Row> rows = walk(walk_zip, "T.ZIP");
    EXPECT_EQ(as_unzip(rows), unzip_rows(run_tool(scratch_.path(), {"unzip", "-v", "T.ZIP"})));
    expect_crc32(rows);
    expect_newest("T.ZIP");
}

// Also as ZIP64, where the archiver writes no ZIP64 end record and gives the directory's
// offset as 0xFFFFFFFF (unzip lists it with a warning and exit code 2).
TEST_F(RealArchives, ZipWrittenToAPipeTakesSizesFromTheCentralDirectory) {
    TK_NEED_TOOL("zip");
    TK_NEED_TOOL("unzip");
    std::string list;
    for (const std::string& n : make_sources(false))
        list += " " + n;
    for (const char* zip64 : {"-fz-", "-fz"}) {
        SCOPED_TRACE(zip64);
        run_shell(scratch_.path(),
                  std::string("zip -q -X ") + zip64 + " -" + list + " | cat > P.ZIP");
        ASSERT_EQ(read("P.ZIP")[6] & 8, 8) << "no data descriptor";
        const std::vector<Row> rows = walk(walk_zip, "P.ZIP");
        EXPECT_EQ(as_unzip(rows),
                  unzip_rows(run_shell(scratch_.path(), "unzip -v P.ZIP 2>/dev/null; true")));
        expect_crc32(rows);
        EXPECT_GT(rows.at(2).size, rows.at(2).length);  // the one-byte member grew
        expect_newest("P.ZIP");
    }
}

TEST_F(RealArchives, ArjAsArjListsIt) {
    TK_NEED_TOOL("arj");
    const auto names = make_sources(false);
    run_tool(scratch_.path(), with({"arj", "a", "T.ARJ"}, names));
    const std::vector<Row> rows = walk(walk_arj, "T.ARJ");
    EXPECT_EQ(as_arj(rows), arj_rows(run_tool(scratch_.path(), {"arj", "v", "T.ARJ"})));
    expect_crc32(rows);
    expect_newest("T.ARJ");
}

TEST_F(RealArchives, ArcAsArcListsIt) {
    TK_NEED_TOOL("arc");
    // DOS names, because an ARC name field has room for 12 characters and a NUL.
    const auto names = make_sources(true);
    run_tool(scratch_.path(), with({"arc", "a", "T.ARC"}, names));
    // The sorted order and the different CRC are why expect_crc32() is not used here.
    Collect c;  // arc sorts the members by name; its CRC is a CRC-16
    const std::string bytes = read("T.ARC");
    walk_arc(MemorySource(bytes), 11, c);
    EXPECT_EQ(as_arc(c.rows), arc_rows(run_tool(scratch_.path(), {"arc", "v", "T.ARC"})));
    expect_newest("T.ARC");
}

TEST_F(RealArchives, LharcOfEachHeaderLevelAsLsarListsIt) {
    TK_NEED_TOOL("lha");
    TK_NEED_TOOL("lsar");
    const auto names = make_sources(false);
    for (const char* level : {"0", "1", "2"}) {
        SCOPED_TRACE(std::string("level ") + level);
        const std::string archive = std::string("T") + level + ".LZH";
        run_tool(scratch_.path(), with({"lha", std::string("a") + level, archive}, names));
        // Byte 20 holds the header level; checking it proves that the archiver wrote the level
        // asked for, so that all three are covered.
        ASSERT_EQ(read(archive).at(20), level[0] - '0');
        const std::vector<Row> rows = walk(walk_lharc, archive);
        EXPECT_EQ(as_lsar(rows, true),
                  lsar_rows(run_tool(scratch_.path(), {"lsar", "-L", archive})));
        expect_newest(archive);
    }
}

TEST_F(RealArchives, ZooLayoutAsLsarListsIt) {
    TK_NEED_TOOL("lsar");
    std::vector<LayoutMember> members;
    std::uint32_t crc = 0x1A2B;
    for (const Source& s : sources(true))
        members.push_back({s.name, static_cast<std::uint32_t>(s.bytes.size()),
                           static_cast<std::uint32_t>(s.bytes.size()), s.date, s.time, crc++, 0});
    scratch_.write("T.ZOO", zoo_layout(members));
    const std::vector<Row> rows = walk(walk_zoo, "T.ZOO");
    // The CRC column is the member's CRC, as lsar shows it.
    EXPECT_EQ(as_lsar(rows, true), lsar_rows(run_tool(scratch_.path(), {"lsar", "-L", "T.ZOO"})));
    expect_newest("T.ZOO");
}

// Folders: level 0 keeps the path in the name, levels 1 and 2 in an extended header of
// type 2; folder entries ("-lhd-") show by their folder. lsar writes "/" where the listing
// shows "\\".
TEST_F(RealArchives, LharcFoldersAsLsarListsThem) {
    TK_NEED_TOOL("lha");
    TK_NEED_TOOL("lsar");
    const auto names = make_sources(false);
    std::filesystem::create_directory(scratch_.path() + "/SUBDIR");
    scratch_.write("SUBDIR/INNER.TXT", text_of(300));
    ASSERT_TRUE(host::set_file_stamp(scratch_.path() + "/SUBDIR/INNER.TXT",
                                     host::DosStamp{dos_date(1999, 9, 9), dos_time(9, 9, 8)}));
    ASSERT_TRUE(host::set_file_stamp(scratch_.path() + "/SUBDIR",
                                     host::DosStamp{dos_date(1999, 9, 9), dos_time(9, 9, 8)}));
    for (const char* level : {"0", "1", "2"}) {
        SCOPED_TRACE(std::string("level ") + level);
        const std::string archive = std::string("F") + level + ".LZH";
        run_tool(scratch_.path(), {"lha", std::string("a") + level, archive, names[0], "SUBDIR",
                                   "SUBDIR/INNER.TXT"});
        std::vector<Row> rows = walk(walk_lharc, archive);
        bool folder = false, inner = false;
        for (Row& r : rows) {
            folder = folder || r.name == "SUBDIR";
            inner = inner || r.name == "SUBDIR\\INNER.TXT";
            std::replace(r.name.begin(), r.name.end(), '\\', '/');
        }
        EXPECT_TRUE(folder || std::string(level) == "0");
        EXPECT_TRUE(inner);
        EXPECT_EQ(as_lsar(rows, true),
                  lsar_rows(run_tool(scratch_.path(), {"lsar", "-L", archive})));
    }
}

// Level 3 and a folder of the extended header of type 2, laid out (no archiver here writes
// level 3), as lsar lists them.
TEST_F(RealArchives, LharcLevelThreeLayoutAsLsarListsIt) {
    TK_NEED_TOOL("lsar");
    std::vector<LayoutMember> members;
    std::uint32_t crc = 0x2B3C;
    for (const Source& s : sources(false))
        members.push_back({s.name, static_cast<std::uint32_t>(s.bytes.size()),
                           static_cast<std::uint32_t>(s.bytes.size()), s.date, s.time, crc++, 0});
    members[1].name = "DOCS\\" + members[1].name;
    scratch_.write("T3.LZH", lharc_layout(members, 3));
    std::vector<Row> rows = walk(walk_lharc, "T3.LZH");
    for (Row& r : rows)
        std::replace(r.name.begin(), r.name.end(), '\\', '/');
    EXPECT_EQ(as_lsar(rows, true), lsar_rows(run_tool(scratch_.path(), {"lsar", "-L", "T3.LZH"})));
}

// ZIP methods of today by their texts: each archive made by 7z with one method, its member
// listed with the text that answers lsar's name for the method.
TEST_F(RealArchives, ZipMethodsOfTodayByName) {
    TK_NEED_TOOL("7z");
    TK_NEED_TOOL("lsar");
    scratch_.write("A.TXT", text_of(5000));
    struct Case {
        std::vector<std::string> options;
        const char* lsar_name;  // XADCompressionName; AES has none
        const char* shown;
    } cases[] = {
        {{"-mm=Deflate"}, "Deflate", " Deflated "}, {{"-mm=Deflate64"}, "Deflate64", "Deflate64 "},
        {{"-mm=BZip2"}, "Bzip2", "  BZip2   "},     {{"-mm=LZMA"}, "LZMA", "   LZMA   "},
        {{"-mm=PPMd"}, "PPMd", "   PPMd   "},       {{"-pxx", "-mem=AES256"}, "", "   AES    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        run_tool(scratch_.path(), {"rm", "-f", "M.ZIP"});
        std::vector<std::string> argv = {"7z", "a", "-bso0", "-tzip"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {"M.ZIP", "A.TXT"});
        run_tool(scratch_.path(), argv);
        class Method : public MemberVisitor {
          public:
            bool member(const ArchiveMember& m) override {
                text = m.method;
                return true;
            }
            std::string text;
        } visitor;
        const std::string bytes = read("M.ZIP");
        walk_zip(MemorySource(bytes), visitor);
        EXPECT_EQ(visitor.text, c.shown);
        EXPECT_EQ(visitor.text.size(), 10u);
        const std::string json = run_tool(scratch_.path(), {"lsar", "-j", "M.ZIP"});
        if (*c.lsar_name) {
            EXPECT_NE(json.find(std::string("\"XADCompressionName\": \"") + c.lsar_name + "\""),
                      std::string::npos)
                << json;
        }
    }
}

// ZIP64 (sizes of 0xFFFFFFFF with the values in the extra field, the ZIP64 end records);
// and the first part of a split archive, as far as it goes.
TEST_F(RealArchives, Zip64AndTheFirstPartOfASplitArchive) {
    TK_NEED_TOOL("zip");
    TK_NEED_TOOL("unzip");
    const auto names = make_sources(false);
    run_tool(scratch_.path(), with({"zip", "-q", "-X", "-fz", "W.ZIP"}, names));
    for (const char* archive : {"W.ZIP"}) {
        SCOPED_TRACE(archive);
        ASSERT_NE(read(archive).find("PK\x06\x06"), std::string::npos) << "no ZIP64 end record";
        const std::vector<Row> rows = walk(walk_zip, archive);
        EXPECT_EQ(as_unzip(rows), unzip_rows(run_tool(scratch_.path(), {"unzip", "-v", archive})));
        expect_crc32(rows);
        expect_newest(archive);
    }

    // Stored members of 40 KB each, split at 64 KB: the first part holds the first member
    // whole and begins with the split marker.
    std::vector<std::string> big;
    for (int i = 0; i < 4; ++i) {
        std::string bytes;
        for (std::uint32_t x = 12345 + i; bytes.size() < 40000;) {
            x = x * 1103515245 + 12345;
            bytes += static_cast<char>(x >> 24);
        }
        big.push_back("BIG" + std::to_string(i) + ".BIN");
        scratch_.write(big.back(), bytes);
    }
    run_tool(scratch_.path(), with({"zip", "-q", "-X", "-0", "-s", "64k", "S.ZIP"}, big));
    const std::string first = read("S.z01");
    ASSERT_EQ(first.substr(0, 4), "PK\x07\x08");
    const std::vector<Row> rows = walk(walk_zip, "S.z01");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "BIG0.BIN");
    EXPECT_EQ(rows[0].length, 40000);
    EXPECT_EQ(rows[0].crc, crc32(read("BIG0.BIN")) & 0xFFFF);
}

// A RAR 4 archive of stored members laid out as WinRAR writes one (no RAR writer here):
// marker, main header, a file header per member, end header, each with its CRC.
std::string rar_layout(const std::vector<Source>& members) {
    auto header = [](std::string h) {  // h from the type byte on; the CRC in front
        const std::uint32_t crc = crc32(h);
        return std::string{static_cast<char>(crc & 0xFF), static_cast<char>((crc >> 8) & 0xFF)} + h;
    };
    auto u16 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    };
    auto u32 = [&](std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
    std::string a("Rar!\x1A\x07\x00", 7);
    a += header(std::string("\x73") + u16(0) + u16(13) + u16(0) + u32(0));
    for (const Source& m : members) {
        const std::uint32_t size = static_cast<std::uint32_t>(m.bytes.size());
        std::string h = std::string("\x74") + u16(0x8000) +
                        u16(static_cast<std::uint32_t>(32 + m.name.size())) + u32(size) +
                        u32(size) + std::string(1, '\x00') + u32(crc32(m.bytes)) +
                        u32(m.time | (static_cast<std::uint32_t>(m.date) << 16)) + "\x14\x30" +
                        u16(static_cast<std::uint32_t>(m.name.size())) + u32(0x20) + m.name;
        a += header(h) + m.bytes;
    }
    return a + header(std::string("\x7B") + u16(0x4000) + u16(7));
}

// The formats of today list through libarchive (names, lengths, dates and times as lsar
// shows them; no method, packed size or CRC) and take their newest member's date.
TEST_F(RealArchives, SevenZipTarAndRarListAndDate) {
    TK_NEED_TOOL("7z");
    TK_NEED_TOOL("tar");
    TK_NEED_TOOL("lsar");
    const auto names = make_sources(false);
    run_tool(scratch_.path(), with({"7z", "a", "-bso0", "T.7Z"}, names));
    run_tool(scratch_.path(), with({"tar", "-czf", "T.TGZ"}, names));
    run_tool(scratch_.path(), with({"tar", "-cJf", "T.TXZ"}, names));
    scratch_.write("T.RAR", rar_layout(sources(false)));
    std::vector<std::string> archives = {"T.7Z", "T.TGZ", "T.TXZ", "T.RAR"};
    // CAB (MSZIP) from gcab and ISO 9660 with Rock Ridge from xorriso, where installed.
    if (have_tool("gcab")) {
        run_tool(scratch_.path(), with({"gcab", "-c", "-z", "T.CAB"}, names));
        archives.push_back("T.CAB");
    }
    if (have_tool("xorriso")) {
        run_tool(scratch_.path(),
                 with({"xorriso", "-as", "mkisofs", "-quiet", "-R", "-o", "T.ISO"}, names));
        archives.push_back("T.ISO");
    }
    for (const std::string& archive : archives) {
        SCOPED_TRACE(archive);
        const std::string bytes = read(archive);
        ASSERT_EQ(choose_archive_format(MemorySource(bytes)).format, ArchiveFormat::modern);
        const std::vector<Row> rows = walk(walk_modern, archive);
        std::vector<std::string> ours, theirs;
        for (const Row& r : rows)
            ours.push_back(r.name + " " + std::to_string(r.length) + " " + ymd(r.date) + " " +
                           hms(r.time));
        std::vector<std::string> listed =
            lsar_rows(run_tool(scratch_.path(), {"lsar", "-L", archive}));
        for (const std::string& l : listed) {  // "name length size date time crc"
            std::stringstream f(l);
            std::string name, length, size, date, time;
            f >> name >> length >> size >> date >> time;
            theirs.push_back(name + " " + length + " " + date + " " + time);
        }
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(ours, theirs);
        expect_newest(archive);
        // Through the choice, which goes on with the walk it began, then from the start again.
        const MemorySource src(bytes);
        ArchiveChoice choice = choose_archive_format(src);
        for (int pass = 0; pass < 2; ++pass) {
            Collect c;
            EXPECT_EQ(walk_chosen(src, choice, c), Walk::done);
            ASSERT_EQ(c.rows.size(), rows.size()) << pass;
            for (std::size_t i = 0; i < rows.size(); ++i)
                EXPECT_EQ(c.rows[i].name, rows[i].name) << pass;
        }
    }
}

}  // namespace
}  // namespace tk::test
