// The read-only check of the files database: silent on a sound sample of either BBS family,
// one finding of each kind for each sort of damage, and every file left as it was, bytes
// and times. Then the rebuilding of the name index from the data file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "btree/cbtree.h"
#include "database/database_check.h"
#include "database/database_fixture.h"
#include "database/file_record.h"
#include "database/reindex.h"
#include "host/clock.h"
#include "host/files/folder_lock.h"
#include "test_support/btree_checker.h"
#include "test_support/child_run.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using DatabaseCheck = DatabaseFixture;

// The sample's area index holds four 18-byte entries, for areas 1, 2, 3 and 10 in that order, so
// area 10 is entry 3. Passing any other count to the check is itself a finding.
constexpr int SAMPLE_AREAS = 4;
const std::string BBS = "C:\\";

// Equality is defaulted over all three fields, so a file rewritten with the same bytes still
// counts as changed: the rewrite moves its times.
struct Stored {
    std::string bytes;
    long long mtime_ns, ctime_ns;
    bool operator==(const Stored&) const = default;
};

// Every file below the folder with its bytes, modification time and status change time (a
// new name, mode or owner moves the latter).
std::map<std::string, Stored> snapshot(const std::string& root) {
    std::map<std::string, Stored> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        struct stat st;
        EXPECT_EQ(::stat(e.path().c_str(), &st), 0);
        std::string bytes;
        if (FILE* f = std::fopen(e.path().c_str(), "rb")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                bytes.append(buf, n);
            std::fclose(f);
        }
        // Folds both parts of a time into one count of nanoseconds, so 2 s and 5 ns become
        // 2000000005 and two writes within one second still differ.
        auto ns = [](const timespec& t) {
            return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
        };
        out[fs::relative(e.path(), root).string()] = {bytes, ns(st.st_mtim), ns(st.st_ctim)};
    }
    return out;
}

// A record together with the offset of its first byte, which is the value that links, area starts
// and index entries store.
struct Located {
    long offset;
    db::FileRecord record;
};

// The records of a data file in file order.
std::vector<Located> records_of(const std::string& data) {
    std::vector<Located> out;
    db::MemorySource source(data);
    db::FileRecord r;
    // read_record sets next to the offset just after the record. The loop ends at the first result
    // other than ok, so the end of the data and a damaged record both stop it, and records behind
    // a damaged one are not listed.
    for (long at = 0, next = 0; db::read_record(source, at, r, next) == db::ReadResult::ok;
         at = next)
        out.push_back({at, r});
    return out;
}

