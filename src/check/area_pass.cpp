/*
 * Compares what an area lists with what its folder holds and returns the differences as findings.
 * The entries come either from the area's FILES.BBS or from the files database, and both readers
 * reduce them to the same name and description, so the comparison does not depend on the source.
 * Entries are matched first and mark the directory files they cover; a second pass over the folder
 * then reports the unmarked ones as orphans. The folder and the entries must both be readable
 * before anything is compared, otherwise the result carries the reason and stays marked as not
 * readable.
 */
#include "check/area_pass.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "areas/listing_names.h"
#include "database/area_records.h"
#include "database/file_record.h"
#include "database/files_database.h"
#include "host/files/dir_search.h"
#include "host/files/directory_index.h"
#include "host/files/dos_case.h"
#include "host/files/paths.h"
#include "host/files/text_file.h"

namespace tk::check {
namespace {

// One listed item in the form both readers produce. The name may be a pattern and is not yet
// validated; check_one_area does that.
struct Entry {
    std::string name;
    std::string description;
};

// The folder's host path and device, for reading its files and telling hard links apart.
bool locate_folder(const std::string& dos_dir, std::string& host_dir, dev_t& device, int& error) {
    const auto dir = host::host_path(dos_dir);
    if (!dir) {
        error = ENOENT;
        return false;
    }
    host_dir = *dir;
    struct stat st;
    // An empty host path stands for the current directory, which stat would not accept as an empty
    // string. Each failing return sets error, and the caller relies on that to tell this failure
    // from one in the index read.
    if (::stat(host_dir.empty() ? "." : host_dir.c_str(), &st) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    device = st.st_dev;
    return true;
}

bool has_control_bytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Bytes from 0x80 up count as text. Without the unsigned conversion they would be negative
        // where char is signed, and so would fall below 0x20.
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

bool is_wildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// A name an entry may have: an 8.3 name, or an 8.3 pattern of "*" and "?".
bool valid_entry_name(std::string_view name) {
    // Each wildcard is replaced by one letter so that the 8.3 test sees an ordinary name of the
    // same length: "ab*.z?p" is tested as "ABA.ZAP". The plain-name test runs on the name as it
    // was given.
    std::string probe = host::upper_ascii(name);
    std::replace(probe.begin(), probe.end(), '*', 'A');
    std::replace(probe.begin(), probe.end(), '?', 'A');
    return host::is_plain_name(name) && host::is_dos_name(probe);
}

std::string error_text(int error) {
    return std::strerror(error);
}

// Returns false only after adding a finding that says why, so the caller can stop without
// reporting anything itself.
bool read_listing(const Area& area, std::vector<Entry>& entries, AreaPass& pass) {
    host::TextReader reader;
    if (!reader.open(area.files_bbs)) {
        // Saved at once, because building the finding allocates memory and may change errno.
        const int error = errno;
        pass.findings.push_back({error == ENOENT ? "listing-missing" : "listing-unreadable",
                                 area.number, "", area.files_bbs,
                                 "FILES.BBS cannot be opened: " + error_text(error)});
        return false;
    }
    std::string text;
    bool ended = false;
    while (!ended && reader.read_line(text)) {
        // A long line is cut into pieces of LISTING_READ_MAX bytes, and each piece is judged as a
        // line of its own: one byte over the limit makes two pieces, exactly the limit makes one.
        // The at == 0 test lets an empty line through once.
        for (std::size_t at = 0; at == 0 || at < text.size(); at += LISTING_READ_MAX) {
            ListedLine line =
                split_listed_line(std::string_view(text).substr(at, LISTING_READ_MAX));
            if (line.kind == ListedLine::Kind::end) {
                // The break leaves only the loop over pieces; the flag keeps the outer loop from
                // reading another line.
                ended = true;
                break;
            }
            if (line.kind == ListedLine::Kind::entry)
                entries.push_back({std::move(line.name), std::move(line.description)});
        }
    }
    // The loop also ends when reading fails, so this has to be asked afterwards. Otherwise a
    // listing cut short would pass as complete and the files of its lost part would show up as
    // orphans.
    if (reader.failed()) {
        pass.findings.push_back({"listing-unreadable", area.number, "", area.files_bbs,
                                 "FILES.BBS cannot be read whole: " + error_text(errno)});
        return false;
    }
    return true;
}

// The database counterpart of read_listing, with the same contract: false means a finding has been
// added.
bool read_records(const Area& area, std::vector<Entry>& entries, AreaPass& pass) {
    db::FilesDatabase& database = db::files_database();
    if (!database.area_index.find(static_cast<std::int16_t>(area.number))) {
        pass.findings.push_back({"area-not-in-database", area.number, "", "",
                                 "the area index of the files database has no record of it"});
        return false;
    }
    // A HOLD file waiting for the re-index is the database check's to report, with the ones
    // of areas the area table does not know.
    std::vector<db::FileRecord> records;
    db::LoadOptions options;
    options.check_directory = false;
    options.show_counter = false;
    options.stop_on_damage = false;
    switch (db::load_area_records(area, records, options)) {
        case db::LoadResult::loaded:
            break;
        case db::LoadResult::hold_file_unreadable:
            pass.findings.push_back({"area-unreadable", area.number, "",
                                     db::hold_file_name(area.number),
                                     "the area's HOLD file cannot be read"});
            return false;
        case db::LoadResult::damaged:
            pass.findings.push_back({"area-unreadable", area.number, "", database.path("dat"),
                                     "a record of the area cannot be read whole"});
            return false;
    }
    for (db::FileRecord& r : records) {
        if (!r.has(db::REC_FILE | db::REC_WILDCARD) ||
            r.has(db::REC_END | db::REC_MATCH | db::REC_ORPHAN))
            continue;
        // The strings are moved out, which is fine because records is local and not used again.
        entries.push_back({std::move(r.name), std::move(r.description)});
    }
    return true;
}

std::string joined(const std::vector<const host::DirEntry*>& found) {
    std::string out;
    for (const host::DirEntry* e : found) {
        if (!out.empty()) out += ' ';
        out += e->name;
    }
    return out;
}

}  // namespace

std::string path_in(const std::string& directory, const std::string& name) {
    std::string out = directory;
    // A separator is added only where one is missing: "C:\FILES" and "A.ZIP" give
    // "C:\FILES\A.ZIP". After a bare "C:" none is added, as that would turn the drive's current
    // directory into its root. An empty directory gives the name alone.
    if (!out.empty() && out.back() != '\\' && out.back() != '/' && out.back() != ':') out += '\\';
    return out + name;
}

AreaPass check_one_area(const Area& area, bool database) {
    AreaPass pass;
    const int number = area.number;
    if (area.directory.empty()) {
        pass.findings.push_back({"folder-missing", number, "", "", "the area names no folder"});
        return pass;
    }
    std::string host_dir;
    dev_t device = 0;
    int error = 0;
    host::DirectoryIndex index;
    if (!locate_folder(area.directory, host_dir, device, error) || !index.read(area.directory)) {
        // locate_folder has set error if it was the one that failed. If it succeeded, error is
        // still 0 and the index read failed, so errno holds the cause.
        if (error == 0) error = errno;
        pass.findings.push_back(
            {error == ENOENT || error == ENOTDIR ? "folder-missing" : "folder-unreadable", number,
             "", area.directory, "the area's folder cannot be read: " + error_text(error)});
        return pass;
    }
    std::vector<Entry> entries;
    if (!(database ? read_records(area, entries, pass) : read_listing(area, entries, pass)))
        return pass;
    // Set only once both folder and entries were read. The count on the next line includes entries
    // that are later found invalid or duplicate.
    pass.readable = true;
    pass.entries = static_cast<long>(entries.size());

    const std::vector<host::DirEntry>& files = index.entries();
    // Runs parallel to files: listed[i] tells whether some entry covers files[i].
    std::vector<char> listed(files.size(), 0);
    auto mark = [&](const host::DirEntry* e) {
        // The index comes from pointer subtraction, so e must point into files itself and not to a
        // copy of the element.
        listed[static_cast<std::size_t>(e - files.data())] = 1;
    };
    std::unordered_set<std::string> seen;
    for (const Entry& entry : entries) {
        const std::string where = path_in(area.directory, entry.name);
        if (has_control_bytes(entry.description))
            pass.findings.push_back({"control-bytes", number, entry.name, where,
                                     "the description holds control bytes: " + entry.description});
        if (!valid_entry_name(entry.name)) {
            pass.findings.push_back({"invalid-name", number, entry.name, where,
                                     "the entry's name is not a DOS 8.3 file name"});
            // An invalid name is not looked up, so a file it was meant for stays unmarked and may
            // be reported as an orphan as well.
            continue;
        }
        const std::string upper = host::upper_ascii(entry.name);
        // Names are compared in upper case, so "readme.txt" after "README.TXT" is a duplicate. The
        // first one has already marked its files, and skipping the second keeps the name from
        // entering pass.listed twice.
        if (!seen.insert(upper).second) {
            pass.findings.push_back({"duplicate-entry", number, entry.name, where,
                                     "the area lists this name more than once"});
            continue;
        }
        const std::vector<const host::DirEntry*> found = listed_files(index, entry.name);
        // Marking comes before the wildcard branch because a pattern covers its files just as a
        // plain name does; otherwise they would all turn up as orphans.
        for (const host::DirEntry* e : found)
            mark(e);
        if (is_wildcard(entry.name)) {
            if (found.empty())
                pass.findings.push_back({"wildcard-unmatched", number, entry.name, where,
                                         "the wildcard entry matches no file"});
            else
                pass.findings.push_back({"wildcard", number, entry.name, where,
                                         "a wildcard entry stands for " + joined(found)});
            continue;
        }
        // Only plain names get here, in upper case, and they are recorded even when the file is
        // missing.
        pass.listed.push_back({upper, number, where});
        if (found.empty())
            pass.findings.push_back({"missing-file", number, entry.name, where,
                                     "the listed file is not in the area's folder"});
    }

    // Backup names derive from the listing's own file name, without its directory. An area that
    // gives no listing path is treated as if the listing were called FILES.BBS.
    const std::string first_backup =
        backup_name(host::split_path(area.files_bbs.empty() ? std::string_view("FILES.BBS")
                                                            : std::string_view(area.files_bbs))
                        .name);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const host::DirEntry& e = files[i];
        const std::string where = path_in(area.directory, e.name);
        // Tested before the reserved names, so a link is reported even if it bears the listing's
        // name. It never enters pass.files.
        if (e.link) {
            // Reported as what it is; its target is neither read nor taken for an orphan.
            char target[4096];
            const auto host = host::host_path(where);
            const ssize_t got =
                host ? ::readlink(host->c_str(), target, sizeof target - 1) : ssize_t{-1};
            // readlink adds no terminating zero, so the string is built from the returned length.
            // A path that cannot be translated or a link that cannot be read shows as "?".
            const std::string to =
                got > 0 ? std::string(target, static_cast<std::size_t>(got)) : std::string("?");
            pass.findings.push_back(
                {"symlink", number, e.name, where, "a symbolic link to " + to + ", not followed"});
            continue;
        }
        // The listing and its backups belong to the area, not to what it offers.
        if (is_reserved_name(e.name) || is_listing_backup(e.name, first_backup)) continue;
        // Added before the orphan test, so pass.files holds listed and unlisted files alike.
        // Device and inode together identify a file, which lets hard links to the same data be
        // recognised.
        pass.files.push_back({number, e.name, where, host_dir, e.size, device, e.inode});
        if (listed[i]) continue;
        pass.findings.push_back(
            {"orphan", number, e.name, where, "the file has no entry in the area's listing"});
    }
    return pass;
}

}  // namespace tk::check
