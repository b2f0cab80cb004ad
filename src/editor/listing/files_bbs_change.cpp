#include "editor/listing/files_bbs_change.h"

#include <functional>

#include "editor/listing/files_bbs_format.h"
#include "host/files/folder_names.h"

namespace tk {

namespace {

std::size_t hash_of(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

}  // namespace

FilesBbsSeen seen_files_bbs(std::string_view bytes, const host::FileIdentity& identity) {
    FilesBbsSeen seen;
    seen.known = true;
    seen.bytes = bytes.size();
    seen.hash = hash_of(bytes);
    seen.ends_in_lf = bytes.empty() || bytes.back() == '\n';
    seen.identity = identity;
    return seen;
}

FilesBbsChange compare_with_seen(const FilesBbsSeen& seen, bool readable, std::string_view now) {
    if (!seen.known) return {};
    if (!readable || now.size() < seen.bytes || hash_of(now.substr(0, seen.bytes)) != seen.hash)
        return {DiskChange::other, {}};
    return appended_after_seen(seen, now.substr(seen.bytes));
}

FilesBbsChange appended_after_seen(const FilesBbsSeen& seen, std::string_view added) {
    if (added.empty()) return {};
    if (!seen.ends_in_lf) {
        // What was read ended inside a line: only a line end makes the rest new lines.
        if (added.starts_with("\r\n")) {
            added.remove_prefix(2);
        } else if (added.starts_with('\n')) {
            added.remove_prefix(1);
        } else {
            return {DiskChange::other, {}};
        }
    }
    return {DiskChange::appended, added};
}

std::string kept_lines(std::string_view added, const std::unordered_set<std::string>& names,
                       int& kept) {
    std::string out;
    std::string_view line;
    kept = 0;
    while (host::next_text_line(added, line)) {
        const std::string_view first = files_bbs_pieces(line).front();
        const ParsedLine parsed = parse_files_bbs_line(clean_files_bbs_line(first), 0);
        if ((parsed.flags & LINE_FILE) && names.contains(parsed.name)) continue;
        out.append(line);
        out += "\r\n";
        ++kept;
    }
    return out;
}

}  // namespace tk
