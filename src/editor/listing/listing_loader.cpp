#include "editor/listing/listing_loader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/listing/files_bbs_format.h"
#include "host/files/dos_case.h"
#include "host/files/paths.h"

namespace tk {

namespace {

void take_entry(ListingLine& line, const host::DirEntry& e) {
    line.size = static_cast<std::int32_t>(e.size);
    line.file_date = e.date;
}

}  // namespace

void add_files_bbs_line(Listing& listing, std::string_view cleaned, const host::DirectoryIndex& dir,
                        std::size_t trim_width) {
    ParsedLine parsed = parse_files_bbs_line(cleaned, trim_width);
    ListingLine& line = listing.append_line();
    line.flags = parsed.flags;
    listing.keep_description(line, parsed.text);
    if (!line.is_file()) return;
    line.name = std::move(parsed.name);

    // A name that is too long for a file, or that reaches outside the directory, is kept
    // as it stands but never looked up: it shows as missing.
    line.flags = LINE_FILE | LINE_MISSING;
    if (line.name.size() > LINE_NAME_WIDTH || !host::is_plain_name(line.name)) return;
    if (!has_wildcard(line.name)) {
        if (const host::DirEntry* e = dir.find(line.name)) {
            line.flags = LINE_FILE;
            take_entry(line, *e);
        }
        return;
    }
    auto matches = dir.matching(line.name);
    if (matches.empty()) return;
    line.flags = LINE_FILE | LINE_MISSING | LINE_WILDCARD;
    // The matches show the entry's description: views of the same stored text.
    const std::string_view description = line.description.view();
    for (const host::DirEntry* e : matches) {
        ListingLine& match = listing.append_line();
        match.flags = LINE_FILE | LINE_MATCH;
        match.name = e->name;
        match.description.refer_to(description);
        take_entry(match, *e);
    }
}

void add_orphans(Listing& listing, const host::DirectoryIndex& dir, std::string_view first_backup) {
    // The directory's entries are in byte order of their names: each listed name marks the
    // entries of the same name, one byte an entry instead of a set of every name.
    const std::vector<host::DirEntry>& entries = dir.entries();
    std::vector<char> listed(entries.size(), 0);
    const int n = listing.count();
    for (int i = 0; i < n; ++i) {
        const ListingLine& line = listing.line_at(i);
        if (!line.is_file()) continue;
        auto it = std::lower_bound(
            entries.begin(), entries.end(), line.name,
            [](const host::DirEntry& e, const std::string& name) { return e.name < name; });
        for (; it != entries.end() && it->name == line.name; ++it)
            listed[it - entries.begin()] = 1;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const host::DirEntry& e = entries[i];
        if (listed[i] || is_reserved_name(e.name) || is_listing_backup(e.name, first_backup))
            continue;
        ListingLine& line = listing.append_line();
        line.flags = LINE_FILE | LINE_ORPHAN;
        line.name = e.name;
        line.description.refer_to("ORPHAN");  // a literal outlives every line
        take_entry(line, e);
    }
}

}  // namespace tk