// Overwrites width bytes in place, lowest byte first: the value 0x0123 with width 2 stores 0x23 at
// `at` and 0x01 after it. The string must already reach at + width, since nothing is appended.
void put(std::string& b, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One line of text for each finding. An empty result means no findings, which is what the tests
// compare with "".
std::string kinds(const db::DatabaseCheck& c) {
    std::string s;
    for (const auto& f : c.findings)
        s += f.kind + " [" + f.details + "]\n";
    return s;
}

// Finds places in the sample and damages them. Offsets are worked out from the data file as it is
// at the time of the call, so a case must look them up before its edit breaks the records that the
// lookup walks over. The folder is held by reference and has to outlive this object.
class Sample {
  public:
    explicit Sample(ScratchDir& dir) : dir_(dir) {}
    std::string root() const { return dir_.path(); }
    std::string data() const { return dir_.read("filesbbs.dat"); }
    long at(const std::string& name) const {
        for (const Located& l : records_of(data()))
            if (l.record.name == name) return l.offset;
        // The failure is recorded but the caller carries on with offset 0, so what it reports
        // afterwards may be a consequence of this one.
        ADD_FAILURE() << name;
        return 0;
    }
    // The offset of the n-th record of an area in file order.
    long nth(int area, std::size_t n) const {
        std::size_t i = 0;
        for (const Located& l : records_of(data()))
            if (l.record.area == area && i++ == n) return l.offset;
        ADD_FAILURE() << area << " " << n;
        return 0;
    }
    // The bytes of the record at an offset.
    std::string bytes_at(long at) const {
        const std::string d = data();
        db::MemorySource source(d);
        db::FileRecord r;
        long next = 0;
        EXPECT_EQ(db::read_record(source, at, r, next), db::ReadResult::ok);
        // The record's length is next - at, so its variable-length texts are included and the
        // slice can serve as the contents of a HOLD file.
        return d.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(next - at));
    }
    // Rewrites the whole file with what the callback leaves in the string. Cases also use it to
    // create files the sample lacks, such as FA00003.TMP, with the callback setting the contents.
    void edit(const std::string& name, const std::function<void(std::string&)>& change) const {
        std::string bytes = dir_.read(name);
        change(bytes);
        dir_.write(name, bytes);
    }
    // Offsets of the first leaf's entries (the sample's index is one leaf).
    std::size_t leaf_slot(const std::string& key) const {
        const std::string ndx = dir_.read("filesbbs.ndx");
        const IndexCheck tree = check_index_bytes(ndx, cb_default_compare);
        // The slot arithmetic below holds for a single leaf only. A sample large enough to split
        // the index would make this fail.
        EXPECT_EQ(tree.depth, 1);
        // Block numbers count units of 512 bytes. Slots start 16 bytes into the block and take 8
        // bytes apiece, in key order: in block 1 the third entry (i = 2) is at 512 + 16 + 16 =
        // 544. A slot's first two bytes locate its key within the block, and the four bytes at
        // slot + 4 are the record's offset.
        const std::size_t root = 512 * static_cast<std::size_t>(tree.levels[0][0].block);
        for (std::size_t i = 0; i < tree.pairs.size(); ++i)
            if (tree.pairs[i].key == key) return root + 16 + 8 * i;
        ADD_FAILURE() << key;
        return 0;
    }

  private:
    ScratchDir& dir_;
};

TEST_F(DatabaseCheck, ASoundSampleOfEitherFamilyHasNoFindingAndIsLeftAsItWas) {
    for (const char* version : {"1.20", "1.70"}) {
        // A fresh folder for each family, so no file of the first sample can affect the check of
        // the second.
        ScratchDir root;
        ScopedEnv drive("TARN_KEL_DRIVES", "C=" + root.path());
        sample::write_sample_bbs(root.path(), sample::standard_sample(version));
        const auto before = snapshot(root.path());
        const db::DatabaseCheck check = db::check_files_database(BBS, 0, SAMPLE_AREAS);
        EXPECT_TRUE(check.readable) << version;
        EXPECT_EQ(kinds(check), "") << version;
        EXPECT_TRUE(snapshot(root.path()) == before) << version;
        // The same sample with area 2 named in place of 0 must be silent as well.
        EXPECT_EQ(kinds(db::check_files_database(BBS, 2, SAMPLE_AREAS)), "") << version;
    }
}

