// The F and R commands on a fixture area: text and name-pattern searches walked forward
// and backward, and renames of files, orphans and wildcard entries on disk and in the
// listing, with the names R refuses.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "editor/rename_entry.h"
#include "term/diagnostics.h"

namespace tk::test {
namespace {

// A clock that runs a second per look, so that timed messages end at once.
std::int64_t fast_clock() {
    static std::int64_t ms = 0;
    return ms += 1000;
}

class FindText : public EditorFixture {
  protected:
    void SetUp() override {
        diagnostics().now_ms = fast_clock;
        for (const char* name : {"ONE.ZIP", "TWO.TXT", "THREE.ZIP", "FOUR.ARJ", "FIVE.ZIP"})
            file(name);
        files_bbs(
            "ONE.ZIP First\n"
            "TWO.TXT Has a Zip inside\n"
            "THREE.ZIP Third\n"
            "FOUR.ARJ Nothing\n"
            "FIVE.ZIP Fifth\n");
    }
};

TEST_F(FindText, TextMatchesNamesAndDescriptionsInAnyCase) {
    edit(
        "fzip\r"
        "ccca"
        "\x1b");  // ONE, TWO (description), THREE, then FIVE accepted
    EXPECT_EQ(editor().current, 4);
    edit(
        "f.arj\r"
        "\r"
        "\x1b");  // the only match: Enter accepts
    EXPECT_EQ(editor().current, 3);
}

TEST_F(FindText, ReverseWalksBackAndThenResumesForward) {
    // "E" matches ONE, TWO ("inside"), THREE and FIVE. R at the third asks about the
    // second and the first, backward; C at the first returns to the forward walk after
    // the third.
    edit(
        "fe\r"
        "ccr"
        "cc"
        "a"
        "\x1b");
    EXPECT_EQ(editor().current, 4);
}

TEST_F(FindText, NoMatchSaysSo) {
    edit("fnomatch\r\x1b");
    EXPECT_EQ(editor().current, 0);
}

TEST_F(FindText, NamePatternFindsListedFilesOfTheDirectory) {
    file("EXTRA.ZIP");  // an orphan at the end: listed too
    edit(
        "f*.zip\r"
        "ccca"
        "\x1b");                     // EXTRA, FIVE, ONE, THREE in directory order
    EXPECT_EQ(editor().current, 2);  // THREE
}

class RenameEntry : public EditorFixture {
  protected:
    void SetUp() override {
        file("README.TXT", "read me");
        file("OTHER.TXT");
        file("NEW.ZIP");  // orphan
        files_bbs(
            "README.TXT Read me first\n"
            "OTHER.TXT Other text\n"
            "OLD.ZIP Missing one\n");
    }
    // Types a new name in place of the old one.
    static std::string retype(const std::string& name) {
        return "\x19" + name + "\r";  // ^Y clears the field
    }
};

TEST_F(RenameEntry, RenamesTheFileAndTheEntry) {
    edit("r" + retype("NOTES.TXT") + "q");
    EXPECT_FALSE(exists("README.TXT"));
    EXPECT_TRUE(exists("NOTES.TXT"));
    EXPECT_EQ(files_bbs_on_disk(),
              "NOTES.TXT    Read me first\nOTHER.TXT    Other text\nOLD.ZIP      Missing one\n");
}

TEST_F(RenameEntry, AWildcardNameGathersTheListedMatchesWithoutTouchingTheDisk) {
    edit("r" + retype("*.txt") + "q");
    EXPECT_TRUE(exists("README.TXT"));
    EXPECT_TRUE(exists("OTHER.TXT"));
    // The matches are never written; the wildcard entry is.
    EXPECT_EQ(files_bbs_on_disk(), "*.TXT        Read me first\nOLD.ZIP      Missing one\n");
}

TEST_F(RenameEntry, AnOrphanRenamedToAMissingEntryBecomesThatEntry) {
    edit(
        "1"
        "r" +
        retype("OLD.ZIP") + "q");
    EXPECT_TRUE(exists("OLD.ZIP"));
    EXPECT_FALSE(exists("NEW.ZIP"));
    EXPECT_EQ(files_bbs_on_disk(),
              "README.TXT   Read me first\nOTHER.TXT    Other text\nOLD.ZIP      Missing one\n");
}

TEST_F(RenameEntry, RefusesNamesThatAreNotPlainDosNames) {
    for (const char* bad : {"..", "A\\B.TXT", "C:X.TXT", "LONGFILENAME.TXT", ".HIDDEN", "A.B.C"}) {
        EXPECT_FALSE(valid_new_name(bad)) << bad;
        edit("r" + retype(bad) + "\r" + "\x1b");  // Enter after the complaint
        EXPECT_TRUE(exists("README.TXT")) << bad;
        EXPECT_FALSE(listing().changed()) << bad;
    }
    for (const char* good : {"A.TXT", "*.ZIP", "FILE?.T*", "NOEXT"})
        EXPECT_TRUE(valid_new_name(good)) << good;
}

TEST_F(RenameEntry, AnExistingTargetIsReportedAndNothingChanges) {
    edit("r" + retype("OTHER.TXT") + "\r" + "\x1bq");
    EXPECT_EQ(scratch_.read("UPLOADS/README.TXT"), "read me");
}

TEST_F(RenameEntry, NeedsTheKillRight) {
    settings().option_flags &= ~RIGHT_KILL;
    edit("rq");
    EXPECT_TRUE(exists("README.TXT"));
}

}  // namespace
}  // namespace tk::test
