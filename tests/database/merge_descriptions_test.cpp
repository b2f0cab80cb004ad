// Alt-M on an area of the files database: FILES.BBS gives descriptions to entries without one
// and to orphans, which are adopted with them when the operator may adopt.
#include "editor/commands/merge_descriptions.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "database/database_fixture.h"
#include "editor/editor_run.h"
#include "editor/listing/database_listing.h"
#include "editor/listing/listing.h"

namespace tk::test {
namespace {

using Merge = DatabaseFixture;

// Scans the lines in order and returns the first whose name matches exactly, or null. The pointer
// refers to the listing's own line, so look it up again after each load_area().
const ListingLine* find_line(Listing& listing, const std::string& name) {
    for (int i = 0; i < listing.count(); ++i)
        if (listing.line_at(i).name == name) return &listing.line_at(i);
    return nullptr;
}

TEST_F(Merge, EmptyDescriptionsAndOrphansTakeTheirFilesBbsText) {
    start();
    std::vector<db::FileRecord> three = records(3);
    // The entry's text is cleared and saved before the merge, because a merge leaves an entry that
    // already has a description as it is.
    three[0].description.clear();
    ASSERT_TRUE(db::save_area_records(area(3), three));
    dir.write("FILES/GAMES/FILES.BBS", "TETRIS.ZIP   Falling blocks, merged\r\n");
    dir.write("FILES/UPLOADS/FILES.BBS",
              "TARNKEL.ZIP  Not taken: the entry has a description\r\n"
              "ORPHAN.ARC   An old archive\r\n");
    // Neither pass saves the listing, so the second load finds the orphan unadopted again and the
    // two passes differ only in the right.
    for (bool may_adopt : {false, true}) {
        if (may_adopt)
            settings().option_flags |= RIGHT_ADOPT;
        else
            settings().option_flags &= static_cast<std::uint16_t>(~RIGHT_ADOPT);
        ASSERT_TRUE(load_area(session, 1));
        merge_descriptions(session);
        const ListingLine* orphan = find_line(session.listing, "ORPHAN.ARC");
        ASSERT_NE(orphan, nullptr);
        EXPECT_EQ(orphan->has(LINE_ORPHAN), !may_adopt);
        // Without the right the orphan keeps "ORPHAN" as its text, even though FILES.BBS has a
        // line for it.
        EXPECT_EQ(orphan->description, may_adopt ? "An old archive" : "ORPHAN");
        EXPECT_EQ(find_line(session.listing, "TARNKEL.ZIP")->description,
                  "The Tarn file area manager");
        // Adopting the orphan is the only change area 1 can get here, so the changed mark follows
        // may_adopt.
        EXPECT_EQ(session.listing.changed(), may_adopt);
    }
    ASSERT_TRUE(load_area(session, 3));
    merge_descriptions(session);
    EXPECT_EQ(find_line(session.listing, "TETRIS.ZIP")->description, "Falling blocks, merged");
    EXPECT_TRUE(session.listing.changed());
}

}  // namespace
}  // namespace tk::test
