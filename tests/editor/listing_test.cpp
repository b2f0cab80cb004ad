/*
 * Checks how a listing finds, inserts, deletes and moves its lines, who owns their description
 * text, and how a line's head is laid out in bytes. Lookups and insertion share the cached index:
 * line_at() moves it, and insert_line_after() works from it, so the order of calls matters.
 * Several tests build a listing with make() and compare the joined text from texts().
 */
#include "editor/listing/listing.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

Listing make(std::initializer_list<const char*> texts) {
    Listing l;
    // On an empty listing count() - 1 is -1, which inserts before the first line, so the first
    // text needs no special case.
    for (const char* t : texts)
        l.add_comment_line(l.count() - 1, t);
    return l;
}

// The walk goes through line_at(), so it leaves the cached index on the last line.
std::string texts(Listing& l) {
    std::string out;
    for (int i = 0; i < l.count(); ++i)
        out += l.line_at(i).description.str() + "|";
    return out;
}

TEST(Listing, LookupClampsToHeadAndLastLine) {
    Listing l;
    ListingLine& head = l.line_at(0);
    EXPECT_EQ(&head, &l.line_at(-1));
    EXPECT_EQ(l.cached_index(), -1);
    EXPECT_EQ(head.flags, 0);

    l = make({"a", "b", "c"});
    EXPECT_EQ(l.line_at(1).description, "b");
    // Past the end the last line answers: 99 becomes index 2 of three lines, and the clamped index
    // is what gets cached.
    EXPECT_EQ(l.line_at(99).description, "c");
    EXPECT_EQ(l.cached_index(), 2);
    EXPECT_EQ(&l.line_at(-1), &l.line_at(-5));
    EXPECT_TRUE(l.line_at(-1).description.empty());
}

TEST(Listing, InsertWorksAfterTheCachedLine) {
    Listing l = make({"a", "c"});
    l.set_line_defaults(7, 0x50, 0x3);
    // Called only to move the cache to "a", so that the insertion lands between "a" and "c".
    l.line_at(0);
    ListingLine& b = l.insert_line_after();
    b.description = "b";
    EXPECT_EQ(l.cached_index(), 1);
    EXPECT_EQ(b.area, 7);
    EXPECT_EQ(b.privilege, 0x50);
    EXPECT_EQ(b.locks, 3u);
    l.add_comment_line(-1, "top");
    EXPECT_EQ(texts(l), "top|a|b|c|");
    EXPECT_EQ(l.line_at(0).flags, LINE_COMMENT);
}

TEST(Listing, DeleteLinesRemovesRangeAndRefusesEmptyListing) {
    Listing l;
    EXPECT_EQ(l.delete_lines(0, 1), -1);
    l = make({"a", "b", "c", "d"});
    EXPECT_EQ(l.delete_lines(1, 2), 0);
    EXPECT_EQ(texts(l), "a|d|");
    EXPECT_EQ(l.cached_index(), 1);
    EXPECT_EQ(l.delete_lines(0, 2), 0);
    EXPECT_TRUE(l.empty());
}

TEST(Listing, DetachAndAttachMoveLines) {
    Listing l = make({"a", "b", "c"});
    // Detaching leaves two lines, so 3 lies past the end and "a" is attached last. Unlike
    // line_at(), detach_line() does not clamp: index 3 of three lines gives null.
    l.attach_line(3, l.detach_line(0));
    EXPECT_EQ(texts(l), "b|c|a|");
    EXPECT_EQ(l.detach_line(3), nullptr);
}

