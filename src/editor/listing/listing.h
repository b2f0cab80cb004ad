// The listing of the area being edited: its lines in order, reached by index, with a
// position cache (the line last looked up) that insertions work from, and the flag that
// says whether the listing differs from what was loaded or last saved.
//
// Lines live in a vector of owned records, so a lookup by index costs the same on any
// length of listing. Index -1 (and any lookup on an empty listing) gives the head, a blank
// line that is never shown; an index past the end gives the last line.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "editor/listing/listing_line.h"

namespace tk {

class Listing {
  public:
    int count() const { return static_cast<int>(lines_.size()); }
    bool empty() const { return lines_.empty(); }

    // The line at `index` (clamped as above); it becomes the cached line.
    ListingLine& line_at(int index);
    // Index of the cached line: -1 for the head.
    int cached_index() const { return cached_; }

    // A blank line directly after the cached line, with the area number, privilege and
    // locks of the line defaults; it becomes the cached line.
    ListingLine& insert_line_after();
    // A new line at the end of the listing (it becomes the cached line).
    ListingLine& append_line();
    // A comment line with `text` after line `after` (-1: at the top).
    ListingLine& add_comment_line(int after, std::string_view text);
    // Removes `count` lines from `first` on; the line after them becomes the cached one.
    // -1 when the listing is empty or the range is outside it.
    int delete_lines(int first, int count);
    // Removes every line whose entry in `gone` (one per line) is non-zero, keeping the
    // order of the rest; the head becomes the cached line.
    void remove_lines(const std::vector<char>& gone);
    // Puts the lines in the order `order` gives (each index of the listing once, in the
    // order they are to have); the head becomes the cached line.
    void reorder(const std::vector<int>& order);
    // Puts `added` in at index `at` (0 ... count()) in one pass, in their order; the head
    // becomes the cached line.
    void insert_lines(int at, std::vector<std::unique_ptr<ListingLine>> added);
    // Takes a line out of the listing (its texts copied out of the listing's store), and
    // puts one in at an index (0 ... count()).
    std::unique_ptr<ListingLine> detach_line(int index);
    void attach_line(int index, std::unique_ptr<ListingLine> line);
    // Gives the line (one of this listing's) `text` as its description, kept in the
    // listing's text store rather than in a heap block of its own.
    void keep_description(ListingLine& line, std::string_view text) {
        line.description.refer_to(texts_.store(text));
    }
    // Removes every line and clears the changed flag.
    void clear();

    // The changed flag (listing_changed): unsaved changes.
    bool changed() const { return changed_; }
    void mark_changed() { changed_ = true; }
    void clear_changed() { changed_ = false; }

    // Values new lines take from the area being edited.
    void set_line_defaults(std::int16_t area, std::uint8_t privilege, std::uint32_t locks);

  private:
    ListingLine& cached_line();

    std::vector<std::unique_ptr<ListingLine>> lines_;
    TextArena texts_;  // what keep_description() stored; lines refer into it
    ListingLine head_;
    ListingLine defaults_;
    int cached_ = -1;
    bool changed_ = false;
};

}  // namespace tk
