/*
 * Holds the listing as a vector of owned lines plus a separate head line, with cached_ as the
 * current position and -1 meaning the head. Choosing a line moves that position and inserting puts
 * a new line right after it, so the append and comment helpers choose first and then insert. Edits
 * that shift or reorder many lines put the position back on the head, as the old index may now
 * mean another line.
 */
#include "editor/listing/listing.h"

#include <algorithm>
#include <iterator>

namespace tk {

ListingLine& Listing::cached_line() {
    return cached_ < 0 ? head_ : *lines_[cached_];
}

ListingLine& Listing::line_at(int index) {
    // With five lines, index 9 gives the last one (4) and index -3 gives the head (-1).
    cached_ = lines_.empty() ? -1 : std::clamp(index, -1, count() - 1);
    return cached_line();
}

ListingLine& Listing::insert_line_after() {
    auto line = std::make_unique<ListingLine>();
    line->area = defaults_.area;
    line->privilege = defaults_.privilege;
    line->locks = defaults_.locks;
    int at = cached_ + 1;
    lines_.insert(lines_.begin() + at, std::move(line));
    cached_ = at;
    return cached_line();
}

ListingLine& Listing::append_line() {
    line_at(count() - 1);
    return insert_line_after();
}

ListingLine& Listing::add_comment_line(int after, std::string_view text) {
    line_at(after);  // any index below 0 is the head
    ListingLine& line = insert_line_after();
    line.description.assign(text);
    line.flags = LINE_COMMENT;
    return line;
}

int Listing::delete_lines(int first, int n) {
    if (lines_.empty() || first < 0 || n < 0 || first >= count()) return -1;
    // Subtracting keeps a huge n from overflowing: with 10 lines, first 8 and n 5 removes 2.
    n = std::min(n, count() - first);
    lines_.erase(lines_.begin() + first, lines_.begin() + first + n);
    line_at(first);
    return 0;
}

void Listing::remove_lines(const std::vector<char>& gone) {
    std::size_t kept = 0;
    // The lines kept slide down in their old order; a line past the end of `gone` is kept.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (i >= gone.size() || !gone[i]) lines_[kept++] = std::move(lines_[i]);
    lines_.resize(kept);
    cached_ = -1;
}

// `order` must name each index exactly once: a line left out is destroyed with the old vector, and
// a repeated index leaves a null pointer.
void Listing::reorder(const std::vector<int>& order) {
    std::vector<std::unique_ptr<ListingLine>> moved;
    moved.reserve(lines_.size());
    for (int index : order)
        moved.push_back(std::move(lines_[static_cast<std::size_t>(index)]));
    lines_ = std::move(moved);
    cached_ = -1;
}

void Listing::insert_lines(int at, std::vector<std::unique_ptr<ListingLine>> added) {
    at = std::clamp(at, 0, count());
    lines_.insert(lines_.begin() + at, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    cached_ = -1;
}

std::unique_ptr<ListingLine> Listing::detach_line(int index) {
    if (index < 0 || index >= count()) return nullptr;
    auto line = std::move(lines_[index]);
    lines_.erase(lines_.begin() + index);
    line->description.own();
    cached_ = -1;
    return line;
}

// The position lands on the attached line, and an index past the end appends.
void Listing::attach_line(int index, std::unique_ptr<ListingLine> line) {
    index = std::clamp(index, 0, count());
    lines_.insert(lines_.begin() + index, std::move(line));
    cached_ = index;
}

void Listing::clear() {
    lines_.clear();
    texts_.clear();
    cached_ = -1;
    clear_changed();
}

// Lines already in the listing keep their values; insert_line_after copies these into the ones it
// makes later.
void Listing::set_line_defaults(std::int16_t area, std::uint8_t privilege, std::uint32_t locks) {
    defaults_.area = area;
    defaults_.privilege = privilege;
    defaults_.locks = locks;
}

}  // namespace tk
