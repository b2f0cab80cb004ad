/*
 * Checks a files database without changing it and gathers what it finds as a list of findings. The
 * folder is scanned for leftovers first; then the data file is opened and the area index loaded,
 * and each wanted area's records are walked. The walk notes the records it reaches, and the name
 * index is compared with those notes in both directions, so it has to come after the walk. HOLD
 * files are read last, on their own. A missing or unreadable data file or area index cuts the run
 * short and marks the result as not readable.
 */
#include "database/database_check.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "btree/cbtree.h"
#include "btree/tree_check.h"
#include "database/area_index.h"
#include "database/database_walk.h"
#include "database/file_record.h"
#include "database/files_database.h"
#include "database/install.h"
#include "host/files/file_io.h"
#include "host/files/folder_names.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"

namespace tk::db {

namespace {

constexpr const char* DATA_FILE = "filesbbs.dat";
constexpr const char* AREA_FILE = "filesbbs.adx";
constexpr const char* INDEX_FILE = "filesbbs.ndx";

// What a check finds about a database's folder: the names that matter, as they are on disk.
struct FolderScan {
    std::vector<std::pair<std::string, int>> hold_files;  // name, area
    std::vector<std::string> new_set;                     // "da$", "ad$", "nd$" files
    bool install_marker = false;
    bool index_changing = false;
    bool rebuilt_index = false;
    std::vector<std::string> temporaries;
};

// Folds only the letters A to Z, whatever the locale: "FILESBBS.DA$" equals "filesbbs.da$", while
// bytes outside that range must match exactly.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A folder that cannot be read gives an empty scan, so no leftovers or HOLD files are reported for
// it; the data file check that follows has to show the trouble.
FolderScan scan_folder(const std::string& directory) {
    FolderScan scan;
    const auto host_dir = host::host_path(directory.empty() ? "." : directory);
    host::FolderNames folder;
    if (!host_dir || !folder.read(*host_dir)) return scan;
    // The new-set names match in either case, the marker names only exactly as spelled. What is
    // left counts as a HOLD file when hold_file_area() gives an area number of 0 or more.
    for (const host::FolderName& entry : folder.names()) {
        const std::string& name = entry.name;
        if (same_name(name, "filesbbs.da$") || same_name(name, "filesbbs.ad$") ||
            same_name(name, "filesbbs.nd$"))
            scan.new_set.push_back(name);
        else if (name == INSTALL_MARKER_NAME)
            scan.install_marker = true;
        else if (name == INDEX_CHANGING_MARKER_NAME)
            scan.index_changing = true;
        else if (name == REBUILT_INDEX_FILE_NAME)
            scan.rebuilt_index = true;
        else if (name[0] != '.' && hold_file_area(name) >= 0)
            scan.hold_files.emplace_back(name, hold_file_area(name));
    }
    // The predicate accepts every name, so the age limit and the search's own rules alone decide
    // what is listed.
    scan.temporaries = host::find_stale_temporaries(
        folder, [](std::string_view) { return true; }, host::LEFTOVER_AGE_SECONDS);
    return scan;
}

// Good for one run(): the findings are moved out at its end, and the notes on reached records are
// not reset.
class Checker {
  public:
    Checker(const std::string& directory, int only_area, int sysfile_areas)
        : dir_(with_separator(directory)), only_(only_area), sysfile_areas_(sysfile_areas) {}
    // The descriptor belongs to the checker, not to the FileSource that reads through it, and is
    // closed here on every way out of run().
    ~Checker() {
        if (data_fd_ >= 0) (void)host::raw_close(data_fd_);  // opened for reading
    }
    DatabaseCheck run();

  private:
    // Puts the place in front of the text: file "filesbbs.ndx", offset 3072 and text "x" give
    // "filesbbs.ndx at 3072: x". An offset of -1 leaves out the " at" part, and a null file with
    // it gives the bare text.
    void find(const char* kind, int area, std::string_view name, const char* file, long offset,
              const std::string& what) {
        std::string details = file ? std::string(file) : std::string();
        if (offset >= 0) details += " at " + std::to_string(offset);
        if (!details.empty()) details += ": ";
        details += what;
        out_.findings.push_back(
            {kind, area, shown_text(name), file ? file : "", offset, std::move(details)});
    }
    // 0 stands for every area, so area 0 cannot be checked alone.
    bool wanted(int area) const { return only_ == 0 || area == only_; }
    void leftovers(const FolderScan& scan);
    bool open_data();
    bool load_area_index();
    void walk_areas();
    void check_name_index();
    void check_hold_files(const FolderScan& scan);

