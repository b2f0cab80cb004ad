// Walking an area's records as the data file lays them out: the area's records in a row from
// its first one (up to a record of another area or the end), and the chain of records hung on
// the first link found among them (the records added to the area since the last re-index).
// Loading an area and re-indexing it both walk this way.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "database/file_record.h"

namespace tk::db {

// A record that could not be read whole: where, in which file, and what of it was read.
struct WalkFailure {
    ReadResult result = ReadResult::ok;
    long offset = 0;
    std::string file;
    FileRecord head;
};

struct AreaWalk {
    ByteSource* data = nullptr;  // the data file: chains are always read from it
    std::string data_file;       // its name, for reports
    long link_limit = 0;         // links at or past this offset lead nowhere
    // Called for each record of the row, and for each record of the chain but its end
    // records (`at`: the record's offset in the data file).
    std::function<void(FileRecord&)> row;
    std::function<void(FileRecord&, long at)> chained;
    // Asked after each record of the row once a link was found: true follows the chain right
    // there (the area's new-files record: added records belong below it), else after the row.
    std::function<bool()> chain_now;

    // The row of `area` in `source` (named `file`) from `offset`; with `follow_links` the
    // chain too. The failure when a record could not be read; the walk stops there.
    [[nodiscard]] std::optional<WalkFailure> walk(ByteSource& source, const std::string& file,
                                                  long offset, int area, bool follow_links) const;
    // Only the chain that starts at `offset`.
    [[nodiscard]] std::optional<WalkFailure> follow(long offset) const;

    // The link of a record when it leads to a record of the data file, else 0.
    long link_of(const FileRecord& r) const {
        return r.link != 0 && static_cast<long>(r.link) < link_limit ? static_cast<long>(r.link)
                                                                     : 0;
    }
};

}  // namespace tk::db
