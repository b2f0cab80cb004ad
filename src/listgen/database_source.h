// The list generator's lines of an area kept in the files database (BBS versions 1.20 and
// 1.70): its records in the editor's load order, up to the first "@" record.
#pragma once

#include "listgen/list_generator.h"

namespace tk::listgen {

// Offers the area's records; false (with "area ... not found" on the screen) when the area
// index has no record of it.
bool offer_database_area(ListGenerator& generator, const Area& area);

}  // namespace tk::listgen
