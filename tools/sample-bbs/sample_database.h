// The files database of a sample 1.20 or 1.70 BBS, made from the areas' listings: a data
// file with each area's records in a block, a new-files record carrying a chain of two
// appended records in the first area and a chain off the first record of the second, the
// area index, and
// the name index built through the B-tree engine.
#pragma once
#include <string>

#include "sample-bbs/sample_bbs.h"

namespace tk::sample {

void write_sample_database(const std::string& folder, const SampleBbs& bbs);

}  // namespace tk::sample
