// Adding lines to another area's listing (the destination of a copy or move): to its
// records when the files database is in use, else to the end of its FILES.BBS. The
// destination FILES.BBS is opened and read once per command, however many lines go to it.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "host/files/dir_search.h"
#include "host/files/directory_index.h"
#include "host/files/file_append.h"

namespace tk {

struct Area;
struct EditorSession;
struct ListingLine;

// What the duplicate test of an addition compares, for every line of a destination
// FILES.BBS (as it is on disk): the first 12 characters of each 511-character piece,
// without trailing whitespace.
std::unordered_set<std::string> files_bbs_entry_keys(std::string_view content);

class AreaAppender {
  public:
    AreaAppender(EditorSession& session, Area& destination)
        : session_(session), area_(destination) {}
    ~AreaAppender();
    AreaAppender(const AreaAppender&) = delete;
    AreaAppender& operator=(const AreaAppender&) = delete;

    Area& area() const { return area_; }
    // Adds the line: to the destination's records with the files database, else to its
    // FILES.BBS unless that already lists the name. Orphans are never added, in either.
    // False when the destination could not be written (reported).
    bool append(const ListingLine& line);

    // The destination folder's file of that name, if any: the folder is read once per
    // command, and files that arrived since are looked up again.
    std::optional<host::DirEntry> existing_file(const std::string& name);
    void file_arrived(const std::string& name) { arrived_.insert(name); }
    // Whether files from `source_dir` reach the destination by a rename (same filesystem);
    // decided once per source folder and command.
    bool same_drive_as(const std::string& source_dir);

  private:
    bool open_files_bbs();

    EditorSession& session_;
    Area& area_;
    host::AppendFile file_;
    bool opened_ = false;  // the open was tried (once per command)
    bool usable_ = false;
    bool ends_with_line_feed_ = true;
    std::unordered_set<std::string> names_;  // entries of the destination, as compared
    bool folder_read_ = false;
    host::DirectoryIndex folder_;
    std::unordered_set<std::string> arrived_;
    std::map<std::string, bool> same_drive_;
};

}  // namespace tk
