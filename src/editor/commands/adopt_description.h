// The description an orphan gets when A or G adopts it: the text of the FILE_ID.DIZ (or
// DESC.SDI) inside it when it is an archive holding one (archive/description.h), else
// "** No Description **". TARN_KEL_DIZ=no (or off, 0) keeps "** No Description **" always.
#pragma once
#include <string>

#include "editor/listing/listing_line.h"

namespace tk {

struct Area;

// A member that is there but cannot be taken says why on the error line.
std::string adopted_description(const ListingLine& line, const Area& area);

}  // namespace tk
