/*
 * Loads an area's records from the files database and passes them to the generator in order, as
 * comments or files, until a description starts with "@".
 */
#include "listgen/database_source.h"

#include <vector>

#include "database/area_records.h"
#include "database/files_database.h"
#include "listgen/list_texts.h"
#include "term/display.h"

namespace tk::listgen {

bool offer_database_area(ListGenerator& generator, const Area& area) {
    // Area numbers are looked up as signed 16-bit values: 40000 becomes -25536.
    const int number = static_cast<std::int16_t>(area.number);
    if (!db::files_database().area_index.find(number)) {
        screen_print("%s\n", area_not_found_text(area.number).c_str());
        return false;
    }
    std::vector<db::FileRecord> records;
    // The area is known, so a failed load still returns true and it gets its totals.
    if (db::load_area_records(area, records, {.check_directory = false, .show_counter = false}) !=
        db::LoadResult::loaded)
        return true;
    for (const db::FileRecord& r : records) {
        if (!r.description.empty() && r.description[0] == '@') break;
        if (r.has(db::REC_COMMENT)) {
            // A blank stands in for an empty comment, so the generator receives non-empty text.
            generator.offer_comment(r.description.empty() ? " " : r.description);
            continue;
        }
        OfferedFile file;
        file.name = r.name;
        file.description = r.description;
        file.exists = !r.has(db::REC_MISSING);
        file.size = r.size;
        file.date = r.file_date;
        file.downloads = static_cast<std::uint16_t>(r.downloads);
        file.uploader = r.uploader;
        generator.offer_file(file);
    }
    return true;
}

}  // namespace tk::listgen