    std::string dir_;
    int only_;
    int sysfile_areas_;
    DatabaseCheck out_;
    int data_fd_ = -1;
    std::unique_ptr<FileSource> data_;
    // End of the data file in bytes; offsets at or past it cannot hold a record.
    long length_ = 0;
    AreaIndexTable areas_;
    // Filled by walk_areas(), then marked and swept by check_name_index().
    ReachedRecords reached_;
};

// The install marker decides how the new-set files are described: with it the next run completes
// them, without it they are thrown away. These findings carry area 0 and are reported even when a
// single area is checked.
void Checker::leftovers(const FolderScan& scan) {
    for (const std::string& name : scan.new_set)
        find("leftover-new-set", 0, {}, nullptr, -1,
             name + (scan.install_marker
                         ? " belongs to an install of a re-indexed database that was cut short; "
                           "the next run finishes it"
                         : " is what remains of a re-index that was cut short; the next run "
                           "deletes it"));
    if (scan.install_marker)
        find("install-marker", 0, {}, nullptr, -1,
             std::string(INSTALL_MARKER_NAME) +
                 ": an install of a re-indexed database was cut short; the next run finishes it");
    if (scan.index_changing)
        find("index-changing-marker", 0, {}, nullptr, -1,
             std::string(INDEX_CHANGING_MARKER_NAME) +
                 ": a run ended while it changed the name index; the next run rebuilds it");
    if (scan.rebuilt_index)
        find("leftover-rebuilt-index", 0, {}, nullptr, -1,
             std::string(REBUILT_INDEX_FILE_NAME) +
                 " is a name index whose rebuilding was cut short");
    for (const std::string& name : scan.temporaries)
        find("leftover-temporary", 0, {}, nullptr, -1,
             shown_text(name) + " is a temporary file of a run that has ended");
}

bool Checker::open_data() {
    const std::string path = dir_ + DATA_FILE;
    if (!host::dos_exists(path)) {
        find("database-missing", 0, {}, DATA_FILE, -1, "the data file is not there");
        return false;
    }
    data_fd_ = host::raw_open(path.c_str(), host::RAW_READ);
    // A failed open is turned into length -1, so one test covers both failures.
    length_ = data_fd_ >= 0 ? host::raw_length(data_fd_) : -1;
    if (length_ < 0) {
        find("database-unreadable", 0, {}, DATA_FILE, -1, "the data file cannot be read");
        return false;
    }
    data_ = std::make_unique<FileSource>(data_fd_);
    return true;
}

bool Checker::load_area_index() {
    const std::string path = dir_ + AREA_FILE;
    if (!host::dos_exists(path)) {
        find("area-index-missing", 0, {}, AREA_FILE, -1, "the area index is not there");
        return false;
    }
    const auto read = host::read_file(path, WHOLE_FILE);
    if (!read) {
        find("area-index-unreadable", 0, {}, AREA_FILE, -1, "the area index cannot be read");
        return false;
    }
    const std::string& bytes = *read;
    areas_.load_bytes(bytes);
    // A partial record at the end is reported but does not stop the check. With records of S
    // bytes, a file of 3S + 5 bytes gives offset 3S and "5 bytes after the last whole area
    // record".
    if (bytes.size() % AREA_INDEX_RECORD_SIZE != 0)
        find("area-index-size", 0, {}, AREA_FILE,
             static_cast<long>(bytes.size() - bytes.size() % AREA_INDEX_RECORD_SIZE),
             std::to_string(bytes.size() % AREA_INDEX_RECORD_SIZE) +
                 " bytes after the last whole area record");
    // A count of 0 or less from the caller skips this comparison.
    if (sysfile_areas_ > 0 && areas_.size() != static_cast<std::size_t>(sysfile_areas_))
        find("area-index-count", 0, {}, AREA_FILE, -1,
             std::to_string(areas_.size()) + " area records for " + std::to_string(sysfile_areas_) +
                 " areas in sysfile.dat");
    const auto& records = areas_.records();
    // Compares neighbours, so it relies on records of one area lying side by side in the table.
    // Three records for one area give two findings.
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i].area == records[i - 1].area)
            find("area-index-duplicate", records[i].area, {}, AREA_FILE, -1,
                 "area " + std::to_string(records[i].area) +
                     " has more than one area record; only the first is used");
    return true;
}