TEST_F(DatabaseCheck, EachSortOfDamageIsReportedWhereItIsAndNothingIsWritten) {
    // Goes into the name of a leftover temporary file further down, where the process that made it
    // must no longer be running.
    const std::string gone = ended_process_id();
    // The finding a case must produce. Area 0 accepts any area and an empty name is not compared.
    // An offset of -1 is matched literally, for findings that have no position in a file.
    struct Expect {
        std::string kind;
        int area;
        std::string name;
        std::string file;
        long offset;  // -2: any
    };
    // The damage is done to a fresh sample and returns the finding to expect, since the offsets
    // are known only once that sample exists.
    struct Case {
        const char* what;
        std::function<Expect(Sample&)> damage;
        int sysfile_areas = SAMPLE_AREAS;
        bool readable = true;
    };
    // Offsets used below: an area index entry is 18 bytes, with the area's first record at + 8 and
    // its new-files offset at + 12. A data record has its area number at + 0, its name at + 2 and
    // its link at + 40.
    const Case cases[] = {
        {"area 2 sent to area 1's records",
         [](Sample& s) {
             const long first1 = s.nth(1, 0);
             // Area 2 is entry 1, so its start is at 18 + 8 = 26. The finding carries the wrong
             // target, not the place in the area index.
             s.edit("filesbbs.adx", [&](std::string& b) { put(b, 18 + 8, first1, 4); });
             return Expect{"area-start-wrong", 2, "", "filesbbs.dat", first1};
         }},
        {"the last area sent past the end",
         [](Sample& s) {
             const long past = static_cast<long>(s.data().size()) + 1000;
             s.edit("filesbbs.adx", [&](std::string& b) { put(b, 3 * 18 + 8, past, 4); });
             return Expect{"area-outside-data", 10, "", "filesbbs.dat", past};
         }},
        {"a link past the end of the data file",
         [](Sample& s) {
             const long first2 = s.nth(2, 0);
             // The file size is the smallest offset that is already outside, one past the last
             // byte. The finding is placed at the record holding the link, not at its target.
             const auto size = static_cast<std::uint32_t>(s.data().size());
             s.edit("filesbbs.dat", [&](std::string& b) { put(b, first2 + 40, size, 4); });
             return Expect{"link-outside-data", 2, "", "filesbbs.dat", first2};
         }},
        {"a chain that loops",
         [](Sample& s) {
             const long arj = s.at("ARJ241.EXE");
             // The record links to itself, the shortest loop there is: following links alone would
             // never reach an end.
             s.edit("filesbbs.dat", [&](std::string& b) { put(b, arj + 40, arj, 4); });
             return Expect{"chain-loop", 2, "", "filesbbs.dat", arj};
         }},
        {"a chained record of another area",
         [](Sample& s) {
             const long arj = s.at("ARJ241.EXE");
             // The record stays on area 2's chain while its own number says 3, and it is reported
             // under area 2, whose chain led to it.
             s.edit("filesbbs.dat", [&](std::string& b) { put(b, arj, 3, 2); });
             return Expect{"chain-record-wrong-area", 2, "ARJ241.EXE", "filesbbs.dat", arj};
         }},
        {"a record reached from two areas",
         [](Sample& s) {
             const long arj = s.at("ARJ241.EXE"), first3 = s.nth(3, 0);
             // ARJ241.EXE is still on area 2's chain, so the new link gives it a second owner. The
             // finding names area 3, whose link was changed.
             s.edit("filesbbs.dat", [&](std::string& b) { put(b, first3 + 40, arj, 4); });
             return Expect{"record-shared", 3, "ARJ241.EXE", "filesbbs.dat", arj};
         }},
        {"a second link in an area's records",
         [](Sample& s) {
             const long arj = s.at("ARJ241.EXE"), second2 = s.nth(2, 1);
             // This link sits in the area's second record, while the case with a link past the end
             // uses the first. The finding is about the link being ignored, so it is placed at the
             // record that carries it.
             s.edit("filesbbs.dat", [&](std::string& b) { put(b, second2 + 40, arj, 4); });
             return Expect{"link-ignored", 2, "", "filesbbs.dat", second2};
         }},
        {"a record cut short by the end of the file",
         [](Sample& s) {
             const long arj = s.at("ARJ241.EXE");
             // ARJ241.EXE is the last record in the file. Losing 5 bytes cuts its end but leaves
             // its head whole, so the finding can still give its name.
             s.edit("filesbbs.dat", [&](std::string& b) { b.resize(b.size() - 5); });
             return Expect{"record-unreadable", 2, "ARJ241.EXE", "filesbbs.dat", arj};
         }},
        {"a new-files offset that names another record",
         [](Sample& s) {
             const long first1 = s.nth(1, 0);
             s.edit("filesbbs.adx", [&](std::string& b) { put(b, 12, first1, 4); });
             return Expect{"area-new-files-wrong", 1, "", "filesbbs.dat", first1};
         }},
        {"a record renamed under its index entry",
         [](Sample& s) {
             const long readme = s.at("README.TXT");
             // Both names have ten characters, so no offset moves and the lengths still fit. The
             // index keeps its entry for the old name and has none for the new one.
             s.edit("filesbbs.dat",
                    [&](std::string& b) { b.replace(readme + 2, 10, "README.DOC"); });
             return Expect{"index-entry-missing", 1, "README.DOC", "filesbbs.dat", readme};
         }},
        {"an index entry pointing at another record",
         [](Sample& s) {
             const std::size_t slot = s.leaf_slot("TARNKEL.ZIP");
             const long readme = s.at("README.TXT");
             // Replaces the entry's record offset and leaves its key alone, so TARNKEL.ZIP leads
             // to README.TXT. The expected 512 is where the leaf block starts in the index file.
             s.edit("filesbbs.ndx", [&](std::string& b) { put(b, slot + 4, readme, 4); });
             return Expect{"index-entry-wrong-name", 1, "TARNKEL.ZIP", "filesbbs.ndx", 512};
         }},
        {"an index entry pointing outside the data file",
         [](Sample& s) {
             const std::size_t slot = s.leaf_slot("TARNKEL.ZIP");
             s.edit("filesbbs.ndx", [&](std::string& b) { put(b, slot + 4, 0x7FFFFF, 4); });
             return Expect{"index-entry-outside", 0, "TARNKEL.ZIP", "filesbbs.ndx", 512};
         }},
        {"index keys out of order",
         [](Sample& s) {
             const std::size_t slot = s.leaf_slot("TARNKEL.ZIP");
             s.edit("filesbbs.ndx", [&](std::string& b) {
                 // The slot's first two bytes give the key's position from the start of the block,
                 // low byte first. Without the unsigned casts a byte of 0x80 or more would turn
                 // negative and spoil the sum.
                 const std::size_t key = 512 + (static_cast<unsigned char>(b[slot]) |
                                                (static_cast<unsigned char>(b[slot + 1]) << 8));
                 // '0' is 0x30 and sorts below the letters, so this key drops below the one before
                 // it while the slots keep their order.
                 b[key] = '0';
             });
             return Expect{"index-key-order", 0, "", "filesbbs.ndx", 512};
         }},
        {"an index control record that fails its parity",
         [](Sample& s) {
             // One flipped bit is enough to change a parity. The control record is at the start of
             // the file, hence offset 0 in the finding.
             s.edit("filesbbs.ndx", [](std::string& b) { b[24] = static_cast<char>(b[24] ^ 1); });
             return Expect{"index-control-parity", 0, "", "filesbbs.ndx", 0};
         }},
        {"no name index",
         [](Sample& s) {
             // Unlike a missing data file or area index, a missing name index leaves the database
             // readable.
             fs::remove(s.root() + "/filesbbs.ndx");
             return Expect{"index-missing", 0, "", "filesbbs.ndx", -1};
         }},
        {"an area index of another number of areas",
         [](Sample&) {
             // Nothing on disk is touched: the mismatch comes from the 5 passed as the number of
             // areas against the four entries in the index.
             return Expect{"area-index-count", 0, "", "filesbbs.adx", -1};
         },
         5},
        {"no data file",
         [](Sample& s) {
             fs::remove(s.root() + "/filesbbs.dat");
             return Expect{"database-missing", 0, "", "filesbbs.dat", -1};
         },
         SAMPLE_AREAS, false},
        {"no area index",
         [](Sample& s) {
             fs::remove(s.root() + "/filesbbs.adx");
             return Expect{"area-index-missing", 0, "", "filesbbs.adx", -1};
         },
         SAMPLE_AREAS, false},
        {"a HOLD file",
         [](Sample& s) {
             // The contents are a sound record of the right area, so the finding is for the
             // presence of a HOLD file, not for damage in it.
             s.edit("FA00003.TMP", [&](std::string& b) { b = s.bytes_at(s.nth(3, 0)); });
             return Expect{"hold-file", 3, "", "FA00003.TMP", -1};
         }},
        {"a HOLD file of an area the area index lacks",
         [](Sample& s) {
             s.edit("FA00099.TMP", [](std::string&) {});
             return Expect{"hold-file-unknown-area", 99, "", "FA00099.TMP", -1};
         }},
        {"a HOLD file holding another area's record",
         [](Sample& s) {
             // Offset 0 is the position inside the HOLD file, whose first record belongs to area
             // 2.
             s.edit("FA00003.TMP", [&](std::string& b) { b = s.bytes_at(s.nth(2, 0)); });
             return Expect{"hold-record-wrong-area", 3, "", "FA00003.TMP", 0};
         }},
        {"the remains of a re-index",
         [](Sample& s) {
             s.edit("filesbbs.da$", [](std::string& b) { b = "part"; });
             return Expect{"leftover-new-set", 0, "", "", -1};
         }},
        {"an install cut short",
         [](Sample& s) {
             s.edit(".filesbbs.new", [](std::string& b) { b = "tarn-kel install\n"; });
             return Expect{"install-marker", 0, "", "", -1};
         }},
        {"a name index changed in place by a run that ended",
         [](Sample& s) {
             s.edit(".filesbbs.ndx.changing", [](std::string& b) { b = "x"; });
             return Expect{"index-changing-marker", 0, "", "", -1};
         }},
        {"a name index whose rebuilding was cut short",
         [](Sample& s) {
             s.edit(".filesbbs.ndx.new", [](std::string& b) { b = "x"; });
             return Expect{"leftover-rebuilt-index", 0, "", "", -1};
         }},
        {"a temporary file of an ended run",
         [&gone](Sample& s) {
             s.edit(".FA00003.TMP.tk" + gone + "-0", [](std::string& b) { b = "part"; });
             return Expect{"leftover-temporary", 0, "", "", -1};
         }},
    };
    for (const Case& c : cases) {
        ScratchDir root;
        ScopedEnv drive("TARN_KEL_DRIVES", "C=" + root.path());
        sample::write_sample_bbs(root.path(), sample::standard_sample("1.20"));
        Sample s(root);
        const Expect want = c.damage(s);
        // Taken after the damage, so the comparison also fails if the check repairs or clears away
        // what it finds.
        const auto before = snapshot(root.path());
        // Optional so that the result can be filled in while the clock is set ahead and examined
        // after the clock is back.
        std::optional<db::DatabaseCheck> check;
        {
            // Temporaries count as left over when they are some minutes old.
            host::ScopedClock later(status_change_time(root.path()) + 10 * 60);
            check = db::check_files_database(BBS, 0, c.sysfile_areas);
        }
        EXPECT_EQ(check->readable, c.readable) << c.what;
        EXPECT_TRUE(snapshot(root.path()) == before) << c.what;
        const db::DatabaseFinding* hit = nullptr;
        // Other findings are allowed beside the wanted one, because one damaged byte can upset
        // several rules. Without a break, the last match is kept.
        for (const auto& f : check->findings)
            if (f.kind == want.kind && (want.area == 0 || f.area == want.area) &&
                (want.offset == -2 || f.offset == want.offset))
                hit = &f;
        // Must be an ASSERT, as the lines below dereference hit. A miss therefore ends the test
        // and the remaining cases are not run.
        ASSERT_NE(hit, nullptr) << c.what << ":\n" << kinds(*check);
        EXPECT_EQ(hit->file, want.file) << c.what;
        if (!want.name.empty()) {
            EXPECT_EQ(hit->name, want.name) << c.what;
            EXPECT_THAT(hit->details, HasSubstr(want.name)) << c.what;
        }
        if (!want.file.empty()) {
            EXPECT_THAT(hit->details, HasSubstr(want.file)) << c.what;
        }
        // The space before and the colon after the number make the match exact: " at 512: " is not
        // found in " at 5120: ".
        if (want.offset >= 0) {
            EXPECT_THAT(hit->details, HasSubstr(" at " + std::to_string(want.offset) + ": "))
                << c.what;
        }
    }
}

