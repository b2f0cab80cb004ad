/*
 * Sorts the listing by name or date in blocks, a block being a file entry with the non-file lines
 * after it, so that comments travel with their entry. The lines are detached into a vector of
 * pointers, ordered and attached again. A range reaching the end of the listing goes to
 * fast_sort_lines, which sorts whole runs of blocks; a shorter one falls back to
 * bubble_sort_lines. Both begin at the same entry and keep equal entries in their old order.
 */
#include "editor/commands/sort_lines.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "editor/dialogs.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/listing.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/screen_text.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

bool by_date(SortOrder order) {
    return order == SortOrder::date_ascending || order == SortOrder::date_descending;
}

// The index after the block that begins at `entry`: the next file entry, or the end.
int block_end(const std::vector<ListingLine*>& lines, int entry) {
    const int n = static_cast<int>(lines.size());
    int k = entry + 1;
    while (k < n && !lines[static_cast<std::size_t>(k)]->is_file())
        ++k;
    return k;
}

void print_dot() {
    screen_print(".");
}

}  // namespace

int compare_lines(const ListingLine& a, const ListingLine& b, SortOrder order) {
    switch (order) {
        case SortOrder::name_ascending:
            return a.name.compare(b.name);
        case SortOrder::name_descending:
            return b.name.compare(a.name);
        default:
            break;
    }
    if (a.has(LINE_WILDCARD | LINE_MATCH) || b.has(LINE_WILDCARD | LINE_MATCH)) return 0;
    // The 16-bit dates are widened to int first, so the difference can go below zero without
    // wrapping.
    const int difference = int(a.file_date) - int(b.file_date);
    return order == SortOrder::date_ascending ? difference : -difference;
}

// The entry at i - 1 is compared with the next one, so a `start` of 1 means the first line and 0
// is raised to it. Passes repeat until one makes no exchange; entries comparing 0 are left alone,
// which keeps their order and lets the loop end.
void bubble_sort_lines(std::vector<ListingLine*>& lines, int start, int end, SortOrder order,
                       void (*on_pass)()) {
    const int n = static_cast<int>(lines.size());
    const int s = std::max(start, 1);
    auto at = [&lines](int k) { return lines[static_cast<std::size_t>(k)]; };
    for (;;) {
        bool exchanged = false;
        for (int i = s; i <= end;) {
            int a = i - 1;
            while (a < n && !at(a)->is_file()) {
                ++a;
                ++i;
            }
            if (a >= n) break;
            const int found_at = i;
            const int b = block_end(lines, a);
            if (b < n && compare_lines(*at(a), *at(b), order) > 0) {
                const int after = block_end(lines, b);
                // Puts the second block in front of the first, comments included: with a at 0, b
                // at 2 and after at 3, the lines A, c, B become B, A, c.
                std::rotate(lines.begin() + a, lines.begin() + b, lines.begin() + after);
                exchanged = true;
            }
            i = found_at + 1;
        }
        if (on_pass) on_pass();
        if (!exchanged) return;
    }
}

