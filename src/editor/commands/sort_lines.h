// The S command: sorts a range of file entries by name or date, each entry carrying the
// comment lines that follow it (a block).
#pragma once
#include <vector>

namespace tk {

struct EditorSession;

struct ListingLine;

enum class SortOrder { name_ascending, name_descending, date_ascending, date_descending };

// Positive when `a` is to come after `b`. The date orders give 0 when either line is a
// wildcard entry or a wildcard match.
int compare_lines(const ListingLine& a, const ListingLine& b, SortOrder order);

// Sorts the blocks of lines `start` - 1 ... `end` - 1 (start below 1 counts as 1) by
// repeated passes that exchange neighbouring blocks, until a pass exchanges nothing. A
// pass reaches the entries whose line index, as it is when the pass gets there, is below
// `end`; the entry after the last one may lie beyond. `on_pass` runs after every pass.
void bubble_sort_lines(std::vector<ListingLine*>& lines, int start, int end, SortOrder order,
                       void (*on_pass)() = nullptr);
// The same result where the range reaches the last line, in O(n log n): a stable sort of
// each run of blocks between entries that compare 0 with everything. False (nothing done)
// for other ranges.
bool fast_sort_lines(std::vector<ListingLine*>& lines, int start, int end, SortOrder order);

// Sorts the listing in place: the fast way where it gives the same result, else by passes.
void sort_listing(EditorSession& session, int start, int end, SortOrder order,
                  void (*on_pass)() = nullptr);

void sort_lines(EditorSession& session);  // S

}  // namespace tk
