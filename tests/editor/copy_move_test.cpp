// The C and M commands on a fixture area with a second area to copy and move to: what
// reaches the disk (files, their times, both FILES.BBS), what stays in the listing, the
// overwrite question, failures that must leave the old destination whole, and the area
// right.
#include "editor/commands/copy_move.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/command_loop.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "host/dos_time.h"
#include "host/write_fault.h"
#include "sample-bbs/sample_bbs.h"
#include "test_support/host_env.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t JAN_2_1995 = (15 << 9) | (1 << 5) | 2;

struct Stat {
    ino_t inode = 0;
    dev_t device = 0;
    time_t mtime = 0;
};

Stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_dev, st.st_mtime};
}

std::string crlf_to_lf(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    sample::set_file_time(path, sample::sample_file_time());
}

class CopyMove : public EditorFixture {
  protected:
    CopyMove() { settings().operator_level = 0xFF; }

    void SetUp() override {
        file("FOO.ZIP", "foo bytes");
        file("BAR.ZIP", "bar bytes");
        files_bbs(
            "FOO.ZIP Foo\n"
            "BAR.ZIP Bar\n"
            "  a comment\n"
            "GONE.ZIP Gone\n");
        destination(scratch_.path() + "/OTHER");
    }

    // Area 2, in `dir` (created), with an empty FILES.BBS unless one is written later.
    void destination(const std::string& dir) {
        fs::create_directories(dir);
        Area& a = find_or_make_area(2);
        a.directory = dir;
        a.name_offset = static_cast<std::uint16_t>(dir.rfind('/') + 1);
        a.files_bbs = dir + "/FILES.BBS";
        a.privilege = 0x50;
        a.flags = AREA_DIR_EXISTS | AREA_CHECKED | AREA_FILES_BBS;
        other_ = &a;
        write_bytes(a.files_bbs, "OLD.ZIP      Old\r\n");
        session.editor.area = area_;
    }
    std::string other(const std::string& name) const { return other_->directory + "/" + name; }
    std::string other_files_bbs() const { return crlf_to_lf(read_bytes(other_->files_bbs)); }

    Area* other_ = nullptr;
};

TEST_F(CopyMove, MoveOnOneFilesystemRenamesAndListsTheEntryThere) {
    const Stat before = stat_of(path("FOO.ZIP"));
    edit("ma\r2\rq");
    EXPECT_FALSE(exists("FOO.ZIP"));
    const Stat after = stat_of(other("FOO.ZIP"));
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(other_files_bbs(), "OLD.ZIP      Old\nFOO.ZIP      Foo\n");
    EXPECT_EQ(files_bbs_on_disk(), "BAR.ZIP      Bar\n  a comment\nGONE.ZIP     Gone\n");
}

TEST_F(CopyMove, TwoDriveLettersOnOneFilesystemRename) {
    ScopedEnv drives("TARN_KEL_DRIVES", "C=" + dir_ + ";D=" + other_->directory);
    area_->directory = "C:\\";
    other_->directory = "D:\\";
    const Stat before = stat_of(path("FOO.ZIP"));
    edit("ma\r2\rq");
    EXPECT_EQ(stat_of(scratch_.path() + "/OTHER/FOO.ZIP").inode, before.inode);
}