void Checker::walk_areas() {
    const auto& records = areas_.records();
    DataWalk walk(*data_, length_);
    // Problems met during the walk come back through this callback, which must be set before the
    // first walk_area(). The same `reached_` is passed for each area, so the notes add up across
    // areas.
    walk.problem = [&](const WalkProblem& p) {
        find(p.kind, p.area, p.record.name, DATA_FILE, p.offset, p.details);
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0 && records[i].area == records[i - 1].area) continue;  // never used
        if (!wanted(records[i].area)) continue;
        // A record that cannot be read ends its area's walk; the others go on.
        (void)walk.walk_area(records[i], reached_);
    }
}

// Works in two passes: each index entry is traced to its record, then each record that ought to be
// indexed is checked for an entry that led to it.
void Checker::check_name_index() {
    const std::string path = dir_ + INDEX_FILE;
    if (!host::dos_exists(path)) {
        find("index-missing", 0, {}, INDEX_FILE, -1,
             "the name index is not there; the next run rebuilds it");
        return;
    }
    auto read = host::read_file(path, WHOLE_FILE);
    if (!read) {
        find("index-unreadable", 0, {}, INDEX_FILE, -1, "the name index cannot be read");
        return;
    }
    std::string& bytes = *read;
    bt::TreeCheck tree = bt::check_tree(bytes, cb_default_compare);
    for (bt::TreeFinding& f : tree.findings)
        find(f.kind.c_str(), 0, {}, INDEX_FILE, f.offset, f.details);
    // Without a usable tree the pairs say nothing reliable, and going on could report indexed
    // records as missing merely because their entries were not read.
    if (!tree.usable) return;
    // Swapping with an empty string gives the index's memory back before the records are read;
    // clear() may keep it. The pairs are used below, so they must not refer into these bytes.
    std::string().swap(bytes);

    const long block_size = tree.block_size;
    FileRecord r;
    for (const bt::TreePair& p : tree.pairs) {
        const long at = static_cast<long>(p.item);
        // Offset of the block, not of the entry within it: block 3 with blocks of 1024 bytes gives
        // 3072.
        const long entry_at = static_cast<long>(p.block) * block_size;
        auto where = [&] {
            return "the entry " + shown_text(p.key) + " of block " + std::to_string(p.block) +
                   " points at " + std::to_string(at);
        };
        // An offset equal to the length is outside too, as no record can start there. No area can
        // be told for such an entry, so it is reported only when all areas are checked.
        if (at < 0 || at >= length_) {
            if (only_ == 0)
                find("index-entry-outside", 0, p.key, INDEX_FILE, entry_at,
                     where() + ", outside the data file");
            continue;
        }
        std::string name;
        bool file_entry = false;
        int area = 0;
        // A record the walk reached needs no second read. Only an entry with the right name sets
        // `in_index`; a wrongly named one is reported below and leaves the record to be reported
        // as missing too, unless another entry matches it.
        if (ReachedRecord* known = reached_.find(at)) {
            name = known->key;
            file_entry = known->indexed;
            area = known->area;
            if (file_entry && key_matches(p.key, name)) {
                known->in_index = true;
                continue;
            }
        } else {
            long next = 0;
            // Not reached by the walk: the record is read here to learn its area and name. When
            // one area is checked, this is also how entries of the other areas are recognized and
            // passed over.
            const ReadResult res = read_record(*data_, at, r, next);
            if (res != ReadResult::ok) {
                if (only_ == 0)
                    find("index-entry-bad-record", 0, p.key, INDEX_FILE, entry_at,
                         where() + ", where no whole record can be read");
                continue;
            }
            if (!wanted(r.area)) continue;
            name = index_key(r);
            area = r.area;
            file_entry = r.has(REC_FILE) && !r.has(REC_END | REC_WILDCARD);
            // The entry and its record agree, yet no walk led there, so the record is cut off from
            // its area's row and chain.
            if (file_entry && key_matches(p.key, name)) {
                find("index-entry-unreached", area, name, INDEX_FILE, entry_at,
                     where() + ", a record of area " + std::to_string(r.area) +
                         " that no area's records lead to");
                continue;
            }
        }
        // The name is judged first: an entry that has the wrong name and also points at a record
        // that is no file entry gives only the wrong-name finding.
        if (!key_matches(p.key, name))
            find("index-entry-wrong-name", area, p.key, INDEX_FILE, entry_at,
                 where() + ", a record named " + (name.empty() ? "(comment)" : shown_text(name)));
        else
            find("index-entry-not-file", area, p.key, INDEX_FILE, entry_at,
                 where() + ", a record that is not a file entry");
    }
    // Runs after all pairs, since any later pair could still have set `in_index`. The offset
    // reported is the record's in the data file, as there is no index entry to point at.
    reached_.each([&](long at, const ReachedRecord& rec) {
        if (rec.indexed && !rec.in_index)
            find("index-entry-missing", rec.area, rec.key, DATA_FILE, at,
                 "file record " + shown_text(rec.key) + " of area " + std::to_string(rec.area) +
                     " is not in the name index at its offset");
    });
}