// Loaded descriptions live in the listing's store; whatever leaves the listing, or
// outlives it, carries a copy of its own (ASan sees a view into a freed block).
TEST(Listing, StoredDescriptionsOutliveTheirStoreOnlyAsCopies) {
    Listing l;
    const std::string long_text(300 * 1024, 'x');  // longer than a block of the store
    for (const std::string& t : {std::string("first"), long_text, std::string("third")})
        l.keep_description(l.append_line(), t);
    ListingLine copy = l.line_at(0);
    EXPECT_FALSE(copy.description.is_view());
    std::unique_ptr<ListingLine> detached = l.detach_line(1);
    EXPECT_FALSE(detached->description.is_view());
    ListingLine& third = l.line_at(1);
    EXPECT_TRUE(third.description.is_view());

    // The new text is part of the old one; assigning it gives the line its own copy, no longer a
    // view into the store.
    third.description = third.description.view().substr(1);  // from its own text
    EXPECT_EQ(third.description, "hird");
    EXPECT_FALSE(third.description.is_view());
    l.keep_description(l.append_line(), "fourth");
    EXPECT_EQ(texts(l), "first|hird|fourth|");

    Listing moved = std::move(l);
    l.keep_description(l.append_line(), "again");  // the moved-from store starts afresh
    EXPECT_EQ(texts(l), "again|");
    EXPECT_EQ(texts(moved), "first|hird|fourth|");
    // Both stores are emptied before the copies are read, so text still borrowed from either would
    // show up here.
    moved.clear();
    l.clear();
    EXPECT_EQ(copy.description, "first");
    EXPECT_EQ(detached->description, long_text);
}

TEST(Listing, ChangedFlagIsClearedByClear) {
    Listing l = make({"a"});
    l.mark_changed();
    EXPECT_TRUE(l.changed());
    l.clear();
    EXPECT_FALSE(l.changed());
    EXPECT_EQ(l.count(), 0);
}

TEST(ListingLineHead, EncodesFieldsAtTheirOffsets) {
    ListingLine line;
    line.area = -2;
    line.name = "LONGNAME12345";
    line.privilege = 0x50;
    line.size = 0x01020304;
    line.file_date = 0x1234;
    line.file_time = 0x5678;
    line.flags = LINE_FILE | LINE_TAGGED;
    line.locks = 0xA0B0C0D0;
    line.downloads = 9;
    line.description = "desc";
    line.alternate_path = "C:\\ALT";
    const std::string head = encode_line_head(line);
    ASSERT_EQ(head.size(), LINE_HEAD_SIZE);
    auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(head[i]); };
    // Numbers are stored low byte first: -2 is 0xFFFE in 16 bits, so 0xFE comes before 0xFF.
    EXPECT_EQ(b(0), 0xFE);
    EXPECT_EQ(b(1), 0xFF);
    // The field holds 12 characters and a zero, so the name loses its final 5. The explicit length
    // keeps that zero in the expected string.
    EXPECT_EQ(head.substr(2, 13), std::string("LONGNAME1234\0", 13));
    EXPECT_EQ(b(14), 0);
    EXPECT_EQ(b(15), 0x50);
    EXPECT_EQ(b(16), 0x04);
    EXPECT_EQ(b(19), 0x01);
    EXPECT_EQ(b(20), 0x34);
    EXPECT_EQ(b(23), 0x56);
    EXPECT_EQ(b(24), 0x01);
    EXPECT_EQ(b(25), 0x01);
    EXPECT_EQ(b(26), 0xD0);
    EXPECT_EQ(b(29), 0xA0);
    EXPECT_EQ(b(34), 9);
    EXPECT_EQ(b(36), 4);
    EXPECT_EQ(b(38), 6);
    EXPECT_EQ(b(39), 0);

    ListingLine back;
    LineTextLengths lengths = decode_line_head(head, back);
    EXPECT_EQ(back.area, -2);
    EXPECT_EQ(back.name, "LONGNAME1234");
    EXPECT_EQ(back.size, 0x01020304);
    EXPECT_EQ(back.locks, 0xA0B0C0D0u);
    EXPECT_EQ(back.flags, line.flags);
    EXPECT_EQ(lengths.description, 4);
    EXPECT_EQ(lengths.alternate_path, 6);

    ListingLine cut;  // a head that ends early reads as zeros from there on
    // Bytes 0 to 17 remain, so the size has only its two low bytes, 0x04 and 0x03, giving 0x0304.
    // The description length at byte 36 is cut off and reads as 0.
    EXPECT_EQ(decode_line_head(head.substr(0, 18), cut).description, 0);
    EXPECT_EQ(cut.name, "LONGNAME1234");
    EXPECT_EQ(cut.size, 0x0304);
}

}  // namespace
}  // namespace tk
