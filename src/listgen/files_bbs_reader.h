// Offering an area's FILES.BBS to the list generator: comment lines, file entries looked up
// in the area's directory (wildcard entries expand to every matching file), "@" ending the
// area.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area.h"
#include "areas/listing_names.h"
#include "host/files/directory_index.h"
#include "host/files/text_file.h"
#include "listgen/list_generator.h"

namespace tk::listgen {

using tk::listed_files;

// Offers the lines that `next_line` yields (without their line ends; false at the end) as
// the listing of the current area.
void offer_listing_lines(ListGenerator& generator,
                         const std::function<bool(std::string&)>& next_line,
                         const host::DirectoryIndex& directory);

// Reads the area's FILES.BBS and offers its lines; "No files" when it cannot be opened.
// Always true (an AreaOffer).
bool offer_files_bbs(ListGenerator& generator, const Area& area);
// The same with FILES.BBS read from `files_bbs` when it is open already.
bool offer_files_bbs_from(ListGenerator& generator, const Area& area, host::TextReader& files_bbs);

}  // namespace tk::listgen