void Checker::check_hold_files(const FolderScan& scan) {
    for (const auto& [name, area] : scan.hold_files) {
        if (!wanted(area)) continue;
        const char* file = name.c_str();
        // Asked only when the area index was loaded; otherwise each HOLD file would seem to belong
        // to an unknown area.
        if (areas_.loaded() && !areas_.find(area)) {
            find("hold-file-unknown-area", area, {}, file, -1,
                 "a HOLD file of area " + std::to_string(area) + ", which the area index lacks");
            continue;
        }
        // Reported for a sound HOLD file as well: it tells of records waiting, and damage gets a
        // finding of its own.
        find("hold-file", area, {}, file, -1,
             "area " + std::to_string(area) +
                 "'s records wait in its HOLD file for the next re-index");
        const int handle = host::raw_open((dir_ + name).c_str(), host::RAW_READ);
        if (handle < 0) {
            find("hold-file-unreadable", area, {}, file, -1, "the HOLD file cannot be read");
            continue;
        }
        FileSource source(handle);
        FileRecord r;
        // Reads record after record from the start without following links. An empty file ends at
        // once with no further finding.
        for (long offset = 0;;) {
            long next = 0;
            const ReadResult res = read_record(source, offset, r, next);
            if (res == ReadResult::end) break;
            if (res != ReadResult::ok) {
                find("record-unreadable", area, r.name, file, offset, read_problem(res, r));
                break;
            }
            // Compared as 16-bit numbers, as in AreaWalk::walk(), so that the check stops at the
            // same record as loading does.
            if (r.area != static_cast<std::int16_t>(area)) {
                find("hold-record-wrong-area", area, r.name, file, offset,
                     record_text(r) + " is in the HOLD file of area " + std::to_string(area) +
                         "; loading the area stops there");
                break;
            }
            offset = next;
        }
        (void)host::raw_close(handle);  // opened for reading
    }
}

DatabaseCheck Checker::run() {
    const FolderScan scan = scan_folder(dir_);
    leftovers(scan);
    if (!open_data()) {
        out_.readable = false;
        return std::move(out_);
    }
    // Without the area index there are no rows to walk, and with nothing reached the name index
    // cannot be judged, so both steps are skipped. HOLD files can still be read on their own.
    if (!load_area_index()) {
        out_.readable = false;
        check_hold_files(scan);
        return std::move(out_);
    }
    walk_areas();
    check_name_index();
    check_hold_files(scan);
    // A member is not moved by a plain return, so std::move spares copying the whole list of
    // findings.
    return std::move(out_);
}

}  // namespace

// Each call builds a new checker, so nothing carries over between checks.
DatabaseCheck check_files_database(const std::string& directory, int only_area, int sysfile_areas) {
    return Checker(directory, only_area, sysfile_areas).run();
}

}  // namespace tk::db
