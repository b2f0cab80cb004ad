// Findings across areas: one file name listed in more than one area, and one content in more
// than one place.
#pragma once
#include <functional>
#include <vector>

#include "check/area_pass.h"
#include "check/findings.h"

namespace tk::check {

// Names listed in more than one area, one finding a name.
void find_same_names(const std::vector<ListedName>& listed, std::vector<Finding>& findings);

// Files with the same content: grouped by size, and only the files whose size occurs more
// than once read, each once, and hashed (XXH3, 128 bits). Names of one file (one device and
// inode) are one file. Empty files are left out. `progress` is called with the bytes read so
// far now and then. A file that cannot be read is a finding of its own.
void find_same_contents(std::vector<PlacedFile>& files, std::vector<Finding>& findings,
                        CheckTotals& totals, const std::function<void(long long)>& progress);

}  // namespace tk::check
