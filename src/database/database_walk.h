// Walking every area of a data file that may be damaged, the way loading and re-indexing
// reach its records (the area's row from its first record, the chain of appended records
// hung on the first link found, below the new-files record once that has been passed),
// noting each record reached and telling what is wrong on the way: rows that start in
// another area, links that leave the file or are never followed, loops, records on a chain
// that belong to another area, records reached twice. Read-only; used by the check and by
// the rebuilding of the name index from the data file.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/area_index.h"
#include "database/file_record.h"

namespace tk::db {

// A directory as a prefix of file names: with a trailing separator unless it is empty.
inline std::string with_separator(std::string dir) {
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir;
}

// Text from a file as it may be shown: bytes outside printable ASCII become '?'.
std::string shown_text(std::string_view text);
// "record NAME of area N", or "a comment record of area N".
std::string record_text(const FileRecord& r);
// Why a record could not be read (read_record's result), naming it when its head was read.
std::string read_problem(ReadResult result, const FileRecord& head);

// No bound on the size of a database file read whole.
inline constexpr std::size_t WHOLE_FILE = std::numeric_limits<std::size_t>::max();

// The key the name index holds for a record: its name, at most 12 characters.
inline std::string index_key(const FileRecord& r) {
    return r.name.substr(0, RECORD_NAME_MAX);
}
// Whether an index key names a record of that name (the index's own order: A-Z folded).
[[nodiscard]] bool key_matches(std::string_view key, std::string_view name);
// Whether the re-index enters the record in the name index: a file entry written from the
// area's row (not an orphan or end record) or from its chain (not an end record), whose
// stored flags keep the file bit.
[[nodiscard]] bool indexed_record(const FileRecord& r, bool in_row);

struct ReachedRecord {
    std::string key;        // index_key
    std::int16_t area = 0;  // the area whose row or chain reached it
    bool indexed = false;
    bool in_row = false;
    bool new_files = false;  // a ">" comment record
    bool in_index = false;   // set by whoever matches the name index against the records
};

// The records reached so far by offset; each in the order they were reached.
class ReachedRecords {
  public:
    ReachedRecord* find(long offset) {
        auto it = map_.find(offset);
        return it == map_.end() ? nullptr : &it->second;
    }
    void add(long offset, ReachedRecord r) {
        map_.emplace(offset, std::move(r));
        order_.push_back(offset);
    }
    void reserve(std::size_t n) { map_.reserve(n), order_.reserve(n); }
    template <typename Fn>
    void each(Fn fn) const {
        for (long offset : order_)
            fn(offset, map_.at(offset));
    }
    std::size_t size() const { return order_.size(); }

  private:
    std::unordered_map<long, ReachedRecord> map_;
    std::vector<long> order_;
};

struct WalkProblem {
    const char* kind;  // "record-unreadable", "area-start-wrong", "link-outside-data", ...
    int area = 0;
    long offset = 0;           // in the data file
    const FileRecord& record;  // the record concerned as far as it was read
    std::string details;
};

class DataWalk {
  public:
    DataWalk(ByteSource& data, long length) : data_(data), length_(length) {}

    std::function<void(const WalkProblem&)> problem;
    // Each record the first time it is reached, with its offset and whether the re-index
    // would enter it in the name index.
    std::function<void(const FileRecord&, long at, bool indexed)> record;

    // Walks one area. False when a record could not be read (reported): the walk of that
    // area stopped there.
    [[nodiscard]] bool walk_area(const AreaIndexRecord& ax, ReachedRecords& reached);

  private:
    bool follow(int area, long at, ReachedRecords& reached);
    void note(int area, long at, const FileRecord& r, bool in_row, ReachedRecords& reached);
    void tell(const char* kind, int area, long offset, const FileRecord& r, std::string details) {
        if (problem) problem(WalkProblem{kind, area, offset, r, std::move(details)});
    }

    ByteSource& data_;
    long length_;
};

}  // namespace tk::db
