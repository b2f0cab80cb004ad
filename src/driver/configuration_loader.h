// Start-up's reading of the whole configuration: the control file or its compiled cache,
// the BBS location, the files database check and the area table.
#pragma once
#include <string>

namespace tk {

// The cache path of a control file: the name cut at its first "." plus ".prm".
std::string cache_path_for(const std::string& control_file);

// Reads the configuration (after the first command-line pass). May end the program with
// codes 4, 5, 6, 7, 8, 11, 21, -1 and 1.
void load_configuration();

}  // namespace tk
