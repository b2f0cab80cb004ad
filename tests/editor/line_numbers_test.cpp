// J and S on areas of every size: the line-number questions take as many digits as the
// highest line index has (at least three), keep their first column and put the answer at
// column 37 (J) or 40 (S); up to 999 lines they look exactly as with three digits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/dialogs.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "editor/listing/listing.h"

namespace tk::test {
namespace {

class LineNumbers : public EditorFixture {
  protected:
    // An area of `count` entries named F00000.ZIP upwards (missing on disk), or downwards.
    void entries(int count, bool descending = false) {
        std::string text;
        char line[48];
        for (int i = 0; i < count; ++i) {
            std::snprintf(line, sizeof line, "F%05d.ZIP Entry\n", descending ? count - 1 - i : i);
            text += line;
        }
        files_bbs(text);
    }
};

TEST_F(LineNumbers, DigitsFollowTheHighestLineIndex) {
    const struct {
        int lines, digits;
    } cases[] = {{0, 3}, {1, 3}, {999, 3}, {1000, 3}, {1001, 4}, {10001, 5}, {50000, 5}};
    for (const auto& c : cases) {
        entries(c.lines);
        ASSERT_EQ(load(), 1);
        EXPECT_EQ(line_number_digits(session), c.digits) << c.lines << " lines";
    }
}

TEST_F(LineNumbers, UpTo999LinesTheQuestionsAreTheThreeDigitOnes) {
    entries(999);
    term_.capture_at_key(2);  // J, then the first digit
    edit("j5\r\x1b");
    EXPECT_EQ(term_.captured_row(23), std::string(20, ' ') + "Jump to line # ? ___");
    EXPECT_EQ(session.editor.current, 5);

    term_.capture_at_key(2);  // S, then the first digit of the start
    edit(
        "s1\r2\rna"
        "q");
    EXPECT_EQ(term_.captured_row(22), std::string(22, ' ') + "Start Sorting at: ___");
}

TEST_F(LineNumbers, EveryLineOfA50000EntryAreaIsReachedByJump) {
    entries(50000);
    term_.capture_at_key(6);  // J and four digits typed: the field and the answer so far
    edit("j49999\r\x1b");
    EXPECT_EQ(term_.captured_row(23), std::string(20, ' ') + "Jump to line # ? 4999_");
    EXPECT_EQ(session.editor.current, 49999);
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(session.listing.line_at(49999).name, "F49999.ZIP");
}

TEST_F(LineNumbers, SortNamesLinesPast999) {
    entries(3000, true);  // F02999.ZIP first, F00000.ZIP last
    term_.capture_at_key(2);
    edit(
        "s2990\r3000\rna"
        "q");
    // The question keeps its start (column 22) and takes four digits from column 40.
    EXPECT_EQ(term_.captured_row(22), std::string(22, ' ') + "Start Sorting at: ____");
    const std::string saved = files_bbs_on_disk();
    // Lines 2989 to 2999 (F00010 down to F00000) are sorted; line 2988 (F00011) stays.
    EXPECT_NE(saved.find("F00011.ZIP   Entry\nF00000.ZIP   Entry\nF00001.ZIP   Entry\n"),
              std::string::npos);
    EXPECT_NE(saved.find("F00009.ZIP   Entry\nF00010.ZIP   Entry\n"), std::string::npos);
    EXPECT_EQ(saved.rfind("F00010.ZIP   Entry\n"), saved.size() - 19);
}

}  // namespace
}  // namespace tk::test
