// Provisional: host_path passes host paths through and leaves drive letters unmapped.
#include "host/paths.h"

namespace tk::host {

std::optional<std::string> host_path(std::string_view dos_path) {
    if (dos_path.size() >= 2 && dos_path[1] == ':') return std::nullopt;
    std::string out(dos_path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace tk::host
