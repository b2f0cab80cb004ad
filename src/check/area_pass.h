// The check of one area: its folder, its listing (FILES.BBS, or its records in the files
// database) and the files of the folder against the listing's entries.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "areas/area.h"
#include "check/findings.h"

namespace tk::check {

// A file of an area's folder that the content comparison may read.
struct PlacedFile {
    int area = 0;
    std::string name;      // the DOS name
    std::string path;      // the DOS path
    std::string host_dir;  // the host path of its folder ("" the working folder)
    std::uint64_t size = 0;
    dev_t device = 0;
    std::uint64_t inode = 0;
};

// A plain file name listed in an area.
struct ListedName {
    std::string name;  // upper case
    int area = 0;
    std::string path;  // the DOS path
};

struct AreaPass {
    std::vector<Finding> findings;
    std::vector<PlacedFile> files;   // every regular file of the folder (links left out)
    std::vector<ListedName> listed;  // every valid plain name the listing holds, once
    long entries = 0;
    bool readable = false;  // the folder and its listing could be read
};

// Checks `area` as the area files give it; `database` when its entries are records of the
// files database (opened already), else its FILES.BBS is read.
AreaPass check_one_area(const Area& area, bool database);

// The DOS path of a name in an area's folder.
std::string path_in(const std::string& directory, const std::string& name);

}  // namespace tk::check