TEST_F(CopyMove, MoveToAnotherFilesystemCopiesAndDeletes) {
    char shm_template[] = "/dev/shm/tk-move-XXXXXX";
    if (!fs::is_directory("/dev/shm") || !::mkdtemp(shm_template))
        GTEST_SKIP() << "no second filesystem (/dev/shm) here";
    const std::string shm = shm_template;
    struct Cleanup {
        std::string dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{shm};
    if (stat_of(shm).device == stat_of(dir_).device)
        GTEST_SKIP() << "/dev/shm is on the same filesystem as " << dir_;
    destination(shm);
    const Stat before = stat_of(path("FOO.ZIP"));
    edit("ma\r2\rq");
    EXPECT_FALSE(exists("FOO.ZIP"));
    EXPECT_EQ(read_bytes(other("FOO.ZIP")), "foo bytes");
    EXPECT_EQ(stat_of(other("FOO.ZIP")).mtime, before.mtime);
    EXPECT_EQ(other_files_bbs(), "OLD.ZIP      Old\nFOO.ZIP      Foo\n");
}

TEST_F(CopyMove, CopyOfALargeFileKeepsItsTimeAndTheSource) {
    std::string big(70000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    file("FOO.ZIP", big);
    EXPECT_TRUE(
        host::set_file_stamp(path("FOO.ZIP"), host::DosStamp{JAN_2_1995, (10 << 11) | (30 << 5)}));
    const Stat before = stat_of(path("FOO.ZIP"));
    edit("ca\r2\rq");
    EXPECT_EQ(read_bytes(other("FOO.ZIP")), big);
    EXPECT_EQ(read_bytes(path("FOO.ZIP")), big);
    EXPECT_EQ(stat_of(other("FOO.ZIP")).mtime, before.mtime);
    EXPECT_EQ(other_files_bbs(), "OLD.ZIP      Old\nFOO.ZIP      Foo\n");
    EXPECT_NE(files_bbs_on_disk().find("FOO.ZIP"), std::string::npos);
}

TEST_F(CopyMove, OverwriteQuestionKeepsOrReplacesTheDestination) {
    write_bytes(other("FOO.ZIP"), "older");
    term_.capture_at_key(6);  // the answer to the question
    edit(
        "ca\r2\rn"
        "q");
    EXPECT_NE(term_.captured_row(23).find("File already exists! Overwrite? Y"), std::string::npos);
    // The destination is named above the question; a path too long for its rows is cut, so
    // its start is looked for.
    const std::string shown = term_.captured_rows(18, 22);
    const std::string destination = other_->directory + "\\FOO.ZIP";
    EXPECT_TRUE(
        shown.find(destination) != std::string::npos ||
        (destination.size() > 80 && shown.find(destination.substr(0, 60)) != std::string::npos))
        << shown;
    EXPECT_EQ(read_bytes(other("FOO.ZIP")), "older");
    // The entry is not listed twice either way.
    edit(
        "ca\r2\r\r"
        "q");
    EXPECT_EQ(read_bytes(other("FOO.ZIP")), "foo bytes");
    EXPECT_EQ(other_files_bbs(), "OLD.ZIP      Old\nFOO.ZIP      Foo\n");
}

TEST_F(CopyMove, CancelledOrDeclinedOverwritesKeepTheDestination) {
    write_bytes(other("FOO.ZIP"), "older");
    write_bytes(other("BAR.ZIP"), "old bar");
    edit(
        "ca\r2\r\x1b"
        "q");  // ESC to the question: not overwritten
    EXPECT_EQ(read_bytes(other("FOO.ZIP")), "older");
    // A tagged move declined for both files ends, leaving both lines, untagged.
    edit(
        "tt"
        "mta\r2\r"
        "nn"
        "q");
    EXPECT_EQ(read_bytes(other("FOO.ZIP")), "older");
    EXPECT_EQ(read_bytes(other("BAR.ZIP")), "old bar");
    EXPECT_TRUE(exists("FOO.ZIP"));
    EXPECT_TRUE(exists("BAR.ZIP"));
    EXPECT_EQ(files_bbs_on_disk().substr(0, 34), "FOO.ZIP      Foo\nBAR.ZIP      Bar\n");
}

TEST_F(CopyMove, SameDriveMoveAnsweredYReplacesInOneRename) {
    write_bytes(other("FOO.ZIP"), "older");
    const Stat source = stat_of(path("FOO.ZIP"));
    edit(
        "ma\r2\ry"
        "q");
    EXPECT_EQ(stat_of(other("FOO.ZIP")).inode, source.inode);
    EXPECT_EQ(read_bytes(other("FOO.ZIP")), "foo bytes");
    EXPECT_FALSE(exists("FOO.ZIP"));
}

TEST_F(CopyMove, OverwriteThatFailsHalfWayLeavesTheOldDestination) {
    const std::string big(70000, 'n');
    file("FOO.ZIP", big);
    const std::string old(5000, 'o');
    write_bytes(other("FOO.ZIP"), old);
    {
        host::WriteFailureScope disk_full(40000);
        edit(
            "ca\r2\ry\r"
            "q");  // Y, then Enter for the write error
    }
    EXPECT_EQ(read_bytes(other("FOO.ZIP")), old);
    EXPECT_EQ(other_files_bbs(), "OLD.ZIP      Old\n");
    for (const auto& e : fs::directory_iterator(other_->directory))
        EXPECT_TRUE(e.path().filename() == "FOO.ZIP" || e.path().filename() == "FILES.BBS")
            << "left behind: " << e.path();
}

TEST_F(CopyMove, AMoveWhoseDestinationEntryFailsPutsTheFileBack) {
    {
        host::WriteFailureScope disk_full(5);
        term_.capture_at_key(7);  // the Enter after the write error: the undo's report
        edit(
            "ma\r2\r\r\r"
            "\x1bq");  // Enter for the write error and the report; leave without saving
    }
    EXPECT_NE(term_.captured_rows(20, 24).find("FOO.ZIP is back in its folder"), std::string::npos)
        << term_.captured_rows(20, 24);
    EXPECT_EQ(read_bytes(other_->files_bbs), "OLD.ZIP      Old\r\n");
    // The file is back where its line, unchanged, says.
    EXPECT_FALSE(fs::exists(other("FOO.ZIP")));
    EXPECT_TRUE(fs::exists(path("FOO.ZIP")));
}

TEST_F(CopyMove, TaggedMoveOpensTheDestinationOnceAndListsEachNameOnce) {
    write_bytes(other_->files_bbs, "FOO.ZIP      Already there\r\n\r\nno line end");
    file("BAZ.ZIP");
    files_bbs(
        "FOO.ZIP Foo\n"
        "BAR.ZIP Bar\n"
        "  a comment\n"
        "GONE.ZIP Gone\n"
        "BAZ.ZIP Baz\n");
    session.editor.destination_opens = 0;
    term_.type("tttt").type("t");  // every line: FOO, BAR, the comment, GONE, BAZ
    term_.type("mta\r2\rq");
    ASSERT_EQ(load(), 1);
    edit_area(session);
    EXPECT_EQ(session.editor.destination_opens, 1);
    EXPECT_EQ(other_files_bbs(),
              "FOO.ZIP      Already there\n\nno line end\n"
              "BAR.ZIP      Bar\n  a comment\nBAZ.ZIP      Baz\n");
    // The missing entry keeps its tag and stays; the rest moved.
    EXPECT_EQ(files_bbs_on_disk(), "GONE.ZIP     Gone\n");
    for (const char* name : {"FOO.ZIP", "BAR.ZIP", "BAZ.ZIP"})
        EXPECT_TRUE(fs::exists(other(name))) << name;
}

TEST_F(CopyMove, ACommentGoesIntoAnEmptyNewListingToo) {
    write_bytes(other_->files_bbs, "\r\n");  // as a newly created FILES.BBS
    edit("++ma\r2\rq");
    EXPECT_EQ(other_files_bbs(), "\n  a comment\n");
    EXPECT_EQ(files_bbs_on_disk().find("a comment"), std::string::npos);
}

TEST_F(CopyMove, AcrossAreasNeedsTheAreaRight) {
    settings().option_flags &= ~RIGHT_AREA;
    term_.capture_at_key(3);  // the Enter that ends the complaint
    edit(
        "ma\r\r"
        "q");  // A is refused; Enter then moves within the area
    EXPECT_NE(term_.captured_row(23).find("Sorry, you're not authorized"), std::string::npos);
    EXPECT_TRUE(exists("FOO.ZIP"));
    EXPECT_EQ(other_files_bbs(), "OLD.ZIP      Old\n");
}

TEST_F(CopyMove, ChoosingTheOwnAreaOrEscapeDoesNothing) {
    edit(
        "ma\r1\r"
        "ca\x1b"
        "\x1b");
    EXPECT_TRUE(exists("FOO.ZIP"));
    EXPECT_EQ(session.editor.mode, 0);
    EXPECT_EQ(other_files_bbs(), "OLD.ZIP      Old\n");
}

TEST_F(CopyMove, StatusBarSpellsTheChoiceOut) {
    term_.capture_at_key(4);
    edit("mta\x1b\x1b");
    EXPECT_NE(term_.captured_row(0).find(" MOVE TAGGED TO AREA"), std::string::npos);
    EXPECT_NE(term_.captured_row(18).find("F)ind/Locate     A)cross Areas"), std::string::npos);
}

TEST_F(CopyMove, WithinTheAreaMovesAndCopiesLines) {
    // BAR moved from directly above the current line (the comment): the two swap.
    edit(
        "+"
        "m"
        "+"
        "\r"
        "q");
    EXPECT_EQ(files_bbs_on_disk(),
              "FOO.ZIP      Foo\n  a comment\nBAR.ZIP      Bar\nGONE.ZIP     Gone\n");
    // Two tagged lines copied: both copies, in order, above the current line (GONE).
    edit(
        "tt"
        "+"
        "ct\r"
        "q");
    EXPECT_EQ(files_bbs_on_disk(),
              "FOO.ZIP      Foo\n  a comment\nBAR.ZIP      Bar\nFOO.ZIP      Foo\n"
              "  a comment\nGONE.ZIP     Gone\n");
    // A line from below becomes the current line; the tags went with the copies' sources.
    edit(
        "+++"
        "m"
        "-"
        "\r"
        "q");
    EXPECT_EQ(files_bbs_on_disk(),
              "FOO.ZIP      Foo\n  a comment\nFOO.ZIP      Foo\nBAR.ZIP      Bar\n"
              "  a comment\nGONE.ZIP     Gone\n");
}

TEST_F(CopyMove, WithTheFilesDatabaseTheDestinationGetsARecord) {
    static std::vector<std::string> added;
    added.clear();
    session.database.add_line = [](Area& area, const ListingLine& line) {
        added.push_back(std::to_string(area.number) + ":" + line.name);
        return true;
    };
    term_.type(
        "ca\r2\r"
        "\x1b");
    ASSERT_EQ(load(), 1);
    settings().bbs_kind = BBS_KIND_170;
    edit_area(session);
    EXPECT_EQ(added, std::vector<std::string>{"2:FOO.ZIP"});
    EXPECT_EQ(other_files_bbs(), "OLD.ZIP      Old\n");
    EXPECT_EQ(read_bytes(other("FOO.ZIP")), "foo bytes");
}

// Where the tagged lines land when each is moved (or copied) on its own in listing order:
// a moved line goes before the line at `current`, one directly above it goes below it and
// the line after it becomes the one to go before; copies go before the current line.
struct Outcome {
    std::string order;  // the lines' numbers, top to bottom
    int current;
};
Outcome one_at_a_time(int n, unsigned tags, int current, bool move) {
    std::vector<int> v;
    std::vector<bool> tagged;
    for (int i = 0; i < n; ++i) {
        v.push_back(i);
        tagged.push_back(((tags >> i) & 1) != 0);
    }
    for (int i = 0; i < static_cast<int>(v.size());) {
        const int id = v[static_cast<std::size_t>(i)];
        if (id >= n || !tagged[static_cast<std::size_t>(id)]) {
            ++i;
            continue;
        }
        tagged[static_cast<std::size_t>(id)] = false;
        if (!move) {
            v.insert(v.begin() + std::clamp(current, 0, static_cast<int>(v.size())), id + 10);
            ++current;
            ++i;
            continue;
        }
        if (i != current) {
            if (i == current - 1) ++current;
            if (current <= n) {
                const bool before = current < n;
                v.erase(v.begin() + i);
                const int at = before ? (i < current ? current - 1 : current) : n - 1;
                v.insert(v.begin() + at, id);
            }
        }
        if (current < i) ++current;
    }
    std::string order;
    for (int id : v)
        order += std::to_string(id) + " ";
    return {order, current};
}

TEST_F(CopyMove, TaggedLinesLandWhereMovingOrCopyingEachInTurnPutsThem) {
    // Every choice of tagged lines and current line on listings of up to six lines.
    for (bool move : {true, false}) {
        for (int n = 1; n <= 6; ++n) {
            for (unsigned tags = 1; tags < (1u << n); ++tags) {
                for (int current = 0; current <= n; ++current) {
                    const Outcome want = one_at_a_time(n, tags, current, move);
                    session.listing.clear();
                    std::vector<const ListingLine*> originals;
                    for (int i = 0; i < n; ++i) {
                        ListingLine& line = session.listing.append_line();
                        line.flags = LINE_COMMENT | (((tags >> i) & 1) ? LINE_TAGGED : 0);
                        line.description = std::to_string(i);
                        originals.push_back(&line);
                    }
                    session.editor.current = current;
                    session.editor.row = 1;
                    term_.type("t\r");
                    move ? move_command(session) : copy_command(session);
                    std::string order;
                    for (int i = 0; i < session.listing.count(); ++i) {
                        const ListingLine& line = session.listing.line_at(i);
                        EXPECT_FALSE(line.has(LINE_TAGGED));
                        // A copy counts as its source's number + 10.
                        const bool copy =
                            std::find(originals.begin(), originals.end(), &line) == originals.end();
                        order +=
                            std::to_string(std::stoi(line.description.str()) + (copy ? 10 : 0)) +
                            " ";
                    }
                    const std::string where = (move ? "move n=" : "copy n=") + std::to_string(n) +
                                              " tags=" + std::to_string(tags) +
                                              " current=" + std::to_string(current);
                    EXPECT_EQ(order, want.order) << where;
                    if (want.current < session.listing.count()) {
                        EXPECT_EQ(session.editor.current, want.current) << where;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tk::test
