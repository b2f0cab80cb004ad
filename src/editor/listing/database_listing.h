// The editor's listings kept in the files database: lines are made from the database's
// records and go back to it as records (their leading fields are the same, in the same
// order and widths).
#pragma once

#include "database/file_record.h"
#include "editor/listing/listing_line.h"

namespace tk {

struct DatabaseListings;

ListingLine line_from_record(const db::FileRecord& record);
db::FileRecord record_from_line(const ListingLine& line);

// How the editor loads and saves its listings in the files database.
DatabaseListings files_database_listings();

}  // namespace tk