// False leaves `lines` untouched, so the caller can run the bubble sort on them. With 10 lines an
// end of 9 or 10 is accepted and 8 is refused.
bool fast_sort_lines(std::vector<ListingLine*>& lines, int start, int end, SortOrder order) {
    const int n = static_cast<int>(lines.size());
    // A pass that starts at line n - 1 has no second entry to compare with, so an end of
    // n - 1 reaches as far as n does.
    if (end < n - 1) return false;
    int first = std::max(start, 1) - 1;
    while (first < n && !lines[static_cast<std::size_t>(first)]->is_file())
        ++first;
    // Each block carries its sort key, so that the sort runs over one array instead of
    // chasing the lines (which matters on listings larger than the cache).
    struct Block {
        int begin, end;
        std::uint16_t date;
        bool fixed;
        std::array<char, LINE_NAME_WIDTH + 1> key;  // the name, zero-padded
        const ListingLine* entry;                   // for names longer than the key
    };
    const bool dates = by_date(order);
    bool long_names = false;
    std::vector<Block> blocks;
    for (int k = first; k < n;) {
        const int e = block_end(lines, k);
        const ListingLine& entry = *lines[static_cast<std::size_t>(k)];
        Block b{k, e, entry.file_date, false, {}, &entry};
        // Under the date orders wildcard entries and matches compare 0 with everything: no
        // block passes them, so the runs between them sort on their own.
        b.fixed = dates && entry.has(LINE_WILDCARD | LINE_MATCH);
        // One name too long for its key switches all comparisons to the full names, so that a
        // single rule orders the whole array.
        if (entry.name.size() > LINE_NAME_WIDTH) long_names = true;
        std::copy_n(entry.name.begin(), std::min(entry.name.size(), LINE_NAME_WIDTH),
                    b.key.begin());
        blocks.push_back(b);
        k = e;
    }
    auto name_before = [long_names](const Block& x, const Block& y) {
        if (long_names) return x.entry->name.compare(y.entry->name) < 0;
        // Zero-padded keys compare as the names do (a shorter name first).
        return std::memcmp(x.key.data(), y.key.data(), x.key.size()) < 0;
    };
    auto comes_first = [order, name_before](const Block& x, const Block& y) {
        switch (order) {
            case SortOrder::name_ascending:
                return name_before(x, y);
            case SortOrder::name_descending:
                // Swapping the arguments, unlike negating the result, gives false for equal names,
                // as std::stable_sort requires.
                return name_before(y, x);
            case SortOrder::date_ascending:
                return x.date < y.date;
            case SortOrder::date_descending:
                return y.date < x.date;
        }
        return false;
    };
    auto fixed = [](const Block& b) { return b.fixed; };
    for (auto run = blocks.begin(); run != blocks.end();) {
        if (fixed(*run)) {
            ++run;
            continue;
        }
        // The sort needs equality to carry over, and fixed blocks break that: in dates 5,
        // wildcard, 3 each neighbouring pair compares equal, yet 5 and 3 do not. The fixed blocks
        // therefore stay put and each run between them is sorted alone.
        auto run_end = std::find_if(run, blocks.end(), fixed);
        std::stable_sort(run, run_end, comes_first);
        run = run_end;
    }
    std::vector<ListingLine*> sorted(lines.begin(), lines.begin() + std::min(first, n));
    sorted.reserve(lines.size());
    for (const Block& b : blocks)
        sorted.insert(sorted.end(), lines.begin() + b.begin, lines.begin() + b.end);
    lines.swap(sorted);
    return true;
}

void sort_listing(EditorSession& session, int start, int end, SortOrder order, void (*on_pass)()) {
    Listing& listing_ = session.listing;
    std::vector<ListingLine*> lines;
    lines.reserve(static_cast<std::size_t>(listing_.count()));
    // release() gives up ownership, so the lines belong to this function until the last loop
    // attaches them. Taken from the back, they arrive reversed and are turned round. The listing
    // is empty during the sort, so `on_pass` must not rely on its lines.
    while (!listing_.empty())
        lines.push_back(listing_.detach_line(listing_.count() - 1).release());
    std::reverse(lines.begin(), lines.end());
    if (fast_sort_lines(lines, start, end, order)) {
        if (on_pass) on_pass();
    } else {
        bubble_sort_lines(lines, start, end, order, on_pass);
    }
    for (ListingLine* line : lines)
        listing_.attach_line(listing_.count(), std::unique_ptr<ListingLine>(line));
}

void sort_lines(EditorSession& session) {
    EditorState& ed = session.editor;
    const int prompt = run_state().prompt_row;
    const int count = session.listing.count();
    int start = 0;
    do {
        // An answer of -1 stands for the current line. A start outside 0 to count is asked for
        // again, while an end beyond count is cut to it.
        start = ask_line_number(session, MSG_SORT_START, prompt - 1, 40);
        if (start == -1) start = ed.current;
    } while (start < 0 || start > count);
    int end = 0;
    do {
        end = ask_line_number(session, MSG_SORT_END, prompt, 40);
        if (end == -1) end = ed.current;
        if (end > count) end = count;
    } while (end < 0);
    display().move_clear_eol(prompt, 0);
    // D means date in the first answer and descending in the second; another key gives name or
    // ascending.
    const bool date = ask(MSG_SORT_BY, 'c', prompt - 1, 40, 1) == 'D';
    const bool descending = ask(MSG_SORT_DIRECTION, 'c', prompt, 40, 1) == 'D';
    const SortOrder order =
        date ? (descending ? SortOrder::date_descending : SortOrder::date_ascending)
             : (descending ? SortOrder::name_descending : SortOrder::name_ascending);
    display().clear_screen();
    screen_print("%sSorting lines %d thru %d", colour_code(0x0E).c_str(), start, end);
    sort_listing(session, start, end, order, print_dot);
    session.listing.mark_changed();
    display().clear_screen();
    show_window(session, ed.top, ed.bottom);
    show_help(session);
}

}  // namespace tk
