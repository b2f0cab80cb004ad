// Filling a listing from FILES.BBS lines and the area's directory: entries get their
// sizes and dates or are marked missing, wildcard entries bring their matches, and files
// without an entry are added as orphans.
#pragma once
#include <cstddef>
#include <string_view>

#include "areas/listing_names.h"
#include "editor/listing/listing.h"
#include "host/files/directory_index.h"

namespace tk {

// Appends the listing lines of one cleaned FILES.BBS line.
void add_files_bbs_line(Listing& listing, std::string_view cleaned, const host::DirectoryIndex& dir,
                        std::size_t trim_width);

// Appends an orphan line for every file of the directory that no file entry names. The
// backup names of the area's FILES.BBS (`first_backup`, such as "FILES.BAK", and the same
// name ending in 0-9 or A-Z in place of its last character) are never orphans either.
void add_orphans(Listing& listing, const host::DirectoryIndex& dir,
                 std::string_view first_backup = "FILES.BAK");

}  // namespace tk
