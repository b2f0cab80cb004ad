// The S command and its sort: the exact result of the block-exchanging passes (line
// indices shift when blocks of different sizes swap), the fast sort where it gives the
// same result, the date orders around wildcard entries, and the questions.
#include "editor/commands/sort_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "editor/listing/listing_line.h"

namespace tk::test {
namespace {

// A listing from a compact text: "B" is an entry named B, "b1" (lower case) a comment,
// "*W" a wildcard entry, "+M" a wildcard match; ":N" after a name gives its date.
std::vector<std::unique_ptr<ListingLine>> make_lines(const std::vector<std::string>& items) {
    std::vector<std::unique_ptr<ListingLine>> out;
    for (const std::string& item : items) {
        auto line = std::make_unique<ListingLine>();
        std::string name = item;
        const std::size_t colon = name.find(':');
        if (colon != std::string::npos) {
            line->file_date = static_cast<std::uint16_t>(std::stoi(name.substr(colon + 1)));
            name.resize(colon);
        }
        if (std::islower(static_cast<unsigned char>(name[0]))) {
            line->flags = LINE_COMMENT;
            line->description = name;
        } else {
            line->flags = LINE_FILE;
            if (name[0] == '*') line->flags |= LINE_MISSING | LINE_WILDCARD;
            if (name[0] == '+') line->flags |= LINE_MATCH;
            line->name = name;
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<ListingLine*> pointers(const std::vector<std::unique_ptr<ListingLine>>& lines) {
    std::vector<ListingLine*> out;
    for (const auto& l : lines)
        out.push_back(l.get());
    return out;
}

std::string text_of(const std::vector<ListingLine*>& lines) {
    std::string out;
    for (const ListingLine* l : lines)
        out += (out.empty() ? "" : " ") + (l->is_comment() ? l->description.str() : l->name);
    return out;
}

std::string bubble(const std::vector<std::string>& items, int start, int end, SortOrder order) {
    auto owned = make_lines(items);
    auto lines = pointers(owned);
    bubble_sort_lines(lines, start, end, order);
    return text_of(lines);
}

TEST(SortLines, BlocksOfDifferentSizesShiftWhatAPassReaches) {
    const std::vector<std::string> items = {"B", "b1", "b2", "A", "D", "C"};
    EXPECT_EQ(bubble(items, 1, 3, SortOrder::name_ascending), "A B b1 b2 C D");
    auto owned = make_lines(items);
    auto lines = pointers(owned);
    EXPECT_FALSE(fast_sort_lines(lines, 1, 3, SortOrder::name_ascending));
    EXPECT_EQ(text_of(lines), "B b1 b2 A D C");  // refused: nothing done
}

TEST(SortLines, RangesOrdersAndFixedLines) {
    struct Case {
        std::vector<std::string> items;
        int start, end;
        SortOrder order;
        const char* sorted;
    } cases[] = {
        // Comments before the first entry of the range never move; 0 and 1 both start at 0.
        {{"top", "C", "c1", "B", "b1", "A"}, 1, 10, SortOrder::name_ascending, "top A B b1 C c1"},
        {{"C", "B", "A"}, 0, 3, SortOrder::name_descending, "C B A"},
        {{"A", "C", "B"}, 0, 3, SortOrder::name_descending, "C B A"},
        // Lines above s - 1 stay where they are.
        {{"Z", "Y", "C", "B"}, 3, 4, SortOrder::name_ascending, "Z Y B C"},
        // Date orders: the wildcard entry and its matches stand still, the runs around
        // them sort on their own.
        {{"A:5", "B:3", "*W", "+M:1", "C:9", "D:2"},
         1,
         6,
         SortOrder::date_ascending,
         "B A *W +M D C"},
        {{"A:5", "B:3", "*W", "C:9", "D:2"}, 1, 5, SortOrder::date_descending, "A B *W C D"},
        // Equal dates keep their order.
        {{"B:4", "A:4", "C:1"}, 1, 3, SortOrder::date_ascending, "C B A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bubble(c.items, c.start, c.end, c.order), c.sorted) << c.sorted;
        auto owned = make_lines(c.items);
        auto lines = pointers(owned);
        if (fast_sort_lines(lines, c.start, c.end, c.order)) {
            EXPECT_EQ(text_of(lines), c.sorted) << "fast: " << c.sorted;
        }
    }
}

// The fast sort must give exactly what the passes give wherever it is used.
TEST(SortLines, FastSortAgreesWithThePassesOnRandomListings) {
    std::mt19937 random(20261220);
    const SortOrder orders[] = {SortOrder::name_ascending, SortOrder::name_descending,
                                SortOrder::date_ascending, SortOrder::date_descending};
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        const int n = static_cast<int>(random() % 12);
        std::vector<std::string> items;
        for (int k = 0; k < n; ++k) {
            const int kind = static_cast<int>(random() % 10);
            const std::string date = ":" + std::to_string(random() % 4);
            if (kind < 3)
                items.push_back("c" + std::to_string(k));
            else if (kind == 3)
                items.push_back("*W" + std::to_string(random() % 3));
            else if (kind == 4)
                items.push_back("+M" + std::to_string(random() % 3) + date);
            else
                items.push_back(std::string(1, static_cast<char>('A' + random() % 4)) + date);
        }
        const int start = static_cast<int>(random() % (n + 2));
        const int end = n - static_cast<int>(random() % 3);
        const SortOrder order = orders[random() % 4];
        auto owned = make_lines(items);
        auto fast = pointers(owned);
        if (!fast_sort_lines(fast, start, end, order)) {
            EXPECT_LT(end, n - 1);
            continue;
        }
        auto literal = pointers(owned);
        bubble_sort_lines(literal, start, end, order);
        ASSERT_EQ(fast, literal) << "start " << start << " end " << end << ": "
                                 << text_of(pointers(owned));
        ++compared;
    }
    EXPECT_GT(compared, 5000);
}

class SortCommand : public EditorFixture {};

TEST_F(SortCommand, SortsTheAnsweredRangeAndSaves) {
    file("A.ZIP");
    file("B.ZIP");
    file("C.ZIP");
    files_bbs("C.ZIP Cee\n c comment\nB.ZIP Bee\n b comment\nA.ZIP Ay\n");
    edit(
        "s1\r10\rna"
        "q");
    EXPECT_EQ(files_bbs_on_disk(),
              "A.ZIP        Ay\nB.ZIP        Bee\n b comment\nC.ZIP        Cee\n c comment\n");
}

TEST_F(SortCommand, CancelledQuestionsTakeTheCurrentLineAndBadStartsAskAgain) {
    file("A.ZIP");
    file("B.ZIP");
    file("C.ZIP");
    files_bbs("C.ZIP Cee\nB.ZIP Bee\nA.ZIP Ay\n");
    // Go to the last line; a start past the end is asked again; both cancelled; date
    // order descending (all the same date: nothing moves), then name ascending.
    edit(
        "1"
        "s9\r\x1b\x1b"
        "dd"
        "s0\r\x1b"
        "\r\r"
        "q");
    EXPECT_EQ(files_bbs_on_disk(), "A.ZIP        Ay\nB.ZIP        Bee\nC.ZIP        Cee\n");
}

}  // namespace
}  // namespace tk::test
