// The command loop and the line commands, run on a fixture area with scripted keys: what
// each command does to the listing, the files and FILES.BBS, and what it refuses.
#include "editor/commands/line_commands.h"

#include <gtest/gtest.h>

#include "editor/commands/description_edit.h"
#include "editor/editor_fixture.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_io.h"
#include "host/screen/keyboard.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "test_support/host_env.h"

namespace tk::test {
namespace {

constexpr const char* AREA_TEXT =
    "FOO.ZIP Foo\n"
    "BAR.ZIP Bar\n"
    "  comment\n"
    "GONE.ZIP Gone\n"
    "..\\SECRET.TXT Outside\n";

class LineCommands : public EditorFixture {
  protected:
    void SetUp() override {
        file("FOO.ZIP");
        file("BAR.ZIP");
        file("NEW.ZIP");  // the orphan, line 5
        scratch_.write("SECRET.TXT", "keep me");
        files_bbs(AREA_TEXT);
    }
    void without(std::uint16_t right) { settings().option_flags &= ~right; }
    bool secret_survives() const { return scratch_.read("SECRET.TXT") == "keep me"; }

    // Adopting gives "** No Description **", whatever an archive holds.
    ScopedEnv no_diz_{"TARN_KEL_DIZ", "no"};
};

TEST_F(LineCommands, EscWithoutChangesLeavesAtOnce) {
    edit("\x1b");
    EXPECT_EQ(files_bbs_on_disk(), AREA_TEXT);
}

TEST_F(LineCommands, EscWithChangesAsks) {
    edit("i\x1bx\x1bq");  // X: stay; then Q: leave without saving
    EXPECT_EQ(files_bbs_on_disk(), AREA_TEXT);
    edit("i\x1b\x1b");  // ESC as the answer: leave without saving
    EXPECT_EQ(files_bbs_on_disk(), AREA_TEXT);
    edit("i\x1bs");  // S: save and leave
    EXPECT_EQ(files_bbs_on_disk().substr(0, 3), "  \n");
}

TEST_F(LineCommands, EscFromARemoteCallerLeavesAtOnce) {
    // The caller's cursor keys arrive decoded (Down, Down, Up): an ESC key is the ESC key
    // and reads nothing after it.
    screen().active_flags = DISP_REMOTE | DISP_ANSI;
    term_.key(host::KEY_DOWN).key(host::KEY_DOWN).key(host::KEY_UP);
    edit("\x1b");
    EXPECT_EQ(session.editor.current, 1);
}

TEST_F(LineCommands, DeleteAsksAndRemovesFileOrLine) {
    edit(
        "dn"
        "dy"
        "++dyq");  // keep FOO, delete FOO, then the line of GONE (now line 2)
    EXPECT_FALSE(exists("FOO.ZIP"));
    EXPECT_EQ(files_bbs_on_disk(), "BAR.ZIP      Bar\n  comment\n..\\SECRET.TXT Outside\n");
}

TEST_F(LineCommands, KillWithGoDeletesTaggedLinesWithoutQuestions) {
    edit("t+ttkgq");  // tag FOO, skip BAR, tag the comment and GONE
    EXPECT_FALSE(exists("FOO.ZIP"));
    EXPECT_TRUE(exists("BAR.ZIP"));
    EXPECT_EQ(files_bbs_on_disk(), "BAR.ZIP      Bar\n..\\SECRET.TXT Outside\n");
}

TEST_F(LineCommands, KillWithConfirmSkipsDeclinedLines) {
    edit("++ttkcnyq");  // tag the comment and GONE; keep the comment, delete GONE
    EXPECT_EQ(files_bbs_on_disk(),
              "FOO.ZIP      Foo\nBAR.ZIP      Bar\n  comment\n..\\SECRET.TXT Outside\n");
}

TEST_F(LineCommands, CtrlKKillsWithoutAnyQuestion) {
    edit("tt\x0bq");
    EXPECT_FALSE(exists("FOO.ZIP"));
    EXPECT_FALSE(exists("BAR.ZIP"));
    EXPECT_EQ(files_bbs_on_disk(), "  comment\nGONE.ZIP     Gone\n..\\SECRET.TXT Outside\n");
}

TEST_F(LineCommands, ZapFileKeepsTheLineAndZapLineKeepsTheFile) {
    ASSERT_EQ(load(), 1);
    term_.type("y");
    zap_file(session);
    EXPECT_FALSE(exists("FOO.ZIP"));
    EXPECT_EQ(session.listing.line_at(0).flags, LINE_FILE | LINE_MISSING);
    EXPECT_EQ(session.listing.line_at(0).size, 0);
    EXPECT_NE(term_.row(2).find("MISSING"), std::string::npos);
    session.editor.current = 1;
    session.editor.row = 2;
    term_.type("y");
    zap_line(session);
    EXPECT_TRUE(exists("BAR.ZIP"));
    EXPECT_EQ(session.listing.line_at(1).description, "  comment");
    EXPECT_TRUE(session.listing.changed());
}

TEST_F(LineCommands, NamesOutsideTheAreaNeverReachTheDisk) {
    // The entry ..\SECRET.TXT is line 4: Z refuses it, D and K remove only the line.
    edit(
        "7++++z"
        "t7++++"
        "dy"
        "q");
    EXPECT_TRUE(secret_survives());
    edit("7++++tkgq");
    EXPECT_TRUE(secret_survives());
    EXPECT_EQ(files_bbs_on_disk(),
              "FOO.ZIP      Foo\nBAR.ZIP      Bar\n  comment\nGONE.ZIP     Gone\n");
}

TEST_F(LineCommands, AdoptAndAbandon) {
    ASSERT_EQ(load(), 1);
    session.editor.current = 5;
    adopt_or_abandon(session);
    EXPECT_EQ(session.listing.line_at(5).description, "** No Description **");
    EXPECT_EQ(session.listing.line_at(5).flags, LINE_FILE);
    adopt_or_abandon(session);
    EXPECT_EQ(session.listing.line_at(5).description, "ORPHAN");
    EXPECT_EQ(session.listing.line_at(5).flags, LINE_FILE | LINE_ORPHAN);
    session.editor.current = 0;
    adopt_or_abandon(session);  // abandoning a listed file
    EXPECT_EQ(session.listing.line_at(0).flags, LINE_FILE | LINE_ORPHAN);
    grab_all(session);
    EXPECT_EQ(session.listing.line_at(0).description, "** No Description **");
    EXPECT_EQ(session.listing.line_at(5).description, "** No Description **");
}

TEST_F(LineCommands, WildcardMatchBecomesAnEntryOfItsOwn) {
    file("A.TXT");
    files_bbs("*.TXT Texts\n");
    ASSERT_EQ(load(), 1);
    session.editor.current = 1;
    adopt_or_abandon(session);
    EXPECT_EQ(session.listing.line_at(1).flags, LINE_FILE);
    EXPECT_EQ(session.listing.line_at(1).description, "Texts");
    session.editor.current = 0;
    EXPECT_EQ(delete_line(session, 0, 'Y'), 0);  // no longer followed by its match
}

TEST_F(LineCommands, EditingAWildcardMatchMakesItAnEntryOfItsOwn) {
    file("A.TXT");
    files_bbs("*.TXT Texts\n");
    edit("+eOwn\rq");
    EXPECT_EQ(files_bbs_on_disk(), "*.TXT        Texts\nA.TXT        Own\n");
}

TEST_F(LineCommands, WildcardEntryWithMatchesCannotBeDeleted) {
    file("A.TXT");
    files_bbs("*.TXT Texts\n");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(delete_line(session, 0, 'Y'), -1);
    EXPECT_EQ(session.listing.count(), 5);  // the entry, its match A.TXT and three orphans
}

TEST_F(LineCommands, DeletingAFileTakesItsWildcardMatchesAlong) {
    // README.TXT is listed on its own (line 0) and matched by *.TXT (line 3).
    file("A.TXT");
    const auto start = [&] {
        file("README.TXT");
        files_bbs("README.TXT Read me\n*.TXT Texts\n");
        ASSERT_EQ(load(), 1);
        ASSERT_EQ(session.listing.line_at(3).flags, LINE_FILE | LINE_MATCH);
    };
    const auto readme_lines = [&] {
        int n = 0;
        for (int i = 0; i < session.listing.count(); ++i)
            n += session.listing.line_at(i).name == "README.TXT";
        return n;
    };
    start();
    term_.type("y");
    delete_current(session);  // D on the entry: the file and its match go
    EXPECT_FALSE(exists("README.TXT"));
    EXPECT_EQ(readme_lines(), 0) << lines();

    start();
    session.editor.current = 3;
    session.editor.row = 4;
    term_.type("y");
    delete_current(session);  // D on the match: the entry stays, missing
    EXPECT_FALSE(exists("README.TXT"));
    EXPECT_EQ(readme_lines(), 1) << lines();
    EXPECT_EQ(session.listing.line_at(0).flags, LINE_FILE | LINE_MISSING);
    EXPECT_EQ(session.listing.line_at(0).size, 0);

    start();
    term_.type("y");
    zap_file(session);  // Z on the entry: it stays missing, the match goes
    EXPECT_EQ(readme_lines(), 1) << lines();
    EXPECT_EQ(session.listing.line_at(0).flags, LINE_FILE | LINE_MISSING);

    // ^K on README.TXT (line 3) and Z.ZIP: the match above goes, and the walk still reaches
    // Z.ZIP, which has moved up.
    file("README.TXT");
    file("Z.ZIP");
    files_bbs("*.TXT Texts\nREADME.TXT Read me\nZ.ZIP Zed\n");
    ASSERT_EQ(load(), 1);
    session.listing.line_at(3).flags |= LINE_TAGGED;
    session.listing.line_at(4).flags |= LINE_TAGGED;
    kill_tagged(session, false);
    EXPECT_FALSE(exists("README.TXT"));
    EXPECT_FALSE(exists("Z.ZIP"));
    EXPECT_EQ(readme_lines(), 0) << lines();
}

TEST_F(LineCommands, KillingAFileListedTwiceAndMatched) {
    // Lines tagged in each listing; the file A.TXT is deleted once, at its first tagged
    // entry: its match goes, its other entry is missing and, tagged, goes as a line. A
    // wildcard entry still followed by its match stays; one whose match went goes too.
    struct Case {
        const char* listing;
        std::vector<int> tagged;
        const char* saved;
    } cases[] = {
        {"*.TXT Texts\nA.TXT One\nA.TXT Two\n", {0, 2, 3}, "*.TXT        Texts\n"},
        {"A.TXT One\n*.TXT Texts\n", {0, 1}, ""},
        {"A.TXT One\nA.TXT Two\n", {0}, "A.TXT        Two\n"},
    };
    for (const Case& c : cases) {
        file("A.TXT");
        files_bbs(c.listing);
        ASSERT_EQ(load(), 1);
        for (int i : c.tagged)
            session.listing.line_at(i).flags |= LINE_TAGGED;
        kill_tagged(session, false);
        EXPECT_FALSE(exists("A.TXT")) << c.listing;
        ASSERT_EQ(write_files_bbs(session, *area_), 1) << c.listing;
        EXPECT_EQ(files_bbs_on_disk(), c.saved) << c.listing << lines();
    }
}

TEST_F(LineCommands, CommandsRefusedWithoutTheirRight) {
    without(RIGHT_KILL | RIGHT_ADOPT | RIGHT_ABANDON);
    // D, K, ^K, Z and Y on FOO; A on FOO; then A, G, ditto and E on the orphan.
    edit(
        "t"
        "7dk\x0bzya"
        "1ag\"e"
        "q");
    EXPECT_TRUE(exists("FOO.ZIP"));
    EXPECT_EQ(files_bbs_on_disk(), AREA_TEXT);
}

TEST_F(LineCommands, InsertOnAnEmptyListing) {
    files_bbs("");
    edit("iq");
    EXPECT_EQ(files_bbs_on_disk(), "  \n");
}

TEST_F(LineCommands, InsertGoesBeforeTheCurrentLine) {
    edit("+iq");
    EXPECT_EQ(files_bbs_on_disk().substr(0, 20), "FOO.ZIP      Foo\n  \n");
}

TEST_F(LineCommands, DittoCopiesTheDescriptionAbove) {
    edit("\"+\"1\"q");  // line 0: nothing; BAR gets Foo; the orphan is adopted with it
    EXPECT_EQ(files_bbs_on_disk(),
              "FOO.ZIP      Foo\nBAR.ZIP      Foo\n  comment\nGONE.ZIP     Gone\n"
              "..\\SECRET.TXT Outside\nNEW.ZIP      Outside\n");
}

TEST_F(LineCommands, UntagAllClearsEveryTag) {
    ASSERT_EQ(load(), 1);
    tag_line(session);
    tag_line(session);
    untag_all(session);
    for (int i = 0; i < session.listing.count(); ++i)
        EXPECT_FALSE(session.listing.line_at(i).has(LINE_TAGGED));
}

TEST_F(LineCommands, EditDescription) {
    edit(
        "e\x19New words\r"
        "++e"
        "\x1a!\r"
        "q");  // replace FOO's; append to the comment
    EXPECT_EQ(files_bbs_on_disk().substr(0, 40), "FOO.ZIP      New words\nBAR.ZIP      Bar\n");
    EXPECT_NE(files_bbs_on_disk().find("  comment!\n"), std::string::npos);
}

TEST_F(LineCommands, EditShowsTheInsertModeInTheStatusBar) {
    term_.capture_at_key(3);  // the key after Ins
    edit(
        "e"
        "\x16"
        "x\r"
        "q");
    EXPECT_NE(term_.captured_row(0).find(" INSERT"), std::string::npos);
    EXPECT_EQ(term_.row(0).find("INSERT"), std::string::npos);
    EXPECT_EQ(files_bbs_on_disk().substr(0, 18), "FOO.ZIP      xFoo\n");
}

TEST_F(LineCommands, EditOnACommentStartsAtColumnOne) {
    ASSERT_EQ(load(), 1);
    session.editor.current = 2;
    session.editor.row = 3;
    term_.type("X\r");
    edit_description(session);
    EXPECT_EQ(session.listing.line_at(2).description, "X comment");
    EXPECT_EQ(term_.row(4).substr(0, 10), " X comment");
}

TEST_F(LineCommands, EditOnAnOrphanAdoptsIt) {
    ASSERT_EQ(load(), 1);
    session.editor.current = 5;
    session.editor.row = 6;
    term_.type("Fresh\r");
    edit_description(session);
    EXPECT_EQ(session.listing.line_at(5).flags, LINE_FILE);
    EXPECT_EQ(session.listing.line_at(5).description, "Fresh");
    EXPECT_EQ(session.editor.mode, 0);
}

TEST_F(LineCommands, InformationScreen) {
    run_state().bbs_root = "C:\\TARN\\";
    term_.capture_at_key(2);  // the key that ends the information screen
    edit("?\rq");
    EXPECT_EQ(term_.captured_row(2), std::string(25, ' ') + "      Tarn root C:\\TARN\\");
    EXPECT_EQ(term_.captured_row(3), std::string(25, ' ') + "   Tarn version 1.10");
    EXPECT_EQ(term_.captured_row(4), std::string(25, ' ') + "         Backup YES");
    EXPECT_EQ(term_.captured_row(5), std::string(25, ' ') + "      Show date YES");
    EXPECT_EQ(term_.captured_row(8), std::string(25, ' ') + "     Video Mode BIOS");
    EXPECT_EQ(term_.captured_row(10), std::string(25, ' ') + "   screen width 80");
    EXPECT_EQ(term_.captured_row(11), std::string(25, ' ') + "  screen length 25");
    EXPECT_NE(term_.captured_row(24).find("Press ENTER to continue."), std::string::npos);
}

}  // namespace
}  // namespace tk::test
