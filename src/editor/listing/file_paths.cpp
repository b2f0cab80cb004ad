#include "editor/listing/file_paths.h"

#include <optional>
#include <vector>

#include "areas/area.h"
#include "config/bbs_location.h"
#include "config/settings.h"
#include "editor/listing/listing_line.h"
#include "host/env.h"
#include "host/files/path_confine.h"
#include "host/files/paths.h"
#include "runtime/run_state.h"
#include "term/display.h"

namespace tk {

std::string join_dos_path(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += name;
    return path;
}

std::string line_directory(const ListingLine& line, const Area& area) {
    // A record's path without a drive is on the area's drive, as a typed one.
    return line.alternate_path.empty()
               ? area.directory
               : host::directory_on_base_drive(line.alternate_path, area.directory);
}

std::string line_file_path(const ListingLine& line, const Area& area) {
    if (line.name.size() > LINE_NAME_WIDTH || !host::is_plain_name(line.name)) return {};
    // An area whose directory was not found (a database area is edited all the same) has no
    // folder: a bare name would be taken from the working directory.
    const std::string dir = line_directory(line, area);
    if (dir.empty()) return {};
    return join_dos_path(dir, line.name);
}

namespace {

std::string folder_of(const std::string& dos_path) {
    const host::PathParts parts = host::split_path(dos_path);
    return std::string(parts.dir.empty() ? std::string_view(".") : parts.dir);
}

// The real folders that hold the BBS's own files.
std::vector<std::string> bbs_folders() {
    std::vector<std::string> dos = {settings().root_path, run_state().bbs_root};
    if (!run_state().control_file.empty()) dos.push_back(folder_of(run_state().control_file));
    if (auto tarn = host::get_env("TARN")) dos.push_back(folder_of(parameter_file_name(*tarn)));
    if (const auto& lastuser = bbs_parameters().lastuser_directory) dos.push_back(*lastuser);
    std::vector<std::string> real;
    for (const std::string& d : dos)
        if (!d.empty())
            if (auto r = host::real_location(d)) real.push_back(*r);
    return real;
}

// The real paths of the BBS's own files that may lie anywhere.
std::vector<std::string> bbs_files() {
    std::vector<std::string> dos = {settings().log_file, run_state().control_file};
    for (const ListSection& s : settings().sections)
        dos.push_back(s.file_name);
    std::vector<std::string> real;
    for (const std::string& d : dos)
        if (!d.empty())
            if (auto r = host::real_location(d)) real.push_back(*r);
    return real;
}

std::string parent_of(const std::string& real) {
    const std::size_t cut = real.find_last_of('/');
    return cut == 0 || cut == std::string::npos ? std::string("/") : real.substr(0, cut);
}

bool real_file_allowed(const std::string& real) {
    if (!host::inside_drive_map(real)) return false;
    const std::string parent = parent_of(real);
    for (const std::string& folder : bbs_folders())
        if (parent == folder) return false;
    for (const std::string& file : bbs_files())
        if (real == file) return false;
    return true;
}

}  // namespace

bool remote_caller() {
    return (screen().active_flags & DISP_REMOTE) != 0 || (settings().mode_flags & DISP_REMOTE);
}

bool caller_may_reach(const std::string& dos_path) {
    if (!remote_caller()) return true;
    const auto real = host::real_location(dos_path);
    if (!real) {
        // Not there (yet): judged by the folder it would be made in.
        const auto folder = host::real_location(folder_of(dos_path));
        return !folder || real_file_allowed(*folder + "/x");
    }
    return real_file_allowed(*real);
}

bool caller_may_reach_open(int fd) {
    if (!remote_caller()) return true;
    const auto real = host::real_location_of(fd);
    return real && real_file_allowed(*real);
}

bool caller_may_use_folder(const std::string& dos_dir) {
    if (!remote_caller()) return true;
    // A folder yet to be made is judged by the nearest folder above it that is there.
    std::string dir = dos_dir;
    auto real = host::real_location(dir);
    const bool exists = real.has_value();
    while (!real) {
        while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
            dir.pop_back();
        const std::size_t cut = dir.find_last_of("\\/");
        if (cut == std::string::npos) return false;
        dir.resize(cut + 1);
        real = host::real_location(dir);
    }
    if (!host::inside_drive_map(*real)) return false;
    if (exists)
        for (const std::string& folder : bbs_folders())
            if (*real == folder) return false;
    for (const Area& area : area_table()) {
        if (area.privilege <= settings().operator_level || area.directory.empty()) continue;
        if (auto d = host::real_location(area.directory); d && host::lies_within(*real, *d))
            return false;
    }
    return true;
}

}  // namespace tk
