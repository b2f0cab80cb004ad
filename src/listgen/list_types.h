// One file entry of an area's listing as it is offered to the list sections.
#pragma once
#include <cstdint>
#include <string>

namespace tk::listgen {

struct OfferedFile {
    std::string name;  // as written in the listing (a wildcard entry keeps its pattern)
    std::string description;
    bool exists = false;
    std::uint32_t size = 0;
    std::uint16_t date = 0;       // DOS packed date
    std::uint16_t downloads = 0;  // files database only
    std::string uploader;         // files database only
};

}  // namespace tk::listgen
