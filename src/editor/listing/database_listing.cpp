#include "editor/listing/database_listing.h"

#include <vector>

#include "areas/area.h"
#include "database/area_records.h"
#include "editor/command_loop.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/listing/files_bbs_io.h"
#include "editor/listing/listing.h"

namespace tk {

namespace {

bool load(EditorSession& session, Area& area) {
    std::vector<db::FileRecord> records;
    // One read of the directory serves the records' sizes and dates and the orphan search.
    const host::DirectoryIndex dir = read_directory_index(area);
    db::LoadOptions options;
    options.area_directory = &dir;
    // Each record becomes its line as it is read: the records are never all kept beside
    // the lines.
    Listing& lines = session.listing;
    const int before = lines.count();
    options.take = [&lines](db::FileRecord&& r) {
        // The description goes to the listing's store, not to a heap block of its own.
        const std::string description = std::move(r.description);
        r.description.clear();
        ListingLine& line = lines.append_line();
        line = line_from_record(r);
        lines.keep_description(line, description);
    };
    if (db::load_area_records(area, records, options) != db::LoadResult::loaded) {
        lines.delete_lines(before, lines.count() - before);
        return false;
    }
    find_orphans(session, dir);
    lines.clear_changed();
    go_top(session);
    return true;
}

bool save(EditorSession& session, Area& area) {
    Listing& lines = session.listing;
    if (!lines.changed()) return true;
    std::vector<db::FileRecord> records;
    records.reserve(static_cast<std::size_t>(lines.count()));
    for (int i = 0; i < lines.count(); ++i)
        records.push_back(record_from_line(lines.line_at(i)));
    if (!db::save_area_records(area, records)) return false;
    lines.clear_changed();
    return true;
}

bool add_line(Area& area, const ListingLine& line) {
    return db::add_record_to_area(area, record_from_line(line));
}

RecordPath change_path(const Area& area, const ListingLine& line, const std::string& new_path) {
    switch (db::change_record_path(area, line.name, line.alternate_path, new_path)) {
        case db::PathChange::written:
            return RecordPath::changed;
        case db::PathChange::not_written:
            return RecordPath::failed;
        case db::PathChange::no_such_record:
            break;
    }
    return RecordPath::no_record;
}

}  // namespace

ListingLine line_from_record(const db::FileRecord& r) {
    ListingLine line;
    line.area = r.area;
    line.name = r.name;
    line.privilege = r.privilege;
    line.size = static_cast<std::int32_t>(r.size);
    line.file_date = r.file_date;
    line.file_time = r.file_time;
    line.flags = r.flags;
    // A wildcard entry is kept without the file bit (db::WILDCARD_ENTRY_FLAGS); in the
    // listing it is an entry like the FILES.BBS one, which the commands treat as a file.
    if (line.has(LINE_WILDCARD)) line.flags |= LINE_FILE;
    line.locks = r.locks;
    line.upload_date = r.upload_date;
    line.upload_time = r.upload_time;
    line.downloads = static_cast<std::uint16_t>(r.downloads);
    line.description = r.description;
    line.uploader = r.uploader;
    line.alternate_path = r.alternate_path;
    return line;
}

db::FileRecord record_from_line(const ListingLine& line) {
    db::FileRecord r;
    r.area = line.area;
    r.name = line.name.substr(0, db::RECORD_NAME_MAX);
    r.privilege = line.privilege;
    r.size = static_cast<std::uint32_t>(line.size);
    r.file_date = line.file_date;
    r.file_time = line.file_time;
    r.flags = line.flags;
    r.locks = line.locks;
    r.upload_date = line.upload_date;
    r.upload_time = line.upload_time;
    r.downloads = static_cast<std::int16_t>(line.downloads);
    r.description = line.description;
    r.uploader = line.uploader;
    r.alternate_path = line.alternate_path;
    return r;
}

DatabaseListings files_database_listings() {
    return DatabaseListings{
        .load = load, .save = save, .add_line = add_line, .change_path = change_path};
}

}  // namespace tk