// Compares indexes by their entries, since trees built in a different order can hold the same
// pairs in different bytes. A tree that is not well formed fails here.
std::vector<IndexPair> index_pairs(const std::string& bytes) {
    const IndexCheck tree = check_index_bytes(bytes, cb_default_compare);
    EXPECT_TRUE(tree.ok()) << tree.report();
    return tree.pairs;
}

using RebuildIndex = DatabaseFixture;

TEST_F(RebuildIndex, TheRebuiltIndexIsTheOneTheReindexMakesAndTheOldOneIsKept) {
    // On the sample as it is (records added since its last re-index on chains): the same
    // pairs as the index the BBS keeps.
    const std::string original = file("filesbbs.ndx");
    std::string error;
    ASSERT_TRUE(db::rebuild_index_offline(BBS, error)) << error;
    EXPECT_EQ(index_pairs(file("filesbbs.ndx")), index_pairs(original));
    EXPECT_EQ(file("filesbbs.onx"), original);

    // After a re-index: byte for byte the index it made, over a damaged one.
    start();
    // Makes area 3 held, so the re-index that follows has records to fold in.
    ASSERT_TRUE(db::save_area_records(area(3), records(3)));
    db::reindex();
    const std::string reindexed = file("filesbbs.ndx");
    db::reset_files_database();
    // Keeps one whole 512-byte block and 188 bytes of the next, so the tree is cut inside a block.
    const std::string damaged = reindexed.substr(0, 700);
    dir.write("filesbbs.ndx", damaged);
    // This marker does not stop a rebuild, unlike the two unfinished states in the next test. The
    // rebuild has to remove it, because the index it warns about is replaced.
    dir.write(".filesbbs.ndx.changing", "name index being changed\n");
    ASSERT_TRUE(db::rebuild_index_offline(BBS, error)) << error;
    EXPECT_EQ(file("filesbbs.ndx"), reindexed);
    // filesbbs.onx already held the index from the first half of the test, so the kept copy is the
    // latest one replaced.
    EXPECT_EQ(file("filesbbs.onx"), damaged);
    for (const char* gone : {"filesbbs.nd$", ".filesbbs.new", ".filesbbs.ndx.changing"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_EQ(kinds(db::check_files_database(BBS, 0, SAMPLE_AREAS)), "");
}

TEST_F(RebuildIndex, NothingIsWrittenWhenTheDataCannotBeReadOrAnUpdateIsUnfinished) {
    // The last field is a part of the message that must appear, so that each refusal is known to
    // be for its own reason.
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* error;
    } cases[] = {
        {"a record cut short",
         [&] {
             // The message must give the position in the data file, 1548 for this sample. A change
             // to the sample's records would move that number.
             std::string data = file("filesbbs.dat");
             dir.write("filesbbs.dat", data.substr(0, data.size() - 5));
         },
         "filesbbs.dat at 1548"},
        {"the new set of a re-index cut short", [&] { dir.write("filesbbs.da$", "part"); },
         "unfinished (filesbbs.da$)"},
        {"an install cut short", [&] { dir.write(".filesbbs.new", "tarn-kel install\n"); },
         "unfinished (.filesbbs.new)"},
    };
    for (const Case& c : cases) {
        // The cases share one folder. The sample is written afresh and the extra files are
        // removed, or the filesbbs.da$ of the second case would still be there to cause the
        // refusal in the third.
        sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
        for (const char* name : {"filesbbs.da$", ".filesbbs.new"})
            fs::remove(dir.path() + "/" + name);
        c.damage();
        const auto before = snapshot(dir.path());
        std::string error;
        EXPECT_FALSE(db::rebuild_index_offline(BBS, error)) << c.what;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.what;
        EXPECT_TRUE(snapshot(dir.path()) == before) << c.what;
    }
}

TEST_F(RebuildIndex, IsRefusedWhileAnotherRunHoldsTheDatabase) {
    // Gives up any folder lock this process holds before the fork, so that the child can take it
    // without waiting.
    host::release_folder_locks();
    // The child reports on ready once it has tried for the lock, then blocks on go. The parent
    // therefore tests the refusal while the lock is certainly held, with no sleeping or guessing
    // at times.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const char got = host::lock_folder(BBS, 0) == host::FolderLock::taken ? '1' : '0';
        (void)!::write(ready[1], &got, 1);
        char c;
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char got = 0;
    // The parent has closed its own write end, so a child that dies before reporting gives end of
    // file here and not an endless wait.
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ASSERT_EQ(got, '1');
    // With no waiting time the refusal comes at once. It stays in force for the last rebuild too,
    // which must find the lock free straight away.
    ScopedEnv no_wait("TARN_KEL_LOCK_WAIT", "0");
    const auto before = snapshot(dir.path());
    std::string error;
    EXPECT_FALSE(db::rebuild_index_offline(BBS, error));
    EXPECT_THAT(error, HasSubstr("in use by another run"));
    EXPECT_TRUE(snapshot(dir.path()) == before);
    (void)!::write(go[1], "x", 1);
    // Waiting for the child to end matters for the next step: its lock must be gone before the
    // rebuild is tried again.
    EXPECT_EQ(wait_child(holder), 0);
    ::close(ready[0]);
    ::close(go[1]);
    ASSERT_TRUE(db::rebuild_index_offline(BBS, error)) << error;
}

// At namespace scope because the step hook and the function given to run_child capture nothing. It
// is set before the child starts, and -1 matches no step.
int kill_at_step = -1;

// A kill at any step of putting the rebuilt index in place leaves the old index or the new
// one, whole; the next start finishes what was begun.
TEST_F(RebuildIndex, AKillAtAnyStepLeavesAWholeIndex) {
    std::string rebuilt;
    {
        std::string error;
        ASSERT_TRUE(db::rebuild_index_offline(BBS, error)) << error;
        // Every round starts from the same sample, so this one complete rebuild serves as the
        // reference for all steps.
        rebuilt = file("filesbbs.ndx");
    }
    for (int step = 0; step <= 4; ++step) {
        sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
        // Removes the old index kept by the round before, so that each round begins without a kept
        // copy.
        fs::remove(dir.path() + "/filesbbs.onx");
        const std::string original = file("filesbbs.ndx");
        kill_at_step = step;
        ChildResult r = run_child([] {
            db::files_database().install_step_hook = [](int at) {
                if (at == kill_at_step) ::_exit(9);
            };
            std::string error;
            (void)db::rebuild_index_offline(BBS, error);
            ::_exit(0);
        });
        ASSERT_TRUE(WIFEXITED(r.status)) << step;
        // Status 9 proves that the hook reached this step. A 0 would mean the rebuild ran to its
        // end without it, and the round would have tested nothing.
        EXPECT_EQ(WEXITSTATUS(r.status), 9) << step << r.err;
        const std::string now = file("filesbbs.ndx");
        EXPECT_TRUE(now == original || now == rebuilt) << step;
        // Stands for the next run of the program, which completes an install that was begun. The
        // exact check of the index comes after it, while the one above accepts either index.
        start();
        db::reset_files_database();
        // A kill at step 0 comes before the new index is committed, so the old one remains. From
        // step 1 on the next start must end with the rebuilt one.
        EXPECT_EQ(file("filesbbs.ndx"), step == 0 ? original : rebuilt) << step;
        // No finding also means that no marker or half-made index is left behind, since those are
        // reported too.
        EXPECT_EQ(kinds(db::check_files_database(BBS, 0, SAMPLE_AREAS)), "") << step;
    }
}

}  // namespace
}  // namespace tk::test
