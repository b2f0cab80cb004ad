#include <gtest/gtest.h>

#include <string>

#include "term/screen_text.h"

namespace tk {
namespace {

TEST(DataText, OnlyColourCodesAndShortRunsKeepTheirMeaning) {
    struct Case {
        std::string in;
        int width;
        std::string out;
    } cases[] = {
        {"plain \xC9\xCD\xBB", 20, "plain \xC9\xCD\xBB"},  // CP437 box characters
        {"\x1B[1;33mYellow", 20, "\x1B[1;33mYellow"},
        {"\x1B[0m", 20, "\x1B[0m"},
        {"\x1B[2J", 20, "\x9B[2J"},
        {"\x1B]0;X\x07", 20, "\x9B]0;X\x87"},
        {"\x1B(0", 20, "\x9B(0"},
        {"\x1B[1;2;3;4;5;6;7;8m", 30, "\x9B[1;2;3;4;5;6;7;8m"},  // longer than 16 bytes
        {"\x1B[", 20, "\x9B["},
        {"a\x08\x0D\x0C\x0E", 20, "a\x88\x8D\x8C\x8E"},
        {"\x16\x01\x0E"
         "c",
         20,
         "\x16\x01\x0E"
         "c"},
        {"\x16\x01\x10\x8E", 20, "\x16\x01\x10\x8E"},
        {"\x16\x02", 20, "\x16\x02"},
        {"\x16\x08\x01\x01", 20, "\x96\x88\x01\x01"},
        {"\x16\x07", 20, "\x96\x87"},
        {"\x16\x01", 20, "\x96\x01"},  // cut short
        {"\x19-\x05", 5, "\x19-\x05"},
        {"ab\x19-\x05", 5, "ab\x99-\x05"},  // past the field
        {"\x19\x1B\x39", 80, "\x99\x9B\x39"},
        {"\t\n", 20, "\t\n"},
        // The printer's own codes stay; a control byte as their argument is no command.
        {"\x06\x07x", 20, "\x06\x07x"},  // taken by the printer: nothing shows
        {"\x06\x1B[2J", 20, "\x06\x9B[2J"},
        {"\x06\x16\x01\x1B]0;X", 20, "\x06\x16\x01\x9B]0;X"},
        {"\x0F\x1B[2J", 20, "\x0F\x9B[2J"},
        {"\x10Q\x1B[2J", 20, "\x10Q\x9B[2J"},
        {"\x10\x1B[2J", 20, "\x10\x9B[2J"},
        {"\x10K\x01\x1B\x02z", 20, "\x10K\x01\x1B\x02z"},  // three bytes taken
    };
    for (const Case& c : cases)
        EXPECT_EQ(data_text(c.in, c.width), c.out) << c.in;
}

TEST(DataText, AnEditorsViewShowsEveryControlByte) {
    EXPECT_EQ(data_view(std::string("a\x16\x01\x0E\x1B[m\x7F\xCD", 8)),
              std::string("a\x96\x81\x8E\x9B[m\xFF\xCD", 8));
}

}  // namespace
}  // namespace tk
