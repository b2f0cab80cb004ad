// Adding lines to another area's listing (the destination of a copy or move): to its
// records when the files database is in use, else to the end of its FILES.BBS. The
// destination FILES.BBS is opened and read once per command, however many lines go to it.
#pragma once
#include <string>
#include <unordered_set>

#include "host/file_append.h"

namespace tk {

struct Area;
struct ListingLine;

class AreaAppender {
  public:
    explicit AreaAppender(Area& destination) : area_(destination) {}
    ~AreaAppender();
    AreaAppender(const AreaAppender&) = delete;
    AreaAppender& operator=(const AreaAppender&) = delete;

    Area& area() const { return area_; }
    // Adds the line unless the destination already lists its name (orphans are never
    // added). False when the destination could not be written (reported).
    bool append(const ListingLine& line);

  private:
    bool open_files_bbs();

    Area& area_;
    host::AppendFile file_;
    bool opened_ = false;  // the open was tried (once per command)
    bool usable_ = false;
    bool ends_with_line_feed_ = true;
    std::unordered_set<std::string> names_;  // entries of the destination, as compared
};

}  // namespace tk
