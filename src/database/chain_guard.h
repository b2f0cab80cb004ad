// Following a chain of links through a data file that may be damaged: a link seen before
// (a loop) or more links than records fit in the file end the chain. A quiet guard leaves
// the report to its caller.
#pragma once
#include <cstdio>
#include <unordered_set>

#include "database/file_record.h"
#include "term/diagnostics.h"

namespace tk::db {

class ChainGuard {
  public:
    explicit ChainGuard(long file_length, bool quiet = false)
        : budget_(file_length / static_cast<long>(RECORD_SIZE) + 1), quiet_(quiet) {}
    // True the first time an offset is met; a loop or an overlong chain is reported once.
    [[nodiscard]] bool fresh(long offset) {
        if (budget_-- > 0 && seen_.insert(offset).second) return true;
        if (quiet_) return false;
        char text[96];
        std::snprintf(text, sizeof text, "files database: a chain of links loops at %ld\n", offset);
        message_line(text);
        return false;
    }

  private:
    long budget_;
    bool quiet_;
    std::unordered_set<long> seen_;
};

}  // namespace tk::db
